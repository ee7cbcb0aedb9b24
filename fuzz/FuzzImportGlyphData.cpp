// Glyph tables (".gly").
#include "Velmora/Import/ImportGlyphData.h"
#include "fuzz/FuzzInput.h"

using namespace Velmora;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const path = Fuzz::WriteInput(data, size, ".gly");
    // The imported glyphs are discarded; only the import of the scratch file and the destruction
    // of its result are run.
    GlyphData glyphs = Import::ImportGlyphData(path);
    return 0;
}
