#include "Velmora/Import/ImportMS3D.h"

#include <cstring>

#include "Velmora/Import/ImportPNG.h"
#include "Velmora/Import/UniqueVertex.h"
#include "Velmora/Math/MathT.h"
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
constexpr int HeaderSize = 14;
constexpr int TriangleSize = 70;
constexpr int MaterialSize = 361;
constexpr int KeyFrameSize = 16;
constexpr I32 MaxTotalFrames = 1024;
// Only the first 128 joints can be parents.
constexpr std::size_t MaxParentJoint = 128;
// MilkShape's own limits. Every skinned group carries one weight list and one
// bind matrix per joint, so without them a small damaged file could ask for
// gigabytes.
constexpr int MaxGroups = 255;
constexpr int MaxJoints = 128;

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

void LogError(char const* text)
{
    Logger::Instance()->p("[E] ").p(text).pLF();
}

float GetFloat(unsigned char const* p)
{
    U32 const bits = static_cast<U32>(p[0]) | static_cast<U32>(p[1]) << 8 | static_cast<U32>(p[2]) << 16 |
                     static_cast<U32>(p[3]) << 24;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

U16 GetU16(unsigned char const* p)
{
    return static_cast<U16>(p[0] | p[1] << 8);
}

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
} // namespace

void ms3d_joint_t::allocateFrames(long bytesLeft)
{
    long const fit = bytesLeft > 0 ? bytesLeft / KeyFrameSize : 0;
    long const numRot = numKeyFramesRot < fit ? numKeyFramesRot : fit;
    long const numTrans = numKeyFramesTrans < fit - numRot ? numKeyFramesTrans : fit - numRot;
    keyFramesRot.clear();
    keyFramesTrans.clear();
    keyFramesRot.reserve(static_cast<std::size_t>(numRot));
    keyFramesTrans.reserve(static_cast<std::size_t>(numTrans > 0 ? numTrans : 0));
}

MS3D_I::~MS3D_I()
{
    if (m_File)
        std::fclose(m_File);
}

bool MS3D_I::ReadBytes(void* out, std::size_t size)
{
    return std::fread(out, 1, size, m_File) == size;
}

bool MS3D_I::ReadU8(U8& v)
{
    return ReadBytes(&v, 1);
}

bool MS3D_I::ReadS8(signed char& v)
{
    return ReadBytes(&v, 1);
}

bool MS3D_I::ReadU16(U16& v)
{
    unsigned char b[2];
    if (!ReadBytes(b, 2))
        return false;
    v = GetU16(b);
    return true;
}

bool MS3D_I::ReadI32(I32& v)
{
    unsigned char b[4];
    if (!ReadBytes(b, 4))
        return false;
    v = static_cast<I32>(static_cast<U32>(b[0]) | static_cast<U32>(b[1]) << 8 | static_cast<U32>(b[2]) << 16 |
                         static_cast<U32>(b[3]) << 24);
    return true;
}

bool MS3D_I::ReadFloats(float* out, int count)
{
    for (int i = 0; i < count; ++i)
    {
        unsigned char b[4];
        if (!ReadBytes(b, 4))
            return false;
        out[i] = GetFloat(b);
    }
    return true;
}

// A fixed-size text field; the copy is always terminated.
bool MS3D_I::ReadText(char* out, std::size_t size)
{
    if (!ReadBytes(out, size))
        return false;
    out[size] = '\0';
    return true;
}

long MS3D_I::BytesLeft()
{
    long const at = std::ftell(m_File);
    return at < 0 ? 0 : m_FileSize - at;
}

bool MS3D_I::ImportHeader()
{
    Debug().p("sizeof(ms3d_header_t)=").p(HeaderSize).pLF();
    Debug().p("sizeof(ms3d_triangle_t)=").p(TriangleSize).pLF();
    unsigned char header[HeaderSize];
    if (!ReadBytes(header, HeaderSize))
    {
        LogErrorNear("Header");
        return false;
    }
    if (std::memcmp(header, "MS3D000000", 10) != 0)
    {
        LogErrorNear("Signature");
        return false;
    }
    I32 const version =
        static_cast<I32>(static_cast<U32>(header[10]) | static_cast<U32>(header[11]) << 8 |
                         static_cast<U32>(header[12]) << 16 | static_cast<U32>(header[13]) << 24);
    if (version < 4)
    {
        LogErrorNear("Version");
        return false;
    }
    return true;
}

