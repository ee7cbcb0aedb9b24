#include "Velmora/Import/ImportGlyphData.h"

#include <cstdio>

#include "Velmora/System/Logger.h"

namespace Velmora
{
namespace
{
constexpr int GlyphRecordSize = 36;

I32 ReadLE32(unsigned char const* p)
{
    U32 v = static_cast<U32>(p[0]) | static_cast<U32>(p[1]) << 8 | static_cast<U32>(p[2]) << 16 |
            static_cast<U32>(p[3]) << 24;
    return static_cast<I32>(v);
}

void ReadGlyphs(FILE* fp, GlyphData& result)
{
    unsigned char record[GlyphRecordSize];
    // A short read at the end (a truncated record) ends the table; the
    // records before it are kept. A read error ends it too.
    while (std::fread(record, GlyphRecordSize, 1, fp) == 1)
    {
        Glyph glyph;
        glyph.m_Char = ReadLE32(record + 0);
        glyph.m_X = ReadLE32(record + 4);
        glyph.m_Y = ReadLE32(record + 8);
        glyph.m_Width = ReadLE32(record + 12);
        glyph.m_Height = ReadLE32(record + 16);
        glyph.m_AdvanceX = ReadLE32(record + 20);
        glyph.m_AdvanceY = ReadLE32(record + 24);
        glyph.m_Unused = ReadLE32(record + 28);
        glyph.m_Top = ReadLE32(record + 32);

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
        if (result.m_Glyphs.size() < static_cast<std::size_t>(code) + 1)
        {
            Glyph empty = {};
            empty.m_Char = -1;
            result.m_Glyphs.resize(static_cast<std::size_t>(code) + 1, empty);
        }
        result.m_Glyphs[static_cast<std::size_t>(code)] = glyph;
    }
}
} // namespace

namespace Import
{
GlyphData ImportGlyphData(std::string path)
{
    GlyphData result;
    result.m_HeaderValue = -1;

    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp)
        return result;

    unsigned char header[4];
    if (std::fread(header, 4, 1, fp) != 1)
    {
        Logger::Instance()->p("[E] ").p("ImportGlyphData: invalid header/1.").pLF();
        std::fclose(fp);
        return result;
    }
    if (header[0] != 'G' || header[1] != 'L' || header[2] != 'Y')
    {
        Logger::Instance()->p("[E] ").p("ImportGlyphData: invalid header/2.").pLF();
        std::fclose(fp);
        return result;
    }

    int version = static_cast<int>(header[3]) - 0x30;
    if (version < 0)
    {
        Logger::Instance()->p("[E] ").p("ImportGlyphData: invalid header/3.").pLF();
        std::fclose(fp);
        return result;
    }
    if (version == 0)
    {
        result.m_HeaderValue = 0;
    }
    else
    {
        unsigned char value[4];
        if (std::fread(value, 4, 1, fp) != 1)
        {
            // The header ends inside its value: nothing after it can be a record.
            Logger::Instance()->p("[E] ").p("ImportGlyphData: invalid header/1.").pLF();
            std::fclose(fp);
            return result;
        }
        result.m_HeaderValue = ReadLE32(value);
    }

    ReadGlyphs(fp, result);
    std::fclose(fp);
    return result;
}
} // namespace Import
} // namespace Velmora
