/*
 * Parses a MilkShape 3D binary model into a scene tree. MS3D_I reads the file section by section,
 * in file order, into plain records, and ImportMS3D then turns those records into one Transform
 * per joint and one geometry per group under a new root. The header, vertex, triangle and group
 * sections must all read and cross-check (every triangle corner names a read vertex, every group
 * triangle a read triangle), or nothing is built. Materials, joints, comments and the extra weight
 * section are kept as far as they read. Joints are built and linked before groups, because a
 * skinned group takes the whole joint array; each group's corners are merged into 16-bit indexed
 * vertex arrays, with a shader made from the group's material.
 */
#include "Velmora/Import/ImportMS3D.h"

#include <cstring>

#include "Velmora/Import/ByteReader.h"
#include "Velmora/Import/ImportPNG.h"
#include "Velmora/Import/UniqueVertex.h"
#include "Velmora/Math/MathT.h"
#include "Velmora/Memory/Memory.h"
#include "Velmora/Scene/Material.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/SkinGeometry.h"
#include "Velmora/Scene/Texture2D.h"
#include "Velmora/System/Logger.h"
#include "Velmora/System/Path.h"

namespace Velmora
{
namespace
{
// Both sizes are only printed by ImportHeader; the reads themselves go field by field.
constexpr int HeaderSize = 14;
constexpr int TriangleSize = 70;
// Matches ms3d_keyframe_t as read: a float time and three floats, 4 bytes each.
constexpr std::size_t KeyFrameSize = 16;
// Checked right after TotalFrames is read; a larger value fails the whole joint section.
constexpr I32 MaxTotalFrames = 1024;
// Only the first 128 joints can be parents.
constexpr std::size_t MaxParentJoint = 128;
// MilkShape's own limits. Every skinned group carries one weight list and one
// bind matrix per joint, so without them a small damaged file could ask for
// gigabytes.
constexpr int MaxGroups = 255;
// This is also the most joints ImportJoints accepts, so every joint index stays below
// MaxParentJoint.
constexpr int MaxJoints = 128;

// The records of the file as read.
struct ms3d_vertex_t
{
    U8 flags = 0;
    float vertex[3] = {0, 0, 0};
    // The vertex's own joint, then the three of the extra section (-1: none).
    signed char boneIds[4] = {-1, -1, -1, -1};
    U8 referenceCount = 0;
    // Percentages of the first three joints (extra section; 0 when absent).
    U8 weights[3] = {0, 0, 0};
};

// Corners are indices into m_Vertices, each checked against its size when read. s and t are stored
// per corner, so a vertex shared by two triangles can carry different texture coordinates.
struct ms3d_triangle_t
{
    U16 flags = 0;
    U16 vertexIndices[3] = {0, 0, 0};
    float vertexNormals[3][3] = {};
    float s[3] = {0, 0, 0};
    float t[3] = {0, 0, 0};
    U8 smoothingGroup = 0;
    U8 groupIndex = 0;
};

// Each triangleIndices entry is checked against m_Triangles when read. A materialIndex of -1, or
// any value outside m_Materials, gives the group a default material in MakeShader.
struct ms3d_group_t
{
    U8 flags = 0;
    // 33 bytes: 32 from the file plus a terminator that NeedText never overwrites. The joint names
    // follow the same rule.
    char name[33] = {};
    Array<U16> triangleIndices;
    signed char materialIndex = -1;
};

struct ms3d_material_t
{
    char name[33] = {};
    float ambient[4] = {0, 0, 0, 0};
    float diffuse[4] = {0, 0, 0, 0};
    float specular[4] = {0, 0, 0, 0};
    float emissive[4] = {0, 0, 0, 0};
    float shininess = 0;
    float transparency = 0;
    U8 mode = 0;
    char texture[129] = {};
    char alphamap[129] = {};
};

// ImportMS3D converts rotation keys with ToDegrees, treating them as radians, and uses translation
// keys as positions. Only the first key of each list is ever used.
struct ms3d_keyframe_t
{
    float time = 0;
    float key[3] = {0, 0, 0};
};

// name and parentName link joints by name in LinkJoints. rotation and position are the rest pose,
// which is replaced by the first key when a joint has keys.
struct ms3d_joint_t
{
    U8 flags = 0;
    char name[33] = {};
    char parentName[33] = {};
    float rotation[3] = {0, 0, 0};
    float position[3] = {0, 0, 0};
    U16 numKeyFramesRot = 0;
    U16 numKeyFramesTrans = 0;
    Array<ms3d_keyframe_t> keyFramesRot;
    Array<ms3d_keyframe_t> keyFramesTrans;