bool MS3D_I::ImportVertices()
{
    U16 count = 0;
    if (!ReadU16(count) || count == 0)
    {
        LogErrorNear("NumVertices");
        return false;
    }
    Debug().p("NumVertices=").p(static_cast<int>(count)).pLF();
    for (int i = 0; i < count; ++i)
    {
        ms3d_vertex_t v;
        if (!ReadU8(v.flags))
        {
            LogErrorNear("Vertex.Flags");
            return false;
        }
        if (!ReadFloats(v.vertex, 3))
        {
            LogErrorNear("Vertex.Vertex");
            return false;
        }
        if (!ReadS8(v.boneIds[0]))
        {
            LogErrorNear("Vertex.BoneID");
            return false;
        }
        if (!ReadU8(v.referenceCount))
        {
            LogErrorNear("Vertex.ReferenceCount");
            return false;
        }
        m_Vertices.push_back(v);
    }
    return true;
}

bool MS3D_I::ImportTriangles()
{
    U16 count = 0;
    if (!ReadU16(count) || count == 0)
    {
        LogErrorNear("NumTriangles");
        return false;
    }
    Debug().p("NumTriangles=").p(static_cast<int>(count)).pLF();
    for (int i = 0; i < count; ++i)
    {
        unsigned char b[TriangleSize];
        if (!ReadBytes(b, TriangleSize))
        {
            LogErrorNear("Triangle");
            return false;
        }
        ms3d_triangle_t t;
        t.flags = GetU16(b);
        for (int c = 0; c < 3; ++c)
        {
            t.vertexIndices[c] = GetU16(b + 2 + 2 * c);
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
            for (int k = 0; k < 3; ++k)
                t.vertexNormals[c][k] = GetFloat(b + 8 + 12 * c + 4 * k);
            t.s[c] = GetFloat(b + 44 + 4 * c);
            t.t[c] = GetFloat(b + 56 + 4 * c);
        }
        t.smoothingGroup = b[68];
        t.groupIndex = b[69];
        m_Triangles.push_back(t);
    }
    return true;
}

bool MS3D_I::ImportGroups()
{
    U16 count = 0;
    if (!ReadU16(count) || count == 0)
    {
        LogErrorNear("NumGroups");
        return false;
    }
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
        if (!ReadU8(g.flags))
        {
            LogErrorNear("Group Flags");
            return false;
        }
        if (!ReadText(g.name, 32))
        {
            LogErrorNear("Group Name");
            return false;
        }
        U16 numTriangles = 0;
        if (!ReadU16(numTriangles))
        {
            LogErrorNear("Group NumTriangles");
            return false;
        }
        if (numTriangles > m_Triangles.size())
        {
            LogErrorNear("Groups triangles exceeding Triangle Count");
            return false;
        }
        Debug().p("Group/TriangleIndices=").p(static_cast<int>(numTriangles)).pLF();
        for (int k = 0; k < numTriangles; ++k)
        {
            U16 index = 0;
            if (!ReadU16(index))
            {
                LogErrorNear("Groups TriangleIndices");
                return false;
            }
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
        if (!ReadS8(g.materialIndex))
        {
            LogErrorNear("Groups MaterialIndex");
            return false;
        }
        m_Groups.push_back(g);
    }
    return true;
}

