/*
 * Reads a scene file record by record: DoImport reads each four-character tag and hands the record
 * to a reader for transforms, polygon or skinned geometry, materials or animation, and each reader
 * pulls its fields in file order from the shared ByteReader. Objects that carry an ID are entered
 * in an ID table so that later records can refer back to them as parent, joint, material or
 * animated object; an ID that is not found is logged and replaced by a fallback. The root
 * transform is created first; TakeRoot hands it out after a successful DoImport, otherwise the
 * destructor destroys it.
 */
#include "Velmora/Import/ImportVSD.h"

#include "Velmora/Scene/Animation/HermiteSpline.h"
#include "Velmora/Scene/Animation/Track.h"
#include "Velmora/Scene/Animation/TrackLibrary.h"
#include "Velmora/Scene/Material.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/SkinGeometry.h"
#include "Velmora/System/Logger.h"
#include "Velmora/System/Path.h"

namespace Velmora
{
namespace
{
// Record tags, each compared with a U32 read from the file; TRNS also marks a translation curve
// triplet inside a take, while ROTN and SCAL are recognised only there and at record level end the
// scene like any unknown tag.
constexpr U32 TagVSD0 = MakeClassID("VSD0");
constexpr U32 TagTRNS = MakeClassID("TRNS");
constexpr U32 TagPOLY = MakeClassID("POLY");
constexpr U32 TagSKIN = MakeClassID("SKIN");
constexpr U32 TagMATL = MakeClassID("MATL");
constexpr U32 TagANIM = MakeClassID("ANIM");
constexpr U32 TagLIGT = MakeClassID("LIGT");
constexpr U32 TagSHAD = MakeClassID("SHAD");
constexpr U32 TagTAKE = MakeClassID("TAKE");
constexpr U32 TagROTN = MakeClassID("ROTN");
constexpr U32 TagSCAL = MakeClassID("SCAL");
// A transform whose parent is written as -1 hangs under the root.
constexpr I32 TopLevelParentID = -1;

// The file stores transform channels, bind matrices and keys as floats; each component is
// converted to Fixed.
Vector3T<Fixed> ToFixed(Vector3T<float> const& v)
{
    return Vector3T<Fixed>(Fixed(v.x), Fixed(v.y), Fixed(v.z));
}

// Starts an error line; callers finish it with pLF.
Logger& Error()
{
    return Logger::Instance()->p("[E] ");
}
} // namespace

ImportVSD_I::ImportVSD_I(ByteReader const& in, std::string rootName)
    : m_In(in), m_RootName(std::move(rootName))
{
}

// Releases the ID table's references before the root, then wraps the root in a Ptr for a moment:
// with its count of 0 that release destroys it. After TakeRoot m_Root is null and nothing is
// destroyed here.
ImportVSD_I::~ImportVSD_I()
{
    m_Objects.clear();
    m_Animation = nullptr;
    if (m_Root)
    {
        Ptr<Transform> drop(m_Root);
    }
}

// Clearing m_Root is what keeps the destructor from destroying the returned root.
Transform* ImportVSD_I::TakeRoot()
{
    Transform* root = m_Root;
    m_Root = nullptr;
    return root;
}

Vector3T<float> ImportVSD_I::ReadV3()
{
    float const x = m_In.ReadFloat();
    float const y = m_In.ReadFloat();
    float const z = m_In.ReadFloat();
    return Vector3T<float>(x, y, z);
}

Vector3T<Fixed> ImportVSD_I::ReadFixedV3()
{
    return ToFixed(ReadV3());
}

// A string is a signed 32-bit length followed by that many bytes; a length of 0 or below reads no
// bytes.
std::string ImportVSD_I::ReadString()
{
    I32 const n = m_In.ReadI32();
    // A length beyond the end of the file takes what is left.
    return m_In.ReadText(n > 0 ? static_cast<std::size_t>(n) : 0);
}

void ImportVSD_I::LogID(char const* text, int id)
{
    Error().p(text).p(id).pLF();
}

// A negative ID becomes a large unsigned index (-1 becomes 0xFFFFFFFF), so one bounds check covers
// both ends; slots left null by resize count as undefined.
Object* ImportVSD_I::LookUp(int id) const
{
    U32 const index = static_cast<U32>(id);
    if (index < m_Objects.size() && m_Objects[index])
        return m_Objects[index];
    LogID("ImportVSD: Undefined Object for ID#", id);
    return nullptr;
}

// Grows the table to the ID (ID 10 on a 3-entry table makes it 11 long, the new slots null). The
// first object registered under an ID keeps it; registering the same object again is silent, and a
// different one is logged and ignored.
void ImportVSD_I::SetObjectID(int id, Object* object)
{
    if (id < 0 || id > Import::MaxVSDObjectID)
    {
        // Built and placed as usual, but nothing can refer to it.
        LogID("ImportVSD: Invalid Object ID#", id);
        return;
    }
    std::size_t const index = static_cast<std::size_t>(id);
    if (index >= m_Objects.size())
        m_Objects.resize(index + 1);
    if (!m_Objects[index])
    {
        m_Objects[index] = object;
        return;
    }
    if (m_Objects[index] != object)
        LogID("ImportVSD: Duplicate Object ID#", id);
}

// Counts parent steps from the node up to the root: the root itself is 0, a direct child 1. A node
// not below the root is counted up to its topmost ancestor.
int ImportVSD_I::GetDepth(Node* node) const
{
    int depth = 0;
    for (Node* n = node; n && n != m_Root; n = n->GetParent())
        ++depth;
    return depth;
}

// Each pass reads one tag and its record. Light and shadow records fail the whole import, and a
// false from any record reader stops at once, leaving the partly built root to the destructor.
bool ImportVSD_I::DoImport()
{
    m_Root = Transform::Create();
    m_Root->SetName(m_RootName);
    for (;;)
    {
        U32 const tag = m_In.ReadU32();
        bool ok = true;
        if (tag == TagTRNS)
        {
            ok = ImportTransform();
        }
        else if (tag == TagPOLY)
        {
            // The local Ptr keeps the new geometry alive while it is read and attached.
            Ptr<PolygonGeometry> geometry = PolygonGeometry::Create();
            ok = ImportGeometry(geometry);
        }
        else if (tag == TagSKIN)
        {
            Ptr<PolygonGeometry> geometry = SkinGeometry::Create();
            ok = ImportGeometry(geometry);
        }
        else if (tag == TagMATL)
        {
            ok = ImportMaterial();
        }
        else if (tag == TagANIM)
        {
            ok = ImportAnimation();
        }
        else if (tag == TagLIGT || tag == TagSHAD)
        {
            return false;
        }
        else
        {
            // An unknown tag or the end of the file ends the scene.
            return true;
        }
        if (!ok)
            return false;
    }
}

// All fields are read before any is checked, so the reader ends at the next record whichever way
// the checks go.
bool ImportVSD_I::ImportTransform()
{
    Ptr<Transform> transform = Transform::Create();
    I32 const parentID = m_In.ReadI32();
    I32 const objectID = m_In.ReadI32();
    std::string name = ReadString();
    Vector3T<Fixed> const translation = ReadFixedV3();
    Vector3T<Fixed> const rotation = ReadFixedV3();
    Vector3T<Fixed> const scaling = ReadFixedV3();
    Vector3T<Fixed> const orientation = ReadFixedV3();
    I32 const order = m_In.ReadI32();

    // Registering before the parent lookup lets a transform that names its own ID as parent be
    // found and caught below as its own parent.
    SetObjectID(objectID, transform);
    transform->SetName(std::move(name));

    // The format has no ID for the root: -1 is how a top-level transform is written.
    Transform* parent = parentID == TopLevelParentID ? m_Root : GetObjectID<Transform>(parentID, m_Root);
    if (parent == transform)
    {
        LogID("ImportVSD: Object is its own parent, ID#", objectID);
        parent = m_Root;
    }
    else if (GetDepth(parent) >= Import::MaxVSDDepth)
    {
        // A parent at depth 255 still allows the new transform at 256; a parent at 256 or deeper
        // sends it under the root, so no imported transform lies deeper than 256.
        LogID("ImportVSD: Hierarchy too deep, placed under the root: ID#", objectID);
        parent = m_Root;
    }
    transform->SetParent(parent);

    transform->SetTranslation(translation);
    transform->SetRotation(rotation);
    transform->SetScaling(scaling);
    transform->SetOrientation(orientation);
    transform->SetRotationOrder(static_cast<Transform::RotationOrder>(order));
    return true;
}

// Always returns true: short data only yields fewer vertices, indices, joints or weights. Fields
// come in a fixed order: parent, ID, name, material, vertices, indices, then the joint block for
// skins only.
bool ImportVSD_I::ImportGeometry(PolygonGeometry* geometry)
{
    I32 const parentID = m_In.ReadI32();
    I32 const objectID = m_In.ReadI32();
    std::string name = ReadString();
    I32 const materialID = m_In.ReadI32();

    // Every element is read before it is stored: a count alone never sizes an
    // array, and a count beyond the end of the file stops at the end.
    I32 const numVertices = m_In.ReadI32();
    Array<Vector3T<float>> positions;
    Array<Vector3T<float>> normals;
    Array<Vector2T<float>> texCoords;
    for (I32 i = 0; i < numVertices; ++i)
    {
        // Position, normal, texture coordinate.
        float v[8];
        // The loop stops at the first vertex that cannot be read, so the three arrays always grow
        // together.
        if (!m_In.Read(v))
            break;
        positions.push_back(Vector3T<float>(v[0], v[1], v[2]));
        normals.push_back(Vector3T<float>(v[3], v[4], v[5]));
        texCoords.push_back(Vector2T<float>(v[6], v[7]));
    }
    geometry->SetVertexArray(positions);
    geometry->SetNormalArray(normals);
    geometry->SetTexCoordArray(0, texCoords);

    I32 const numIndices = m_In.ReadI32();
    Array<unsigned short> indices;
    for (I32 i = 0; i < numIndices && !m_In.IsFailed(); ++i)
    {
        U32 const index = m_In.ReadU32();
        // A failed read gives 0; checking before storing keeps that 0 out of the index list. With
        // only the low 16 bits kept, 65537 addresses vertex 1.
        if (m_In.IsFailed())
            break;
        // Only the low 16 bits address a vertex.
        indices.push_back(static_cast<unsigned short>(index));
    }
    geometry->SetIndexArray(indices);

    SkinGeometry* skin = geometry->Cast<SkinGeometry>();
    Array<Ptr<Transform>> joints;
    if (skin)
    {
        I32 const numJoints = m_In.ReadI32();
        Array<JointWeight> weights;
        Array<Matrix4T<Fixed>> bindMatrices;
        for (I32 j = 0; j < numJoints && !m_In.IsFailed(); ++j)
        {
            // An unknown or non-transform joint ID still appends a null entry, keeping joints,
            // bind matrices and weights aligned by position.
            I32 const jointID = m_In.ReadI32();
            joints.push_back(GetObjectID<Transform>(jointID, nullptr));
            Matrix4T<Fixed> bind;
            // Sixteen floats fill the matrix's m array in order, each converted to Fixed.
            for (int k = 0; k < 16; ++k)
                bind.m[k] = Fixed(m_In.ReadFloat());
            bindMatrices.push_back(bind);
            JointWeight weight;
            // Vertex indices and weights are separate lists with their own counts; nothing here
            // makes them the same length.
            I32 const numVertexIndices = m_In.ReadI32();
            for (I32 k = 0; k < numVertexIndices && !m_In.IsFailed(); ++k)
            {
                I32 const index = m_In.ReadI32();
                if (m_In.IsFailed())
                    break;
                weight.m_VertexIndices.push_back(index);
            }
            I32 const numWeights = m_In.ReadI32();
            for (I32 k = 0; k < numWeights && !m_In.IsFailed(); ++k)
            {
                Fixed const w(m_In.ReadFloat());
                if (m_In.IsFailed())
                    break;
                weight.m_Weights.push_back(w);
            }
            weights.push_back(weight);
        }
        skin->SetWeightArray(weights);
        skin->SetJointArray(joints);
        skin->SetBindMatrixArray(bindMatrices);
    }

    SetObjectID(objectID, geometry);
    geometry->SetName(std::move(name));

    // An unknown parent ID leaves the geometry with a null parent, not under the root as a
    // transform would be.
    Transform* parent = GetObjectID<Transform>(parentID, nullptr);
    if (parent)
    {
        // A skin held below one of its own joints would own that joint twice
        // over (as a child and as a joint) and never be freed. Its vertices are
        // skinned into world space anyway, so the root is the right place.
        for (Node* n = parent; n && n != m_Root; n = n->GetParent())
        {
            bool isJoint = false;
            // Compares n with every joint; a null joint entry never matches, since n is not null
            // inside the loop.
            for (Ptr<Transform> const& joint : joints)
                isJoint = isJoint || joint.Get() == n;
            if (isJoint)
            {
                LogID("ImportVSD: Skin below its own joint, placed under the root: ID#", objectID);
                parent = m_Root;
                break;
            }
        }
    }
    geometry->SetParent(parent);

    // Each geometry gets its own shader; an unknown material ID leaves it with a null material
    // after logging.
    Ptr<Shader> shader = Shader::Create();
    shader->SetMaterial(GetObjectID<Material>(materialID, nullptr));
    geometry->SetShader(shader);
    return true;
}

// Field order: ID, name, ambient, diffuse, emission and specular RGB (stored with alpha 1), one
// more RGB triple read and discarded, shininess as a raw 16.16 value (0x200000 is 32.0), then a
// discarded integer. Reading the unused fields leaves the reader at the next record.
bool ImportVSD_I::ImportMaterial()
{
    I32 const objectID = m_In.ReadI32();
    Ptr<Material> material = Material::Create();
    SetObjectID(objectID, material);
    material->SetName(ReadString());
    Vector3T<float> const ambient = ReadV3();
    material->SetAmbientColor(Vector4T<float>(ambient, 1.0f));
    Vector3T<float> const diffuse = ReadV3();
    material->SetDiffuseColor(Vector4T<float>(diffuse, 1.0f));
    Vector3T<float> const emission = ReadV3();
    material->SetEmissionColor(Vector4T<float>(emission, 1.0f));
    Vector3T<float> const specular = ReadV3();
    material->SetSpecularColor(Vector4T<float>(specular, 1.0f));
    ReadV3();
    material->SetShininess(Fixed::FromRaw(m_In.ReadI32()));
    m_In.ReadI32();
    return true;
}

// A count of 0 or below creates no container. Each ANIM record with takes creates a new container
// under the root, and later takes are added to that one.
bool ImportVSD_I::ImportAnimation()
{
    I32 const numTakes = m_In.ReadI32();
    if (numTakes <= 0)
        return true;
    Ptr<Container> container = Container::Create();
    m_Animation = container;
    container->SetParent(m_Root);
    for (I32 i = 0; i < numTakes; ++i)
    {
        // A take that does not start with its TAKE tag fails the whole import.
        if (!ImportTake())
            return false;
    }
    return true;
}

// A take is a tag, a name and a count of entries; each entry is an object ID followed, for a
// transform, by three curve triplets. A take with no entries, or whose entries give no tracks,
// adds nothing to the animation.
bool ImportVSD_I::ImportTake()
{
    if (m_In.ReadU32() != TagTAKE)
        return false;
    std::string name = ReadString();
    I32 const numEntries = m_In.ReadI32();
    if (numEntries <= 0)
        return true;
    Ptr<TrackLibrary> library = TrackLibrary::Create();
    library->SetName(std::move(name));
    for (I32 i = 0; i < numEntries && !m_In.IsFailed(); ++i)
    {
        I32 const objectID = m_In.ReadI32();
        // An entry whose ID does not name a transform adds no track.
        Node* node = GetObjectID<Node>(objectID, nullptr);
        Transform* transform = node ? node->Cast<Transform>() : nullptr;
        if (!transform)
            continue;
        Ptr<AttributeSpline> attributes[3];
        bool any = false;
        for (Ptr<AttributeSpline>& attribute : attributes)
        {
            // A null triplet (unknown kind or an empty spline) is left out of the track; the track
            // is created only if at least one triplet is present.
            attribute = ReadCurveTriplet();
            any = any || attribute;
        }
        if (!any)
            continue;
        Ptr<Track> track = Track::Create();
        track->SetObject(transform);
        for (Ptr<AttributeSpline> const& attribute : attributes)
        {
            if (attribute)
                track->AddAttribute(attribute);
        }
        library->AddTrack(track);
    }
    // A library with no tracks is released with its Ptr here.
    if (library->GetNumTracks() > 0)
        m_Animation->AddObject(library);
    return true;
}

// A triplet is a kind tag (TRNS, ROTN or SCAL) and three splines, one per axis, each a key count
// and keys of value, in tangent, out tangent and time as floats. Any other tag returns null after
// consuming only the tag. If any of the three splines has no keys, all three are still read but
// the result is null.
AttributeSpline* ImportVSD_I::ReadCurveTriplet()
{
    U32 const kind = m_In.ReadU32();
    if (kind != TagTRNS && kind != TagROTN && kind != TagSCAL)
        return nullptr;
    Ptr<HermiteSplineT<Fixed>> splines[3];
    for (Ptr<HermiteSplineT<Fixed>>& spline : splines)
    {
        I32 const numKeys = m_In.ReadI32();
        Array<HermiteSplineKeyT<Fixed>> keys;
        for (I32 k = 0; k < numKeys && !m_In.IsFailed(); ++k)
        {
            HermiteSplineKeyT<Fixed> key;
            key.m_Value = Fixed(m_In.ReadFloat());
            key.m_TangentIn = Fixed(m_In.ReadFloat());
            key.m_TangentOut = Fixed(m_In.ReadFloat());
            key.m_Time = Fixed(m_In.ReadFloat());
            // A key cut short by the end of the file is not stored.
            if (m_In.IsFailed())
                break;
            keys.push_back(key);
        }
        if (!keys.empty())
        {
            spline = HermiteSplineT<Fixed>::Create();
            spline->SetKeys(keys);
        }
    }
    if (!splines[0] || !splines[1] || !splines[2])
        return nullptr;
    AttributeSpline* attribute;
    // The kind picks the attribute class; the splines become channels 0, 1 and 2 in file order.
    if (kind == TagTRNS)
        attribute = AttributeSplineTranslation::Create();
    else if (kind == TagROTN)
        attribute = AttributeSplineRotation::Create();
    else
        attribute = AttributeSplineScaling::Create();
    for (int i = 0; i < 3; ++i)
        attribute->SetSpline(i, splines[i]);
    return attribute;
}

namespace Import
{
// The file must start with the VSD0 tag. The root takes its name from ExtractFilenameExt of the
// path. On a failed import the importer's destructor destroys the partly built scene before null
// is returned.
Transform* ImportVSD(std::string path)
{
    ByteReader in;
    if (!in.Open(path) || in.ReadU32() != TagVSD0)
    {
        Error().p("ImportVSD: Init failed.").pLF();
        return nullptr;
    }
    ImportVSD_I importer(in, ExtractFilenameExt(path));
    if (!importer.DoImport())
    {
        Error().p("ImportVSD: Import failed.").pLF();
        return nullptr;
    }
    return importer.TakeRoot();
}
} // namespace Import
} // namespace Velmora
