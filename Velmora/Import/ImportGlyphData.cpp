/*
 * Reads a glyph file through ByteReader: a four-byte header of three letters and a version
 * character, for versions other than '0' a 32-bit value, then records of nine little-endian ints
 * until the data runs out. Each record lands in the table at its character code.
 */
#include "Velmora/Import/ImportGlyphData.h"

#include "Velmora/Import/ByteReader.h"
#include "Velmora/System/Logger.h"

namespace Velmora
{
namespace
{
// A record is nine ints, 36 bytes; all nine are read before the one failure check, and since
// failure sticks, a partial last record ends the loop.
void ReadGlyphs(ByteReader& in, GlyphData& result)
{
    // A truncated record at the end ends the table; the records before it are
    // kept.
    for (;;)
    {
        Glyph glyph;
        glyph.m_Char = in.ReadI32();
        glyph.m_X = in.ReadI32();
        glyph.m_Y = in.ReadI32();
        glyph.m_Width = in.ReadI32();
        glyph.m_Height = in.ReadI32();
        glyph.m_AdvanceX = in.ReadI32();
        glyph.m_AdvanceY = in.ReadI32();
        glyph.m_Unused = in.ReadI32();
        glyph.m_Top = in.ReadI32();
        if (in.IsFailed())
            return;

        I32 code = glyph.m_Char;
        if (code < 0 || code > Import::MaxGlyphCode)
        {
            Logger::Instance()
                ->p("[W] ")
                .p("ImportGlyphData: skipped glyph record with character code ")
                .p(code)
                .p(".")
                .pLF();
            continue;
        }
        // The table grows only up to the highest code seen, gaps filled with m_Char -1: a first
        // record for code 65 gives 66 slots, 0 to 64 empty. A later record with the same code
        // replaces the earlier one.
        if (result.m_Glyphs.size() < static_cast<std::size_t>(code) + 1)
        {
            Glyph empty = {};
            empty.m_Char = -1;
            result.m_Glyphs.resize(static_cast<std::size_t>(code) + 1, empty);
        }
        result.m_Glyphs[static_cast<std::size_t>(code)] = glyph;
    }
}

void LogError(char const* text)
{
    Logger::Instance()->p("[E] ").p(text).pLF();
}
} // namespace

namespace Import
{
GlyphData ImportGlyphData(std::string path)
{
    GlyphData result;
    result.m_HeaderValue = -1;

    ByteReader in;
    // A file that cannot be opened returns the -1 result without a log line of its own.
    if (!in.Open(path))
        return result;

    U8 header[4];
    if (!in.Read(header))
    {
        LogError("ImportGlyphData: invalid header/1.");
        return result;
    }
    if (header[0] != 'G' || header[1] != 'L' || header[2] != 'Y')
    {
        LogError("ImportGlyphData: invalid header/2.");
        return result;
    }

    // The version is the fourth byte minus the character '0': '0' gives 0, '1' gives 1; bytes
    // below '0' are refused, any above are accepted.
    int version = static_cast<int>(header[3]) - 0x30;
    if (version < 0)
    {
        LogError("ImportGlyphData: invalid header/3.");
        return result;
    }
    if (version == 0)
    {
        result.m_HeaderValue = 0;
    }
    else
    {
        // Records then start at byte 8 instead of 4.
        I32 value = in.ReadI32();
        if (in.IsFailed())
        {
            // The header ends inside its value: nothing after it can be a record.
            LogError("ImportGlyphData: invalid header/1.");
            return result;
        }
        result.m_HeaderValue = value;
    }

    ReadGlyphs(in, result);
    return result;
}
} // namespace Import
} // namespace Velmora
