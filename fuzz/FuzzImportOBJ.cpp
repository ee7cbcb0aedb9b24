// Wavefront OBJ text.
#include "Velmora/Import/ImportOBJ.h"
#include "fuzz/FuzzInput.h"

using namespace Velmora;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const path = Fuzz::WriteInput(data, size, ".obj");
    // The geometry is dropped right away; the target runs only the importer and destroys what it
    // returns.
    Ptr<PolygonGeometry> geometry = Import::ImportOBJ(path);
    return 0;
}
