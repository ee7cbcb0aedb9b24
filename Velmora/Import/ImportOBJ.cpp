/*
 * Loads a text OBJ model into a single indexed PolygonGeometry. ImportOBJ reads the file line by
 * line, collecting positions, normals and texture coordinates. It hands each face line to
 * ImportFaces, which checks every corner against the lists read so far and appends the face, split
 * into a triangle fan, as three parallel index lists. After the whole file is read, each index
 * triple becomes one UniqueVertex, UniqueVertexList merges equal ones, and the merged vertices
 * plus 16-bit indices form the geometry.
 */
#include "Velmora/Import/ImportOBJ.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "Velmora/Import/UniqueVertex.h"
#include "Velmora/System/Logger.h"

namespace Velmora
{
namespace
{
// Each fgets call reads at most 1023 characters plus the terminator.
constexpr int LineBufferSize = 1024;

// One corner "v/t/n" in the way " %d/%d/%d" matches it: blanks may precede
// each number, each number may carry a sign, and the slashes must follow the
// numbers directly. Numbers out of the int range never name an entry, so they
// become a value no array can hold instead of overflowing.
bool ParseCorner(char const*& text, long (&numbers)[3])
{
    char const* p = text;
    for (int i = 0; i < 3; ++i)
    {
        if (i > 0)
        {
            if (*p != '/')
                return false;
            ++p;
        }
        char* end = nullptr;
        errno = 0;
        // strtol skips leading blanks and takes a sign, so " -3" parses. In "4//2" the second
        // number finds no digits before '/', and that corner fails.
        long value = std::strtol(p, &end, 10);
        if (end == p)
            return false;
        if (errno == ERANGE || value > 0x7FFFFFFFL || value < -0x7FFFFFFFL)
            value = 0; // becomes -1 below: names nothing
        numbers[i] = value;
        p = end;
    }
    // text moves only past a complete corner, so the caller's pointer stops at the first corner
    // that fails.
    text = p;
    return true;
}

// The cast comes after the sign test, so a negative index never wraps to a large unsigned value.
bool IsValidIndex(long index, std::size_t count)
{
    return index >= 0 && static_cast<unsigned long>(index) < count;
}

// Parses "%f %f %f" (or "%f %f"); components the line lacks stay 0.
void ParseFloats(char const* text, float* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = 0.0f;
    // sscanf stops at the first token it cannot read, so "vt 0.5" gives (0.5, 0).
    if (count == 3)
        std::sscanf(text, "%f %f %f", &out[0], &out[1], &out[2]);
    else
        std::sscanf(text, "%f %f", &out[0], &out[1]);
}
} // namespace

namespace Import
{
// Parses corners until one fails, turning the 1-based OBJ numbers into 0-based indices, so
// negative numbers never validate. A face is all or nothing: one bad corner and no index at all is
// appended. Every corner must name a position, a texture coordinate and a normal.
bool ImportFaces(char const* text, Array<Vector3T<float>> const& positions,
                 Array<Vector3T<float>> const& normals, Array<Vector2T<float>> const& texCoords,
                 Array<int>& positionIndices, Array<int>& texCoordIndices, Array<int>& normalIndices)
{
    Array<int> cornerPositions;
    Array<int> cornerTexCoords;
    Array<int> cornerNormals;
    bool valid = true;
    long numbers[3];
    char const* p = text;
    while (ParseCorner(p, numbers))
    {
        // Worked example: corner "1/1/1" becomes index 0 in each list; "0/1/1" becomes -1 and
        // fails the face.
        long const v = numbers[0] - 1;
        long const t = numbers[1] - 1;
        long const n = numbers[2] - 1;
        if (!IsValidIndex(v, positions.size()) || !IsValidIndex(t, texCoords.size()) ||
            !IsValidIndex(n, normals.size()))
            valid = false;
        cornerPositions.push_back(static_cast<int>(v));
        cornerTexCoords.push_back(static_cast<int>(t));
        cornerNormals.push_back(static_cast<int>(n));
    }
    if (!valid)
        return false;
    // A fan around corner 0.
    for (std::size_t s = 2; s < cornerPositions.size(); ++s)
    {
        for (std::size_t c : {std::size_t(0), s - 1, s})
        {
            positionIndices.push_back(cornerPositions[c]);
            texCoordIndices.push_back(cornerTexCoords[c]);
            normalIndices.push_back(cornerNormals[c]);
        }
    }
    return true;
}

PolygonGeometry* ImportOBJ(std::string path)
{
    Logger* log = Logger::Instance();
    log->p("[D] ").p("Import::ImportOBJ: ").p(path).pLF();
    FILE* fp = std::fopen(path.c_str(), "r");
    if (!fp)
    {
        log->p("[E] ").p("Import::ImportOBJ: file not found.").pLF();
        return nullptr;
    }

    Array<Vector3T<float>> positions;
    Array<Vector3T<float>> normals;
    Array<Vector2T<float>> texCoords;
    Array<int> positionIndices;
    Array<int> texCoordIndices;
    Array<int> normalIndices;

    char line[LineBufferSize];
    int lineNumber = 0;
    // lineNumber counts from 0 and is used only in log messages.
    for (;; ++lineNumber)
    {
        if (!std::fgets(line, LineBufferSize, fp))
        {
            if (std::ferror(fp))
                log->p("[E] ")
                    .p("Import::ImportOBJ: an error occursed during file read, line #")
                    .p(lineNumber)
                    .pLF();
            break;
        }
        char const c0 = line[0];
        // line[1] is read only when line[0] is not the terminator.
        char const c1 = c0 ? line[1] : '\0';
        // "v " is tested before "vn" and "vt"; any other line starting with 'v' falls through to
        // the ignored branch.
        if (c0 == 'v' && c1 == ' ')
        {
            float xyz[3];
            ParseFloats(line + 2, xyz, 3);
            positions.push_back(Vector3T<float>(xyz[0], xyz[1], xyz[2]));
        }
        else if (c0 == 'v' && c1 == 'n')
        {
            float xyz[3];
            ParseFloats(line + 2, xyz, 3);
            normals.push_back(Vector3T<float>(xyz[0], xyz[1], xyz[2]));
        }
        else if (c0 == 'v' && c1 == 't')
        {
            float uv[2];
            ParseFloats(line + 2, uv, 2);
            // OBJ counts v from the bottom of the image, the engine from the top.
            texCoords.push_back(Vector2T<float>(uv[0], 1.0f - uv[1]));
        }
        else if (c0 == 'f')
        {
            // Faces are checked against the data read so far, so a face that comes before its
            // vertices is skipped.
            if (!ImportFaces(line + 1, positions, normals, texCoords, positionIndices, texCoordIndices,
                             normalIndices))
                log->p("[E] ")
                    .p("Import::ImportOBJ: face at line #")
                    .p(lineNumber)
                    .p(" names a position, texture coordinate or normal that does not exist; skipped.")
                    .pLF();
        }
        else if (c0 == '#' || c0 == 'v')
        {
            // Comments and other vertex data are not used.
        }
        else
        {
            log->p("[E] ")
                .p("Import::ImportObj: found unsupported data type ")
                .p(static_cast<int>(static_cast<unsigned char>(c0)))
                .p(" at line #")
                .p(lineNumber)
                .pLF();
        }
    }
    std::fclose(fp);

    // Count mismatches are only logged, since faces index each list on their own.
    if (!normals.empty() && normals.size() != positions.size())
        log->p("[D] ")
            .p("Import::ImportOBJ: Normal-count ")
            .p(static_cast<int>(normals.size()))
            .p(" does not match Vertex-count.")
            .pLF();
    if (!texCoords.empty() && texCoords.size() != positions.size())
        log->p("[D] ")
            .p("Import::ImportOBJ: TexCoord-count ")
            .p(static_cast<int>(texCoords.size()))
            .p(" does not match Vertex-count.")
            .pLF();

    log->p("[D] ").p("Import::ImportOBJ: converting...").pLF();
    UniqueVertexList unique;
    Array<unsigned short> indices;
    indices.reserve(positionIndices.size());
    // Every entry was validated by ImportFaces, so these lookups stay in range.
    for (std::size_t i = 0; i < positionIndices.size(); ++i)
    {
        UniqueVertex vertex;
        vertex.m_Position = positions[static_cast<std::size_t>(positionIndices[i])];
        vertex.m_TexCoord = texCoords[static_cast<std::size_t>(texCoordIndices[i])];
        vertex.m_Normal = normals[static_cast<std::size_t>(normalIndices[i])];
        int const index = unique.FindOrAdd(vertex);
        // When the merged vertices exceed MaxVertices, the import stops and nothing is created.
        if (index < 0)
        {
            log->p("[E] ")
                .p("Import::ImportOBJ: more than ")
                .p(static_cast<int>(UniqueVertexList::MaxVertices))
                .p(" distinct vertices; 16-bit indices cannot address them.")
                .pLF();
            return nullptr;
        }
        indices.push_back(static_cast<unsigned short>(index));
    }

    Array<Vector3T<float>> outPositions;
    Array<Vector3T<float>> outNormals;
    Array<Vector2T<float>> outTexCoords;
    outPositions.reserve(unique.GetSize());
    outNormals.reserve(unique.GetSize());
    outTexCoords.reserve(unique.GetSize());
    // The output follows unique's order, which is what the indices refer to.
    for (UniqueVertex const& v : unique.GetVertices())
    {
        outPositions.push_back(v.m_Position);
        outNormals.push_back(v.m_Normal);
        outTexCoords.push_back(v.m_TexCoord);
    }

    PolygonGeometry* geometry = PolygonGeometry::Create();
    geometry->SetVertexArray(outPositions);
    geometry->SetNormalArray(outNormals);
    geometry->SetTexCoordArray(0, outTexCoords);
    geometry->SetIndexArray(indices);

    log->p("[D] ").p("Import::ImportOBJ: done.").pLF();
    log->p("[D] ")
        .p("Import::ImportOBJ: v=")
        .p(static_cast<int>(outPositions.size()))
        .p(" i=")
        .p(static_cast<int>(indices.size()))
        .pLF();
    return geometry;
}
} // namespace Import
} // namespace Velmora
