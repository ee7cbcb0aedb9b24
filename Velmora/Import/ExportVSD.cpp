/*
 * Builds a scene file in memory and writes it in one go. VSDWriter first walks the tree from the
 * root, sorting nodes into groups, geometries and containers and picking up each geometry's
 * material once. It then numbers groups, materials and geometries in that order, so every record
 * can name its parent, material or joints by number. The records follow a leading tag in the same
 * order, then an animation block for each container that holds track libraries, and the file is
 * opened only after the whole byte array is built. A writer keeps its lists, numbers and bytes, so
 * ExportVSD makes a new one for each file.
 */
#include "Velmora/Import/ExportVSD.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "Velmora/Scene/Animation/AttributeSpline.h"
#include "Velmora/Scene/Animation/Track.h"
#include "Velmora/Scene/Animation/TrackLibrary.h"
#include "Velmora/Scene/Container.h"
#include "Velmora/Scene/Material.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/SkinGeometry.h"
#include "Velmora/System/Logger.h"

namespace Velmora
{
namespace
{
// Prefixes a warning line; callers append the message and end it with pLF.
Logger& Warning()
{
    return Logger::Instance()->p("[W] ").p("ExportVSD: ");
}

class VSDWriter
{
public:
    bool Write(Transform* root, std::string const& path);

private:
    // Records may refer only to records before them: all transforms come
    // first (parents before children), then materials, geometries and takes.
    void Collect(Node* node);
    // Gives -1 for an object that was never registered, such as the root's parent or a joint
    // outside the written tree.
    int IDOf(Object const* object) const
    {
        auto it = m_IDs.find(object);
        return it == m_IDs.end() ? -1 : it->second;
    }
    // Numbers are handed out in call order from 0, taken from the map's size; Write registers
    // groups, then materials, then geometries, so with 3 groups and 2 materials the first geometry
    // gets 5.
    int Register(Object const* object)
    {
        int const id = static_cast<int>(m_IDs.size());
        m_IDs[object] = id;
        return id;
    }

    // Little-endian, low byte first: 0x01020304 goes out as 04 03 02 01.
    void Put(U32 v)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void PutInt(I32 v) { Put(static_cast<U32>(v)); }
    // The float's bit pattern is copied, not converted, so the file holds the IEEE single exactly.
    void PutFloat(float f)
    {
        U32 bits;
        std::memcpy(&bits, &f, sizeof bits);
        Put(bits);
    }
    // The array type accepts only a four-letter literal; its terminating NUL is left out, so every
    // tag is four bytes.
    void PutTag(char const (&tag)[5]) { m_Bytes.insert(m_Bytes.end(), tag, tag + 4); }
    // A 32-bit length, then the characters without a terminator: "Arm" becomes 03 00 00 00
    // followed by three bytes.
    void PutString(std::string const& s)
    {
        PutInt(static_cast<I32>(s.size()));
        m_Bytes.insert(m_Bytes.end(), s.begin(), s.end());
    }
    void PutFixedV3(Vector3T<Fixed> const& v)
    {
        PutFloat(v.x.ToFloat());
        PutFloat(v.y.ToFloat());
        PutFloat(v.z.ToFloat());
    }

    void WriteTransform(Group* group);
    void WriteMaterial(Material* material);
    void WriteGeometry(PolygonGeometry* geometry);
    void WriteTakes(Container* container);
    // Writes the track's spline attributes as entries of three triplets;
    // returns the number of entries written.
    int WriteTrack(Track* track);

