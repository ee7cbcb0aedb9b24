// PNG images through libpng, both row orders.
#include "Velmora/Import/ImportPNG.h"
#include "fuzz/FuzzInput.h"

using namespace Velmora;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const path = Fuzz::WriteInput(data, size, ".png");
    // The lowest bit of the input size picks the flag, so odd and even inputs take the two row
    // orders.
    Ptr<Image> image = Import::ImportPNG(path, (size & 1) != 0);
    return 0;
}