    // Makes room for the key counts read, but never for more keys than the
    // bytes left in the file can hold (16 bytes a key).
    void allocateFrames(std::size_t bytesLeft);
};

// Starts a debug log line; each caller finishes it with pLF.
Logger& Debug()
{
    return Logger::Instance()->p("[D] ");
}

// "[E] Import::ImportMS3D: Error near <what>." (the key messages add the key's
// index after the full stop).
Logger& ErrorNear(char const* what)
{
    return Logger::Instance()->p("[E] ").p("Import::ImportMS3D: Error near ").p(what).p(".");
}

void LogErrorNear(char const* what)
{
    ErrorNear(what).pLF();
}

// The comment and extra sections name their fields alone.
void LogError(char const* text)
{
    Logger::Instance()->p("[E] ").p(text).pLF();
}

// Copies RGBA in file order.
Vector4T<float> ToColor(float const (&c)[4])
{
    return Vector4T<float>(c[0], c[1], c[2], c[3]);
}

// Radians from the file to the degrees of Transform, in Fixed as the console
// computes them.
Vector3T<Fixed> ToDegrees(float const (&r)[3])
{
    return Vector3T<Fixed>(Fixed(r[0]) * MathT<Fixed>::RadToDeg, Fixed(r[1]) * MathT<Fixed>::RadToDeg,
                           Fixed(r[2]) * MathT<Fixed>::RadToDeg);
}

// Worked example: with 100 bytes left, fit is 6. Ten rotation keys then reserve only 6, and the
// translation keys get fit - numRot = 0. Reading still follows the counts, and ImportKeys fails at
// the file's end.
void ms3d_joint_t::allocateFrames(std::size_t bytesLeft)
{
    std::size_t const fit = bytesLeft / KeyFrameSize;
    std::size_t const numRot = numKeyFramesRot < fit ? numKeyFramesRot : fit;
    // fit - numRot cannot wrap, since numRot is at most fit.
    std::size_t const numTrans = numKeyFramesTrans < fit - numRot ? numKeyFramesTrans : fit - numRot;
    keyFramesRot.clear();
    keyFramesTrans.clear();
    keyFramesRot.reserve(numRot);
    keyFramesTrans.reserve(numTrans);
}

// Reads one file into the records above.
class MS3D_I
{
public:
    // Reads every section; false when the header, vertex, triangle or group
    // section is damaged (later sections are logged and kept as far as read).
    bool Import(char const* path);
    bool ImportMaterials();
    bool ImportJoints();
    bool SkipComments();
    bool ImportExtra();

    Array<ms3d_vertex_t> m_Vertices;
    Array<ms3d_triangle_t> m_Triangles;
    Array<ms3d_group_t> m_Groups;
    Array<ms3d_material_t> m_Materials;
    Array<ms3d_joint_t> m_Joints;
    // AnimationFPS and CurrentTime are read only to reach the joints; of the three, only
    // TotalFrames is checked.
    float m_AnimationFPS = 0;
    float m_CurrentTime = 0;
    I32 m_TotalFrames = 0;

private:
    // LogErrorNear for the core sections; LogError for the comment and extra sections, which pass
    // their full field names.
    typedef void (*Report)(char const* what);