    Array<Group*> m_Groups;
    Array<PolygonGeometry*> m_Geometries;
    Array<Material*> m_Materials;
    Array<Container*> m_Containers;
    std::map<Object const*, int> m_IDs;
    Array<unsigned char> m_Bytes;
};

// Pre-order walk: a group is listed before its children, which gives the parent-before-child
// order. A node that casts to Group takes the first branch and is never also listed as geometry or
// container; geometry and container nodes are not descended into. Materials are compared by
// pointer, so one shared by several shaders is listed once.
void VSDWriter::Collect(Node* node)
{
    if (Group* group = node->Cast<Group>())
    {
        m_Groups.push_back(group);
        for (Ptr<Node> const& child : group->GetChildren())
            Collect(child);
    }
    else if (PolygonGeometry* geometry = node->Cast<PolygonGeometry>())
    {
        m_Geometries.push_back(geometry);
        Shader* shader = geometry->GetShader();
        Material* material = shader ? shader->GetMaterial() : nullptr;
        if (material && std::find(m_Materials.begin(), m_Materials.end(), material) == m_Materials.end())
            m_Materials.push_back(material);
        if (shader && (shader->GetTexture(0) || shader->GetTexture(1)))
            Warning().p("textures of \"").p(geometry->GetName()).p("\" are not written.").pLF();
    }
    else if (Container* container = node->Cast<Container>())
    {
        m_Containers.push_back(container);
    }
    else
    {
        Warning().p("node \"").p(node->GetName()).p("\" has no place in a scene file; left out.").pLF();
    }
}

// Record: tag, parent number, own number, name, then translation, rotation, scaling and
// orientation as three floats each and the rotation order. Every group is registered before the
// first record is written, so IDOf finds both numbers.
void VSDWriter::WriteTransform(Group* group)
{
    Transform* t = group->Cast<Transform>();
    Group* parent = group->GetParent();
    PutTag("TRNS");
    PutInt(parent ? IDOf(parent) : -1);
    PutInt(IDOf(group));
    PutString(group->GetName());
    if (t)
    {
        PutFixedV3(t->GetTranslation());
        PutFixedV3(t->GetRotation());
        PutFixedV3(t->GetScaling());
        PutFixedV3(t->GetOrientation());
        PutInt(t->GetRotationOrder());
    }
    else
    {
        // A plain group moves nothing: a neutral transform.
        PutFixedV3(Vector3T<Fixed>::Zero);
        PutFixedV3(Vector3T<Fixed>::Zero);
        PutFixedV3(Vector3T<Fixed>::One);
        PutFixedV3(Vector3T<Fixed>::Zero);
        PutInt(Transform::XYZ);
    }
}

// Four colours as red, green and blue floats, their fourth component dropped; then three zero
// floats, the shininess as its raw Fixed bits rather than a float, and a closing zero int.
void VSDWriter::WriteMaterial(Material* material)
{
    PutTag("MATL");
    PutInt(IDOf(material));
    PutString(material->GetName());
    for (Vector4T<float> const& c : {material->GetAmbientColor(), material->GetDiffuseColor(),
                                     material->GetEmissionColor(), material->GetSpecularColor()})
    {
        PutFloat(c.x);
        PutFloat(c.y);
        PutFloat(c.z);
    }
    PutFloat(0);
    PutFloat(0);
    PutFloat(0);
    PutInt(material->GetShininess().GetRaw());
    PutInt(0);
}

// Starts like a transform record (tag, parent, own number, name) plus the material number, -1
// without a shader or material. A SkinGeometry is tagged SKIN and gets the joint section after the
// indices; any other geometry ends at its indices.
void VSDWriter::WriteGeometry(PolygonGeometry* geometry)
{
    SkinGeometry* skin = geometry->Cast<SkinGeometry>();
    PutTag(skin ? "SKIN" : "POLY");
    Group* parent = geometry->GetParent();
    PutInt(parent ? IDOf(parent) : -1);
    PutInt(IDOf(geometry));
    PutString(geometry->GetName());
    Shader* shader = geometry->GetShader();
    PutInt(shader && shader->GetMaterial() ? IDOf(shader->GetMaterial()) : -1);

    Array<Vector3T<float>> positions, normals;
    Array<Vector2T<float>> texCoords;
    Array<unsigned short> indices;
    geometry->GetVertexArray(positions);
    geometry->GetNormalArray(normals);
    geometry->GetTexCoordArray(0, texCoords);
    geometry->GetIndexArray(indices);
    // Every vertex carries a normal and a texture coordinate in the file.
    if ((!normals.empty() && normals.size() != positions.size()) ||
        (!texCoords.empty() && texCoords.size() != positions.size()))
        Warning()
            .p("normals or texture coordinates of \"")
            .p(geometry->GetName())
            .p("\" padded with 0.")
            .pLF();
    // resize pads a shorter array and cuts a longer one, so each vertex is exactly eight floats,
    // 32 bytes: position, normal, texture coordinate. An empty array is filled without the
    // warning.
    normals.resize(positions.size());
    texCoords.resize(positions.size());
    PutInt(static_cast<I32>(positions.size()));
    for (std::size_t i = 0; i < positions.size(); ++i)
    {
        for (float f : {positions[i].x, positions[i].y, positions[i].z, normals[i].x, normals[i].y,
                        normals[i].z, texCoords[i].x, texCoords[i].y})
            PutFloat(f);
    }
    // Each 16-bit index is widened to a 32-bit int in the file.
    PutInt(static_cast<I32>(indices.size()));
    for (unsigned short index : indices)
        PutInt(index);
    if (!skin)
        return;

    Array<Ptr<Transform>> joints;
    Array<JointWeight> weights;
    Array<Matrix4T<Fixed>> bind;
    skin->GetJointArray(joints);
    skin->GetWeigtArray(weights);
    skin->GetBindMatrixArray(bind);
    // Per joint: its number (-1 for a null joint), sixteen floats of the bind matrix, then the
    // vertex indices and the weights, each list behind its own count. Where the bind or weight
    // arrays are shorter than the joint array, the identity matrix and an empty weight are written
    // instead, so the joint count matches the records.
    PutInt(static_cast<I32>(joints.size()));
    for (std::size_t j = 0; j < joints.size(); ++j)
    {
        int const id = joints[j] ? IDOf(joints[j]) : -1;
        if (joints[j] && id < 0)
            Warning().p("joint \"").p(joints[j]->GetName()).p("\" lies outside the written scene.").pLF();
        PutInt(id);
        Matrix4T<Fixed> const m = j < bind.size() ? bind[j] : Matrix4T<Fixed>::Identity;
        for (int k = 0; k < 16; ++k)
            PutFloat(m.m[k].ToFloat());
        JointWeight const empty;
        JointWeight const& w = j < weights.size() ? weights[j] : empty;
        PutInt(static_cast<I32>(w.m_VertexIndices.size()));
        for (int index : w.m_VertexIndices)
            PutInt(index);
        PutInt(static_cast<I32>(w.m_Weights.size()));
        for (Fixed weight : w.m_Weights)
            PutFloat(weight.ToFloat());
    }
}

// Only a target that is a Transform and was registered gets entries; anything else yields 0 and
// writes nothing.
int VSDWriter::WriteTrack(Track* track)
{
    Object* target = track->GetObject();
    int const id = target && target->Is(Transform::ID) ? IDOf(target) : -1;
    if (id < 0)
    {
        Warning().p("a track whose target is not a written transform is left out.").pLF();
        return 0;
    }
    // Only spline attributes with a spline of at least one key per component
    // survive the trip through the file.
    struct Triplet
    {
        char const* kind;
        AttributeSpline const* spline;
    };
    Array<Triplet> triplets;
    // An attribute of another kind, or a spline attribute without exactly three component splines
    // each holding a key, is warned about and skipped; the rest keep their track order.
    for (int i = 0; i < track->GetNumAttributes(); ++i)
    {
        AnimatedAttribute* attribute = track->GetAttribute(i);
        char const* kind = nullptr;
        if (dynamic_cast<AttributeSplineTranslation*>(attribute))
            kind = "TRNS";
        else if (dynamic_cast<AttributeSplineRotation*>(attribute))
            kind = "ROTN";
        else if (dynamic_cast<AttributeSplineScaling*>(attribute))
            kind = "SCAL";
        AttributeSpline const* spline = static_cast<AttributeSpline const*>(kind ? attribute : nullptr);
        bool complete = spline && spline->GetNumSplines() == 3;
        for (int c = 0; complete && c < 3; ++c)
            complete = spline->GetSpline(c) && spline->GetSpline(c)->GetNumKeys() > 0;
        if (!complete)
        {
            Warning().p("an animated attribute of \"").p(target->GetName()).p("\" cannot be written.").pLF();
            continue;
        }
        triplets.push_back({kind, spline});
    }
    // Three triplets an entry; an empty triplet fills the last entry up.
    int entries = 0;
    // Each entry is the target's number followed by three triplets, so 4 usable triplets make 2
    // entries, the second filled with two empty ones; no usable triplets make no entries and add
    // no bytes.
    for (std::size_t first = 0; first < triplets.size(); first += 3)
    {
        PutInt(id);
        for (std::size_t k = first; k < first + 3; ++k)
        {
            if (k >= triplets.size())
            {
                // An empty triplet is written as a translation with zero keys in each component.
                PutTag("TRNS");
                PutInt(0);
                PutInt(0);
                PutInt(0);
                continue;
            }
            // kind is a pointer, not a four-character array, so its four letters are copied here
            // instead of through PutTag.
            m_Bytes.insert(m_Bytes.end(), triplets[k].kind, triplets[k].kind + 4);
            for (int c = 0; c < 3; ++c)
            {
                // Per component: the key count, then value, incoming tangent, outgoing tangent and
                // time of each key as floats.
                Array<HermiteSplineKeyT<Fixed>> const& keys = triplets[k].spline->GetSpline(c)->GetKeys();
                PutInt(static_cast<I32>(keys.size()));
                for (HermiteSplineKeyT<Fixed> const& key : keys)
                {
                    PutFloat(key.m_Value.ToFloat());
                    PutFloat(key.m_TangentIn.ToFloat());
                    PutFloat(key.m_TangentOut.ToFloat());
                    PutFloat(key.m_Time.ToFloat());
                }
            }
        }
        ++entries;
    }
    return entries;
}

// Only TrackLibrary objects held by the container count; a container without one writes nothing,
// not even the ANIM tag. Each container with libraries writes its own ANIM block with one take per
// library.
void VSDWriter::WriteTakes(Container* container)
{
    Array<TrackLibrary*> libraries;
    for (int i = 0; i < container->GetNumObjects(); ++i)
    {
        Object* o = container->GetObject(i);
        if (TrackLibrary* library = o ? o->Cast<TrackLibrary>() : nullptr)
            libraries.push_back(library);
    }
    if (libraries.empty())
        return;
    PutTag("ANIM");
    PutInt(static_cast<I32>(libraries.size()));
    for (TrackLibrary* library : libraries)
    {
        PutTag("TAKE");
        PutString(library->GetName());
        // The entry count comes first, so it is patched once the entries are known.
        std::size_t const countAt = m_Bytes.size();
        PutInt(0);
        int entries = 0;
        for (int i = 0; i < library->GetNumTracks(); ++i)
            entries += WriteTrack(library->GetTrack(i));
        // Overwrites the placeholder with the total in Put's little-endian order; countAt is an
        // index, so it still points at the placeholder after the array grew.
        for (int b = 0; b < 4; ++b)
            m_Bytes[countAt + b] = static_cast<unsigned char>(static_cast<U32>(entries) >> (8 * b));
    }
}

// All registration finishes before any record is written, so each record's references to parents,
// materials and joints resolve.
bool VSDWriter::Write(Transform* root, std::string const& path)
{
    Collect(root);
    for (Group* group : m_Groups)
        Register(group);
    for (Material* material : m_Materials)
        Register(material);
    for (PolygonGeometry* geometry : m_Geometries)
        Register(geometry);

    PutTag("VSD0");
    // The root's parent, if any, is not written: it reads as -1, the file's top.
    for (Group* group : m_Groups)
        WriteTransform(group);
    for (Material* material : m_Materials)
        WriteMaterial(material);
    for (PolygonGeometry* geometry : m_Geometries)
        WriteGeometry(geometry);
    for (Container* container : m_Containers)
        WriteTakes(container);

    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp)
    {
        Logger::Instance()->p("[E] ").p("ExportVSD: cannot open ").p(path).p(" for writing.").pLF();
        return false;
    }
    bool ok = std::fwrite(m_Bytes.data(), 1, m_Bytes.size(), fp) == m_Bytes.size();
    // fclose runs before ok is tested, so the file is closed even when fwrite came up short; the
    // result is true only if both succeeded.
    ok = std::fclose(fp) == 0 && ok;
    if (!ok)
        Logger::Instance()->p("[E] ").p("ExportVSD: writing ").p(path).p(" failed.").pLF();
    return ok;
}
} // namespace

namespace Export
{
// A null root is refused before any writer is made.
bool ExportVSD(Transform* root, std::string const& path)
{
    if (!root)
    {
        Logger::Instance()->p("[E] ").p("ExportVSD: no scene to write.").pLF();
        return false;
    }
    VSDWriter writer;
    return writer.Write(root, path);
}
} // namespace Export
} // namespace Velmora