bool MS3D_I::ImportMaterials()
{
    Debug().p("ImportMS3D.ImportMaterials").pLF();
    U16 count = 0;
    if (!ReadU16(count))
    {
        LogErrorNear("MaterialCount");
        return false;
    }
    Debug().p("NumMaterials=").p(static_cast<int>(count)).pLF();
    for (int i = 0; i < count; ++i)
    {
        unsigned char b[MaterialSize];
        if (!ReadBytes(b, MaterialSize))
        {
            LogErrorNear("Material");
            return false;
        }
        ms3d_material_t m;
        std::memcpy(m.name, b, 32);
        for (int k = 0; k < 4; ++k)
        {
            m.ambient[k] = GetFloat(b + 32 + 4 * k);
            m.diffuse[k] = GetFloat(b + 48 + 4 * k);
            m.specular[k] = GetFloat(b + 64 + 4 * k);
            m.emissive[k] = GetFloat(b + 80 + 4 * k);
        }
        m.shininess = GetFloat(b + 96);
        m.transparency = GetFloat(b + 100);
        m.mode = b[104];
        std::memcpy(m.texture, b + 105, 128);
        std::memcpy(m.alphamap, b + 233, 128);
        m_Materials.push_back(m);
    }
    return true;
}

bool MS3D_I::ImportJoints()
{
    Debug().p("ImportMS3D.ImportJoints").pLF();
    if (!ReadFloats(&m_AnimationFPS, 1))
    {
        LogErrorNear("AnimationFPS");
        return false;
    }
    if (!ReadFloats(&m_CurrentTime, 1))
    {
        LogErrorNear("CurrentTime");
        return false;
    }
    if (!ReadI32(m_TotalFrames))
    {
        LogErrorNear("TotalFrames");
        return false;
    }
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
    if (!ReadU16(count))
    {
        LogErrorNear("NumJoints");
        return false;
    }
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
        if (!ReadU8(j.flags))
        {
            LogErrorNear("Joint.Flags");
            return false;
        }
        if (!ReadText(j.name, 32))
        {
            LogErrorNear("Joint.Name");
            return false;
        }
        if (!ReadText(j.parentName, 32))
        {
            LogErrorNear("Joint.ParentName");
            return false;
        }
        if (!ReadFloats(j.rotation, 3))
        {
            LogErrorNear("Joint.Rotation");
            return false;
        }
        if (!ReadFloats(j.position, 3))
        {
            LogErrorNear("Joint.Position");
            return false;
        }
        if (!ReadU16(j.numKeyFramesRot))
        {
            LogErrorNear("Joint.NumKeyFramesRot");
            return false;
        }
        if (!ReadU16(j.numKeyFramesTrans))
        {
            LogErrorNear("Joint.NumKeyFramesPos");
            return false;
        }
        j.allocateFrames(BytesLeft());
        for (int k = 0; k < j.numKeyFramesRot; ++k)
        {
            ms3d_keyframe_t key;
            if (!ReadFloats(&key.time, 1) || !ReadFloats(key.key, 3))
            {
                ErrorNear("Joint.RotationKey #").p(k).pLF();
                return false;
            }
            j.keyFramesRot.push_back(key);
        }
        for (int k = 0; k < j.numKeyFramesTrans; ++k)
        {
            ms3d_keyframe_t key;
            if (!ReadFloats(&key.time, 1) || !ReadFloats(key.key, 3))
            {
                ErrorNear("Joint.PositionKey #").p(k).pLF();
                return false;
            }
            j.keyFramesTrans.push_back(key);
        }
        m_Joints.push_back(std::move(j));
    }
    return true;
}

bool MS3D_I::SkipComments()
{
    Debug().p("ImportMS3D.SkipComments").pLF();
    I32 subVersion = 0;
    if (!ReadI32(subVersion))
    {
        LogError("Comments.Version");
        return false;
    }
    static char const* const countNames[4] = {"Comments.NumGroupComments", "Comments.NumMatComments",
                                              "Comments.NumJointComments", "Comments.NumModelComments"};
    for (char const* countName : countNames)
    {
        I32 count = 0;
        if (!ReadI32(count))
        {
            LogError(countName);
            return false;
        }
        // Every entry takes at least 8 bytes, so the file's end ends the loop.
        for (I32 i = 0; i < count; ++i)
        {
            I32 index = 0;
            I32 length = 0;
            if (!ReadI32(index))
            {
                LogError("Comments.Index");
                return false;
            }
            if (!ReadI32(length) || length < 0)
            {
                LogError("Comments.Length");
                return false;
            }
            if (length > BytesLeft() || std::fseek(m_File, length, SEEK_CUR) != 0)
            {
                LogError("Comments.Seek");
                return false;
            }
        }
    }
    return true;
}