    // What the file must hold: when `sound` is false (a field is missing or
    // out of range), `report` logs `what` and the answer is false.
    static bool Check(bool sound, char const* what, Report report = LogErrorNear)
    {
        if (!sound)
            report(what);
        return sound;
    }
    // A field the file must hold, read by its type.
    template<class T>
    bool Need(T& field, char const* what, Report report = LogErrorNear)
    {
        // Goes through the reader's Read for T, so array fields such as float[3] use the same call
        // as scalars.
        return Check(m_In.Read(field), what, report);
    }
    // A text field of N - 1 bytes; the last byte of `out` stays the terminator.
    template<std::size_t N>
    bool NeedText(char (&out)[N], char const* what)
    {
        return Check(m_In.ReadBytes(out, N - 1), what);
    }

    bool ImportHeader();
    bool ImportVertices();
    bool ImportTriangles();
    bool ImportGroups();
    bool ImportKeys(Array<ms3d_keyframe_t>& keys, int count, char const* what);

    ByteReader m_In;
};

// Reads the 10-byte signature and the version first, then checks the reader, the signature and the
// version in that order. Because && stops at the first false, only the first failure is logged.
bool MS3D_I::ImportHeader()
{
    Debug().p("sizeof(ms3d_header_t)=").p(HeaderSize).pLF();
    Debug().p("sizeof(ms3d_triangle_t)=").p(TriangleSize).pLF();
    char signature[10];
    m_In.ReadBytes(signature, sizeof signature);
    I32 const version = m_In.ReadI32();
    return Check(!m_In.IsFailed(), "Header") &&
           Check(std::memcmp(signature, "MS3D000000", 10) == 0, "Signature") &&
           Check(version >= 4, "Version");
}

// A file with no vertices is rejected. Each record here holds only the vertex's own joint. The
// other three joints and the weights come from ImportExtra, which walks m_Vertices in the same
// order.
bool MS3D_I::ImportVertices()
{
    U16 count = 0;
    if (!Check(m_In.Read(count) && count != 0, "NumVertices"))
        return false;
    Debug().p("NumVertices=").p(static_cast<int>(count)).pLF();
    // count is a U16, so at most 65535 vertices.
    for (int i = 0; i < count; ++i)
    {
        ms3d_vertex_t v;
        if (!Need(v.flags, "Vertex.Flags") || !Need(v.vertex, "Vertex.Vertex") ||
            !Need(v.boneIds[0], "Vertex.BoneID") || !Need(v.referenceCount, "Vertex.ReferenceCount"))
            return false;
        m_Vertices.push_back(v);
    }
    return true;
}

// Needs m_Vertices read first. The fields of a record are read without individual checks, and the
// reader is tested once per record. The corner checks below let MakeCorner and BuildGroup index
// m_Vertices with no further tests.
bool MS3D_I::ImportTriangles()
{
    U16 count = 0;
    if (!Check(m_In.Read(count) && count != 0, "NumTriangles"))
        return false;
    Debug().p("NumTriangles=").p(static_cast<int>(count)).pLF();
    for (int i = 0; i < count; ++i)
    {
        ms3d_triangle_t t;
        m_In.Read(t.flags);
        m_In.Read(t.vertexIndices);
        for (float(&normal)[3] : t.vertexNormals)
            m_In.Read(normal);
        m_In.Read(t.s);
        m_In.Read(t.t);
        m_In.Read(t.smoothingGroup);
        m_In.Read(t.groupIndex);
        if (!Check(!m_In.IsFailed(), "Triangle"))
            return false;
        for (int c = 0; c < 3; ++c)
        {
            if (t.vertexIndices[c] >= m_Vertices.size())
            {
                // The corner would read past the vertex records.
                Logger::Instance()
                    ->p("[E] ")
                    .p("Import::ImportMS3D: Triangle #")
                    .p(i)
                    .p(" names vertex #")
                    .p(static_cast<int>(t.vertexIndices[c]))
                    .p(" beyond NumVertices.")
                    .pLF();
                return false;
            }
        }
        m_Triangles.push_back(t);
    }
    return true;
}

// Needs m_Triangles read first. More than 255 groups are rejected before any group is read, which
// bounds the per-group weight lists and bind matrices built later.
bool MS3D_I::ImportGroups()
{
    U16 count = 0;
    if (!Check(m_In.Read(count) && count != 0, "NumGroups"))
        return false;
    Debug().p("NumGroups=").p(static_cast<int>(count)).pLF();
    if (count > MaxGroups)
    {
        Logger::Instance()
            ->p("[E] ")
            .p("Import::ImportMS3D: NumGroups ")
            .p(static_cast<int>(count))
            .p(" exceeds ")
            .p(MaxGroups)
            .p(".")
            .pLF();
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        ms3d_group_t g;
        U16 numTriangles = 0;
        if (!Need(g.flags, "Group Flags") || !NeedText(g.name, "Group Name") ||
            !Need(numTriangles, "Group NumTriangles") ||
            !Check(numTriangles <= m_Triangles.size(), "Groups triangles exceeding Triangle Count"))
            return false;
        Debug().p("Group/TriangleIndices=").p(static_cast<int>(numTriangles)).pLF();
        for (int k = 0; k < numTriangles; ++k)
        {
            U16 index = 0;
            if (!Need(index, "Groups TriangleIndices"))
                return false;
            if (index >= m_Triangles.size())
            {
                Logger::Instance()
                    ->p("[E] ")
                    .p("Import::ImportMS3D: Group #")
                    .p(i)
                    .p(" names triangle #")
                    .p(static_cast<int>(index))
                    .p(" beyond NumTriangles.")
                    .pLF();
                return false;
            }
            g.triangleIndices.push_back(index);
        }
        // Read here but checked only in MakeShader, because the materials come later in the file.
        if (!Need(g.materialIndex, "Groups MaterialIndex"))
            return false;
        m_Groups.push_back(g);
    }
    return true;
}

// A count of 0 is accepted. A short record fails the section, but the materials read before it
// stay in m_Materials.
bool MS3D_I::ImportMaterials()
{
    Debug().p("ImportMS3D.ImportMaterials").pLF();
    U16 count = 0;
    if (!Need(count, "MaterialCount"))
        return false;
    Debug().p("NumMaterials=").p(static_cast<int>(count)).pLF();
    for (int i = 0; i < count; ++i)
    {
        ms3d_material_t m;
        // 32 and 128 bytes are one less than each field's size, so the final terminator from the
        // initialiser remains.
        m_In.ReadBytes(m.name, 32);
        m_In.Read(m.ambient);
        m_In.Read(m.diffuse);
        m_In.Read(m.specular);
        m_In.Read(m.emissive);
        m_In.Read(m.shininess);
        m_In.Read(m.transparency);
        m_In.Read(m.mode);
        m_In.ReadBytes(m.texture, 128);
        m_In.ReadBytes(m.alphamap, 128);
        if (!Check(!m_In.IsFailed(), "Material"))
            return false;
        m_Materials.push_back(m);
    }
    return true;
}

// A joint's keys: time, then three values each.
bool MS3D_I::ImportKeys(Array<ms3d_keyframe_t>& keys, int count, char const* what)
{
    for (int k = 0; k < count; ++k)
    {
        ms3d_keyframe_t key;
        m_In.Read(key.time);
        if (!m_In.Read(key.key))
        {
            ErrorNear(what).p(k).pLF();
            return false;
        }
        keys.push_back(key);
    }
    return true;
}

// Reads the animation globals, then the joint records. A failure drops the current joint and ends
// the section, keeping the earlier joints in m_Joints.
bool MS3D_I::ImportJoints()
{
    Debug().p("ImportMS3D.ImportJoints").pLF();
    if (!Need(m_AnimationFPS, "AnimationFPS") || !Need(m_CurrentTime, "CurrentTime") ||
        !Need(m_TotalFrames, "TotalFrames"))
        return false;
    if (m_TotalFrames > MaxTotalFrames)
    {
        Logger::Instance()
            ->p("[E] ")
            .p("ImportMS3D.TotalFrames ")
            .p(static_cast<int>(m_TotalFrames))
            .p(" exceeding limits.")
            .pLF();
        return false;
    }
    U16 count = 0;
    if (!Need(count, "NumJoints"))
        return false;
    Debug().p("NumJoints: ").p(static_cast<int>(count)).pLF();
    if (count > MaxJoints)
    {
        Logger::Instance()
            ->p("[E] ")
            .p("Import::ImportMS3D: NumJoints ")
            .p(static_cast<int>(count))
            .p(" exceeds ")
            .p(MaxJoints)
            .p(".")
            .pLF();
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        ms3d_joint_t j;
        if (!Need(j.flags, "Joint.Flags") || !NeedText(j.name, "Joint.Name") ||
            !NeedText(j.parentName, "Joint.ParentName") || !Need(j.rotation, "Joint.Rotation") ||
            !Need(j.position, "Joint.Position") || !Need(j.numKeyFramesRot, "Joint.NumKeyFramesRot") ||
            !Need(j.numKeyFramesTrans, "Joint.NumKeyFramesPos"))
            return false;
        // Reserves before reading, so a huge key count in a damaged file costs no more memory than
        // the remaining bytes could fill.
        j.allocateFrames(m_In.GetBytesLeft());
        if (!ImportKeys(j.keyFramesRot, j.numKeyFramesRot, "Joint.RotationKey #") ||
            !ImportKeys(j.keyFramesTrans, j.numKeyFramesTrans, "Joint.PositionKey #"))
            return false;
        // Moving hands over the key arrays instead of copying them.
        m_Joints.push_back(std::move(j));
    }
    return true;
}

// Reads the comment section only to step past it: a version, then four counts. Each count is
// followed by entries of an index, a length and text, and the text is skipped unread.
bool MS3D_I::SkipComments()
{
    Debug().p("ImportMS3D.SkipComments").pLF();
    I32 subVersion = 0;
    if (!Need(subVersion, "Comments.Version", LogError))
        return false;
    static char const* const countNames[4] = {"Comments.NumGroupComments", "Comments.NumMatComments",
                                              "Comments.NumJointComments", "Comments.NumModelComments"};
    for (char const* countName : countNames)
    {
        I32 count = 0;
        if (!Need(count, countName, LogError))
            return false;
        // Every entry takes at least 8 bytes, so the file's end ends the loop.
        for (I32 i = 0; i < count; ++i)
        {
            I32 index = 0;
            I32 length = 0;
            if (!Need(index, "Comments.Index", LogError) ||
                !Check(m_In.Read(length) && length >= 0, "Comments.Length", LogError) ||
                !Check(static_cast<std::size_t>(length) <= m_In.GetBytesLeft(), "Comments.Seek", LogError))
                return false;
            m_In.Skip(static_cast<std::size_t>(length));
        }
    }
    return true;
}

// Fills in the remaining joint ids and the weights of each vertex read earlier, in the same order.
// A file that ends right before this section counts as having none. Worked size: at sub-version 3,
// each vertex takes 3 + 3 + 4 + 4 = 14 bytes.
bool MS3D_I::ImportExtra()
{
    Debug().p("ImportMS3D.ImportExtra").pLF();
    I32 subVersion = 0;
    if (!m_In.Read(subVersion))
        return true; // files without the section end here
    if (subVersion < 1 || subVersion > 3)
    {
        Logger::Instance()->p("[E] ").p("Extra.Version ").p(static_cast<int>(subVersion)).p(" unknown").pLF();
        return false;
    }
    for (ms3d_vertex_t& v : m_Vertices)
    {
        signed char ids[3];
        U8 weights[3];
        I32 extra = 0;
        if (!Need(ids, "Extra.BoneID", LogError) || !Need(weights, "Extra.Weight", LogError))
            return false;
        for (int k = 0; k < 3; ++k)
        {
            // boneIds[0] stays the vertex's own joint, so the extra ids fill slots 1 to 3.
            v.boneIds[k + 1] = ids[k];
            v.weights[k] = weights[k];
        }
        if ((subVersion >= 2 && !Need(extra, "Extra.Extra/2", LogError)) ||
            (subVersion >= 3 && !Need(extra, "Extra.Extra/3", LogError)))
            return false;
    }
    return true;
}

bool MS3D_I::Import(char const* path)
{
    if (!m_In.Open(path))
    {
        Logger::Instance()->p("[E] ").p("Import::ImportMS3D: file \"").p(path).p("\" not found.").pLF();
        return false;
    }
    // && stops at the first failed section. Each later section reads on from where the previous
    // one stopped.
    if (!ImportHeader() || !ImportVertices() || !ImportTriangles() || !ImportGroups())
        return false;
    // The rest is optional: the model is built from what could be read.
    if (!ImportMaterials())
        LogErrorNear("Materials");
    if (!ImportJoints())
        LogErrorNear("Joints");
    if (!SkipComments())
        LogErrorNear("Comments");
    if (!ImportExtra())
        LogErrorNear("Extra");
    return true;
}
} // namespace

namespace Import
{
namespace
{
// Hangs each joint under the first joint named as its parent (only the first
// 128 joints qualify), or under the root. A chain of names that leads back to
// the joint itself would make it own itself, so that joint goes to the root.
void LinkJoints(MS3D_I const& ms3d, Array<Ptr<Transform>> const& joints, Transform* root)
{
    for (std::size_t i = 0; i < joints.size(); ++i)
    {
        Transform* parent = root;
        // Names are compared in order, so with duplicate names the first match wins. A match at or
        // past MaxParentJoint leaves the parent at the root.
        for (std::size_t p = 0; p < ms3d.m_Joints.size(); ++p)
        {
            if (std::strcmp(ms3d.m_Joints[p].name, ms3d.m_Joints[i].parentName) == 0)
            {
                if (p < MaxParentJoint)
                    parent = joints[p];
                break;
            }
        }
        // Worked example: A names B as parent and B names A. For A, the walk is B, then nothing,
        // so A goes under B. For B, the walk reaches A and then B itself, so B goes to the root.
        for (Node* n = parent; n; n = n->GetParent())
        {
            if (n == joints[i].Get())
            {
                Logger::Instance()
                    ->p("[E] ")
                    .p("Import::ImportMS3D: Joint \"")
                    .p(ms3d.m_Joints[i].name)
                    .p("\" would be its own ancestor; placed under the root.")
                    .pLF();
                parent = root;
                break;
            }
        }
        // The parent is set only after the walk, so the tree never holds a cycle.
        joints[i]->SetParent(parent);
    }
}

// One corner of a triangle as a de-duplication record.
UniqueVertex MakeCorner(MS3D_I const& ms3d, ms3d_triangle_t const& t, int c)
{
    ms3d_vertex_t const& v = ms3d.m_Vertices[t.vertexIndices[c]];
    UniqueVertex u;
    u.m_Position = Vector3T<float>(v.vertex[0], v.vertex[1], v.vertex[2]);
    u.m_TexCoord = Vector2T<float>(t.s[c], t.t[c]);
    u.m_Normal = Vector3T<float>(t.vertexNormals[c][0], t.vertexNormals[c][1], t.vertexNormals[c][2]);
    for (int k = 0; k < 4; ++k)
        u.m_Joints.push_back(v.boneIds[k]);
    // No weights in the file: the vertex's own joint takes the whole 100 percent.
    if (v.weights[0] == 0 && v.weights[1] == 0 && v.weights[2] == 0)
    {
        u.m_Weights = {100.0f, 0.0f, 0.0f, 0.0f};
    }
    else
    {
        // Worked example: weights 50, 30 and 0 give a sum of 80. Joints 0 to 2 get 50, 30 and 0,
        // and boneIds[3] gets the remainder, 20.
        int const sum = v.weights[0] + v.weights[1] + v.weights[2];
        u.m_Weights = {static_cast<float>(v.weights[0]), static_cast<float>(v.weights[1]),
                       static_cast<float>(v.weights[2]), static_cast<float>(static_cast<U8>(100 - sum))};
    }
    return u;
}

// Each group gets a new shader and material, even when another group names the same material. The
// defaults are kept when the index is out of range. The texture is skipped when its name is empty
// or the PNG does not load.
Shader* MakeShader(MS3D_I const& ms3d, ms3d_group_t const& group, std::string const& directory)
{
    Shader* shader = Shader::Create();
    Material* material = Material::Create();
    shader->SetMaterial(material);
    if (group.materialIndex < 0 || static_cast<std::size_t>(group.materialIndex) >= ms3d.m_Materials.size())
        return shader;
    ms3d_material_t const& m = ms3d.m_Materials[static_cast<std::size_t>(group.materialIndex)];
    material->SetAmbientColor(ToColor(m.ambient));
    material->SetDiffuseColor(ToColor(m.diffuse));
    material->SetSpecularColor(ToColor(m.specular));
    material->SetEmissionColor(ToColor(m.emissive));
    material->SetShininess(Fixed(m.shininess));
    if (m.texture[0] == '\0')
        return shader;
    // The texture name goes through ExtractFilenameExt, gets ".png" appended and is looked up in
    // the model's own directory.
    std::string const path = directory + ExtractFilenameExt(m.texture) + ".png";
    Ptr<Image> image = ImportPNG(path, false);
    if (!image)
        return shader;
    Texture2D* texture = Texture2D::Create();
    texture->SetImage(image);
    shader->SetTexture(0, texture);
    Image::Format const format = texture->GetImage()->GetFormat();
    // Images with an alpha channel switch the shader to alpha testing.
    if (format == Image::FormatRGBA || format == Image::FormatLuminanceAlpha)
        shader->SetBlendMode(Shader::BlendAlphaTest);
    return shader;
}

// Builds one group's geometry under the root; false when its vertices cannot
// be addressed by 16-bit indices.
bool BuildGroup(MS3D_I const& ms3d, ms3d_group_t const& group, Array<Ptr<Transform>> const& joints,
                Transform* root, std::string const& directory)
{
    UniqueVertexList unique;
    Array<unsigned short> indices;
    bool skinned = false;
    for (U16 triangleIndex : group.triangleIndices)
    {
        ms3d_triangle_t const& t = ms3d.m_Triangles[triangleIndex];
        for (int c = 0; c < 3; ++c)
        {
            // A single corner whose vertex has a joint of its own makes the whole group a skin.
            if (ms3d.m_Vertices[t.vertexIndices[c]].boneIds[0] >= 0)
                skinned = true;
            // Returns the index of an equal corner already in the list, or of the newly added one;
            // a negative value means the list is full.
            int const index = unique.FindOrAdd(MakeCorner(ms3d, t, c));
            if (index < 0)
            {
                Logger::Instance()
                    ->p("[E] ")
                    .p("Import::ImportMS3D: group \"")
                    .p(group.name)
                    .p("\" has more vertices than 16-bit indices can address.")
                    .pLF();
                return false;
            }
            indices.push_back(static_cast<unsigned short>(index));
        }
    }
    if (indices.size() != 3 * group.triangleIndices.size())
    {
        Logger::Instance()->p("[E] ").p("Failed to transfer triangles to polygon data.").pLF();
        return false;
    }
    // A group without triangles yields no geometry, and this is not an error.
    if (unique.GetSize() == 0)
        return true;

    Ptr<PolygonGeometry> geometry;
    SkinGeometry* skin = nullptr;
    if (skinned)
    {
        skin = SkinGeometry::Create();
        geometry = skin;
    }
    else
    {
        geometry = PolygonGeometry::Create();
    }
    geometry->SetParent(root);
    geometry->SetName(group.name);

    Array<Vector3T<float>> positions;
    Array<Vector2T<float>> texCoords;
    Array<Vector3T<float>> normals;
    // One JointWeight per joint, indexed by joint number, each listing the vertices that joint
    // moves and their weights.
    Array<JointWeight> weights(skin ? joints.size() : 0);
    for (std::size_t i = 0; i < unique.GetSize(); ++i)
    {
        UniqueVertex const& u = unique.GetVertices()[i];
        positions.push_back(u.m_Position);
        texCoords.push_back(u.m_TexCoord);
        normals.push_back(u.m_Normal);
        if (!skin)
            continue;
        bool weighted = false;
        for (std::size_t k = 0; k < u.m_Joints.size() && k < u.m_Weights.size(); ++k)
        {
            int const j = u.m_Joints[k];
            float const w = u.m_Weights[k];
            // Skips zero weights, ids of -1 (none) and ids past the joint array. Percentages
            // become fractions: 50 becomes 0.5.
            if (w > 0.0f && j >= 0 && static_cast<std::size_t>(j) < joints.size())
            {
                weights[static_cast<std::size_t>(j)].m_VertexIndices.push_back(static_cast<int>(i));
                weights[static_cast<std::size_t>(j)].m_Weights.push_back(Fixed(w * 0.01f));
                weighted = true;
            }
        }
        // A vertex that no joint moves is only warned about; it stays in the geometry.
        if (!weighted)
            Logger::Instance()->p("[W] ").p("Vertex #").p(static_cast<int>(i)).p(" not weighted.").pLF();
    }
    geometry->SetVertexArray(positions);
    geometry->SetNormalArray(normals);
    geometry->SetTexCoordArray(0, texCoords);
    geometry->SetIndexArray(indices);
    if (skin)
    {
        skin->SetJointArray(joints);
        skin->SetWeightArray(weights);
        // The joints' rest pose is the bind pose as stored, so each joint
        // binds with the identity.
        skin->SetBindMatrixArray(Array<Matrix4T<Fixed>>(joints.size(), Matrix4T<Fixed>::Identity));
    }
    Ptr<Shader> shader = MakeShader(ms3d, group, directory);
    geometry->SetShader(shader);
    return true;
}
} // namespace

Transform* ImportMS3D(std::string path)
{
    MS3D_I ms3d;
    if (!ms3d.Import(path.c_str()) || ms3d.m_Groups.empty())
        return nullptr;

    // Not held, so that it can be handed to the caller with a count of 0;
    // nothing below takes a reference to it.
    Transform* root = Transform::Create();
    root->SetName(path);
    std::string const directory = ExtractFilepath(path);

    Debug().p("Processing Joints.").pLF();
    Array<Ptr<Transform>> joints;
    // Joints are created in file order, so joints[i] matches m_Joints[i]. LinkJoints and the joint
    // ids in the skin weights rely on this.
    for (ms3d_joint_t const& j : ms3d.m_Joints)
    {
        Ptr<Transform> joint = Transform::Create();
        joint->SetName(j.name);
        Vector3T<Fixed> translation(Fixed(j.position[0]), Fixed(j.position[1]), Fixed(j.position[2]));
        Vector3T<Fixed> rotation = ToDegrees(j.rotation);
        // A joint with keys takes its first key as its pose; otherwise it keeps its stored rest
        // values.
        if (!j.keyFramesRot.empty())
            rotation = ToDegrees(j.keyFramesRot[0].key);
        if (!j.keyFramesTrans.empty())
        {
            float const* k = j.keyFramesTrans[0].key;
            translation = Vector3T<Fixed>(Fixed(k[0]), Fixed(k[1]), Fixed(k[2]));
        }
        joint->SetTranslation(translation);
        joint->SetRotation(rotation);
        joint->SetRotationOrder(Transform::XYZ);
        joints.push_back(joint);
    }

    Debug().p("Processing Joint Hierarchy.").pLF();
    // Linking comes before the groups, so every skin receives joints that are already placed in
    // the tree.
    LinkJoints(ms3d, joints, root);

    Debug().p("Processing Groups.").pLF();
    for (ms3d_group_t const& group : ms3d.m_Groups)
    {
        if (!BuildGroup(ms3d, group, joints, root, directory))
        {
            Ptr<Transform> drop(root); // and everything below it
            return nullptr;
        }
    }
    return root;
}
} // namespace Import
} // namespace Velmora