bool MS3D_I::ImportExtra()
{
    Debug().p("ImportMS3D.ImportExtra").pLF();
    I32 subVersion = 0;
    if (!ReadI32(subVersion))
        return true; // files without the section end here
    if (subVersion < 1 || subVersion > 3)
    {
        Logger::Instance()->p("[E] ").p("Extra.Version ").p(static_cast<int>(subVersion)).p(" unknown").pLF();
        return false;
    }
    for (ms3d_vertex_t& v : m_Vertices)
    {
        signed char ids[3];
        if (!ReadBytes(ids, 3))
        {
            LogError("Extra.BoneID");
            return false;
        }
        U8 weights[3];
        if (!ReadBytes(weights, 3))
        {
            LogError("Extra.Weight");
            return false;
        }
        for (int k = 0; k < 3; ++k)
        {
            v.boneIds[k + 1] = ids[k];
            v.weights[k] = weights[k];
        }
        I32 extra = 0;
        if (subVersion >= 2 && !ReadI32(extra))
        {
            LogError("Extra.Extra/2");
            return false;
        }
        if (subVersion >= 3 && !ReadI32(extra))
        {
            LogError("Extra.Extra/3");
            return false;
        }
    }
    return true;
}

bool MS3D_I::Import(char const* path)
{
    m_File = std::fopen(path, "rb");
    if (!m_File)
    {
        Logger::Instance()->p("[E] ").p("Import::ImportMS3D: file \"").p(path).p("\" not found.").pLF();
        return false;
    }
    if (std::fseek(m_File, 0, SEEK_END) == 0)
        m_FileSize = std::ftell(m_File);
    std::rewind(m_File);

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
        for (std::size_t p = 0; p < ms3d.m_Joints.size(); ++p)
        {
            if (std::strcmp(ms3d.m_Joints[p].name, ms3d.m_Joints[i].parentName) == 0)
            {
                if (p < MaxParentJoint)
                    parent = joints[p];
                break;
            }
        }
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
    if (v.weights[0] == 0 && v.weights[1] == 0 && v.weights[2] == 0)
    {
        u.m_Weights = {100.0f, 0.0f, 0.0f, 0.0f};
    }
    else
    {
        int const sum = v.weights[0] + v.weights[1] + v.weights[2];
        u.m_Weights = {static_cast<float>(v.weights[0]), static_cast<float>(v.weights[1]),
                       static_cast<float>(v.weights[2]), static_cast<float>(static_cast<U8>(100 - sum))};
    }
    return u;
}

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
    std::string const path = directory + ExtractFilenameExt(m.texture) + ".png";
    Ptr<Image> image = ImportPNG(path, false);
    if (!image)
        return shader;
    Texture2D* texture = Texture2D::Create();
    texture->SetImage(image);
    shader->SetTexture(0, texture);
    Image::Format const format = texture->GetImage()->GetFormat();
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
            if (ms3d.m_Vertices[t.vertexIndices[c]].boneIds[0] >= 0)
                skinned = true;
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
            if (w > 0.0f && j >= 0 && static_cast<std::size_t>(j) < joints.size())
            {
                weights[static_cast<std::size_t>(j)].m_VertexIndices.push_back(static_cast<int>(i));
                weights[static_cast<std::size_t>(j)].m_Weights.push_back(Fixed(w * 0.01f));
                weighted = true;
            }
        }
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
    for (ms3d_joint_t const& j : ms3d.m_Joints)
    {
        Ptr<Transform> joint = Transform::Create();
        joint->SetName(j.name);
        Vector3T<Fixed> translation(Fixed(j.position[0]), Fixed(j.position[1]), Fixed(j.position[2]));
        Vector3T<Fixed> rotation = ToDegrees(j.rotation);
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
