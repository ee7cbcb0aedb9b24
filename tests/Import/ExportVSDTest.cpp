/*
 * Tests that ExportVSD writes a scene which ImportVSD reads back as an equal scene, that the bytes
 * for a small scene match a hand-built file exactly, that nodes and textures the format cannot
 * hold are dropped with a warning, and that bad input is reported. The fixture's RoundTrip exports
 * to a file in a temporary directory, imports it again and keeps the log of both calls for the
 * test to inspect. BuildScene assembles the source scene from the AddTransform, AddGeometry,
 * Spline and Attribute helpers. The ExpectSame helpers then walk the original and the read-back
 * scene side by side, one member at a time.
 */
#include "Velmora/Import/ExportVSD.h"

#include <gtest/gtest.h>

#include "Velmora/Import/ImportVSD.h"
#include "Velmora/Scene/Animation/Track.h"
#include "Velmora/Scene/Animation/TrackLibrary.h"
#include "Velmora/Scene/Camera.h"
#include "Velmora/Scene/Material.h"
#include "Velmora/Scene/SearchTree.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/SkinGeometry.h"
#include "Velmora/Scene/Texture2D.h"
#include "tests/Import/ModelBytes.h"
#include "tests/Import/TestFiles.h"
#include "tests/Support/TestSupport.h"

using namespace Velmora;
using TestFiles::ByteWriter;

namespace
{
class ExportVSDTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Dir.IsValid()); }

    // Each call overwrites trip.vsd and m_Log, so a second RoundTrip replaces the log of the
    // first. The test below expects the read root to be named "trip".
    Ptr<Transform> RoundTrip(Transform* scene)
    {
        std::string const path = m_Dir.File("trip.vsd");
        // The capture is created before the export, so warnings from ExportVSD and errors from
        // ImportVSD both land in m_Log.
        TestSupport::LogCapture log;
        EXPECT_TRUE(Export::ExportVSD(scene, path));
        Ptr<Transform> root = Import::ImportVSD(path);
        m_Log = log.Text();
        return root;
    }

    TestSupport::TempDir m_Dir;
    std::string m_Log;
};

template<class T>
T* Find(Node* root, std::string const& name)
{
    // Gives nullptr both when no object has the name and when the found object is of another
    // class.
    Object* o = SearchTree(root, name);
    return o ? o->Cast<T>() : nullptr;
}

Transform* AddTransform(Group* parent, char const* name, Vector3T<Fixed> t = {}, Vector3T<Fixed> r = {},
                        Vector3T<Fixed> s = Vector3T<Fixed>::One, Vector3T<Fixed> o = {},
                        Transform::RotationOrder order = Transform::XYZ)
{
    // Defaults give zero translation, rotation and orientation, unit scaling and XYZ order, so a
    // bare call makes a neutral transform.
    Transform* transform = Transform::Create();
    transform->SetName(name);
    transform->SetTranslation(t);
    transform->SetRotation(r);
    transform->SetScaling(s);
    transform->SetOrientation(o);
    transform->SetRotationOrder(order);
    transform->SetParent(parent);
    return transform;
}

template<class G>
G* AddGeometry(Group* parent, char const* name, Material* material, float offset)
{
    // The offset moves three of the coordinates, so each geometry built here has different
    // positions and a mismatch between two of them is caught.
    G* g = G::Create();
    g->SetName(name);
    g->SetVertexArray({{offset, 0, 0}, {1, offset, 0}, {0, 1, offset}, {1, 1, 1}});
    g->SetNormalArray({{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}});
    g->SetTexCoordArray(0, {{0, 0}, {1, 0}, {0, 1}, {0.5f, 0.25f}});
    // Two triangles sharing the edge between vertices 1 and 2.
    g->SetIndexArray({0, 1, 2, 2, 1, 3});
    // A null material still gets a shader, only one without a material ("Plain" relies on this).
    Ptr<Shader> shader = Shader::Create();
    shader->SetMaterial(material);
    g->SetShader(shader);
    g->SetParent(parent);
    return g;
}

HermiteSplineT<Fixed>* Spline(std::initializer_list<HermiteSplineKeyT<Fixed>> keys)
{
    HermiteSplineT<Fixed>* s = HermiteSplineT<Fixed>::Create();
    s->SetKeys(Array<HermiteSplineKeyT<Fixed>>(keys));
    return s;
}

template<class A>
A* Attribute(Fixed scale)
{
    // Each of the three components gets two keys whose first fields are c*scale and (c+1)*scale.
    // For example, component 2 with scale 90 gives 180 and 270, so every component and every
    // attribute carries distinct values.
    A* a = A::Create();
    for (int c = 0; c < 3; ++c)
        a->SetSpline(c, Spline({{Fixed(c) * scale, Fixed(0.5f), Fixed(-0.25f), Fixed(0)},
                                {Fixed(c + 1) * scale, Fixed(0), Fixed(1), Fixed(1.5f)}}));
    return a;
}

// The scene every round trip starts from.
Ptr<Transform> BuildScene()
{
    // Ship's children are Wing, Body and Bone, with the takes container added last. Wing carries
    // Hull, and Body carries Plain, which has no material, and Skin. Paint is shared by Hull and
    // Skin.
    Ptr<Transform> ship = Transform::Create();
    ship->SetName("Ship");
    ship->SetTranslation({Fixed(1.5f), Fixed(-2.25f), Fixed(0.1f)});
    ship->SetRotationOrder(Transform::YXZ);
    Transform* wing =
        AddTransform(ship, "Wing", {Fixed(3), Fixed(0), Fixed(0)}, {Fixed(0), Fixed(45), Fixed(0)},
                     {Fixed(2), Fixed(1), Fixed(0.5f)}, {Fixed(10), Fixed(20), Fixed(30)}, Transform::ZYX);
    Transform* body = AddTransform(ship, "Body");
    Transform* bone = AddTransform(ship, "Bone", {Fixed(0), Fixed(1), Fixed(0)});

    Ptr<Material> paint = Material::Create();
    paint->SetName("Paint");
    paint->SetAmbientColor({0.1f, 0.2f, 0.3f, 1});
    paint->SetDiffuseColor({0.4f, 0.5f, 0.6f, 1});
    paint->SetSpecularColor({0.7f, 0.8f, 0.9f, 1});
    paint->SetEmissionColor({0.25f, 0, 1, 1});
    paint->SetShininess(Fixed(40.5f));
    AddGeometry<PolygonGeometry>(wing, "Hull", paint, 0.25f);
    AddGeometry<PolygonGeometry>(body, "Plain", nullptr, 0.5f);
    SkinGeometry* skin = AddGeometry<SkinGeometry>(body, "Skin", paint, 0.75f);
    // The joints are Wing and Bone, which are nodes elsewhere in this same tree, so the export has
    // to refer to them rather than copy them.
    skin->SetJointArray({Ptr<Transform>(wing), Ptr<Transform>(bone)});
    // Two weight entries, one for each of the two joints. Vertex 1 is split 0.25 to Wing and 0.75
    // to Bone.
    JointWeight w0, w1;
    w0.m_VertexIndices = {0, 1};
    w0.m_Weights = {Fixed(1), Fixed(0.25f)};
    w1.m_VertexIndices = {1, 2, 3};
    w1.m_Weights = {Fixed(0.75f), Fixed(1), Fixed(1)};
    skin->SetWeightArray({w0, w1});
    Matrix4T<Fixed> bind = Matrix4T<Fixed>::Identity;
    // Two entries leave the identity, so a round trip that reset bind matrices to identity would
    // fail.
    bind[12] = Fixed(-3);
    bind[5] = Fixed(0.5f);
    skin->SetBindMatrixArray({bind, Matrix4T<Fixed>::Identity});

    Ptr<Container> takes = Container::Create();
    // The container must be Ship's last child, because the test reads the written takes from
    // GetChild(GetNumChildren() - 1).
    takes->SetParent(ship);
    Ptr<TrackLibrary> fly = TrackLibrary::Create();
    fly->SetName("Fly");
    Ptr<Track> wingTrack = Track::Create();
    wingTrack->SetObject(wing);
    wingTrack->AddAttribute(Attribute<AttributeSplineTranslation>(Fixed(1)));
    wingTrack->AddAttribute(Attribute<AttributeSplineRotation>(Fixed(90)));
    fly->AddTrack(wingTrack);
    Ptr<Track> boneTrack = Track::Create();
    boneTrack->SetObject(bone);
    boneTrack->AddAttribute(Attribute<AttributeSplineScaling>(Fixed(0.5f)));
    fly->AddTrack(boneTrack);
    takes->AddObject(fly);
    Ptr<TrackLibrary> idle = TrackLibrary::Create();
    idle->SetName("Idle");
    // (A track on the top transform itself would make it own itself through its takes.)
    Ptr<Track> bodyTrack = Track::Create();
    bodyTrack->SetObject(body);
    bodyTrack->AddAttribute(Attribute<AttributeSplineTranslation>(Fixed(2)));
    idle->AddTrack(bodyTrack);
    takes->AddObject(idle);
    return ship;
}

void ExpectSameTransform(Transform* a, Transform* b)
{
    // Fixed values are compared exactly, so any rounding in the written file shows up as a failure
    // that names the transform.
    EXPECT_EQ(a->GetTranslation(), b->GetTranslation()) << a->GetName();
    EXPECT_EQ(a->GetRotation(), b->GetRotation()) << a->GetName();
    EXPECT_EQ(a->GetScaling(), b->GetScaling()) << a->GetName();
    EXPECT_EQ(a->GetOrientation(), b->GetOrientation()) << a->GetName();
    EXPECT_EQ(a->GetRotationOrder(), b->GetRotationOrder()) << a->GetName();
}

void ExpectSameMaterial(Material* a, Material* b)
{
    // Both must be null or both non-null. Only then are the fields compared.
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a)
        return;
    EXPECT_EQ(a->GetName(), b->GetName());
    EXPECT_EQ(a->GetAmbientColor(), b->GetAmbientColor());
    EXPECT_EQ(a->GetDiffuseColor(), b->GetDiffuseColor());
    EXPECT_EQ(a->GetSpecularColor(), b->GetSpecularColor());
    EXPECT_EQ(a->GetEmissionColor(), b->GetEmissionColor());
    EXPECT_EQ(a->GetShininess(), b->GetShininess());
}

void ExpectSameGeometry(PolygonGeometry* a, PolygonGeometry* b)
{
    Array<Vector3T<float>> pa, pb, na, nb;
    Array<Vector2T<float>> ta, tb;
    Array<unsigned short> ia, ib;
    a->GetVertexArray(pa);
    b->GetVertexArray(pb);
    a->GetNormalArray(na);
    b->GetNormalArray(nb);
    a->GetTexCoordArray(0, ta);
    b->GetTexCoordArray(0, tb);
    a->GetIndexArray(ia);
    b->GetIndexArray(ib);
    EXPECT_EQ(pa, pb);
    EXPECT_EQ(na, nb);
    EXPECT_EQ(ta, tb);
    EXPECT_EQ(ia, ib);
    ASSERT_TRUE(b->GetShader());
    ExpectSameMaterial(a->GetShader()->GetMaterial(), b->GetShader()->GetMaterial());
    // Skin data is compared only when both sides are skins. The ASSERT fails if only one side is a
    // skin.
    SkinGeometry* sa = a->Cast<SkinGeometry>();
    SkinGeometry* sb = b->Cast<SkinGeometry>();
    ASSERT_EQ(sa == nullptr, sb == nullptr);
    if (!sa)
        return;
    Array<Ptr<Transform>> ja, jb;
    Array<JointWeight> wa, wb;
    Array<Matrix4T<Fixed>> ma, mb;
    sa->GetJointArray(ja);
    sb->GetJointArray(jb);
    sa->GetWeigtArray(wa);
    sb->GetWeigtArray(wb);
    sa->GetBindMatrixArray(ma);
    sb->GetBindMatrixArray(mb);
    ASSERT_EQ(ja.size(), jb.size());
    for (std::size_t j = 0; j < ja.size(); ++j)
        EXPECT_EQ(ja[j]->GetName(), jb[j]->GetName());
    ASSERT_EQ(wa.size(), wb.size());
    for (std::size_t j = 0; j < wa.size(); ++j)
    {
        EXPECT_EQ(wa[j].m_VertexIndices, wb[j].m_VertexIndices);
        EXPECT_EQ(wa[j].m_Weights, wb[j].m_Weights);
    }
    EXPECT_EQ(ma, mb);
}

// Same names, classes, values and child order; containers compared apart.
void ExpectSameTree(Node* a, Node* b)
{
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetName(), b->GetName());
    if (Transform* ta = a->Cast<Transform>())
    {
        Transform* tb = b->Cast<Transform>();
        ASSERT_TRUE(tb) << a->GetName();
        ExpectSameTransform(ta, tb);
        Array<Node*> ca, cb;
        // Containers are skipped only on the source side. Every read-back child counts, so the
        // importer must not put the takes under the transform.
        for (Ptr<Node> const& c : ta->GetChildren())
            if (!c->Is(Container::ID))
                ca.push_back(c);
        for (Ptr<Node> const& c : tb->GetChildren())
            cb.push_back(c);
        ASSERT_EQ(ca.size(), cb.size()) << a->GetName();
        for (std::size_t i = 0; i < ca.size(); ++i)
            ExpectSameTree(ca[i], cb[i]);
    }
    else if (PolygonGeometry* ga = a->Cast<PolygonGeometry>())
    {
        PolygonGeometry* gb = b->Cast<PolygonGeometry>();
        ASSERT_TRUE(gb) << a->GetName();
        ExpectSameGeometry(ga, gb);
    }
}

char const* KindOf(AnimatedAttribute* a)
{
    // A tag string lets EXPECT_STREQ print which kind differs. Any other attribute class gives
    // "?".
    if (dynamic_cast<AttributeSplineTranslation*>(a))
        return "TRNS";
    if (dynamic_cast<AttributeSplineRotation*>(a))
        return "ROTN";
    if (dynamic_cast<AttributeSplineScaling*>(a))
        return "SCAL";
    return "?";
}

void ExpectSameTakes(Container* a, Container* b)
{
    ASSERT_EQ(a->GetNumObjects(), b->GetNumObjects());
    for (int i = 0; i < a->GetNumObjects(); ++i)
    {
        TrackLibrary* la = a->GetObject(i)->Cast<TrackLibrary>();
        TrackLibrary* lb = b->GetObject(i)->Cast<TrackLibrary>();
        ASSERT_TRUE(la && lb);
        EXPECT_EQ(la->GetName(), lb->GetName());
        ASSERT_EQ(la->GetNumTracks(), lb->GetNumTracks());
        for (int t = 0; t < la->GetNumTracks(); ++t)
        {
            Track* ta = la->GetTrack(t);
            Track* tb = lb->GetTrack(t);
            EXPECT_EQ(ta->GetObject()->GetName(), tb->GetObject()->GetName());
            EXPECT_EQ(ta->GetDuration(), tb->GetDuration());
            ASSERT_EQ(ta->GetNumAttributes(), tb->GetNumAttributes());
            for (int k = 0; k < ta->GetNumAttributes(); ++k)
            {
                EXPECT_STREQ(KindOf(ta->GetAttribute(k)), KindOf(tb->GetAttribute(k)));
                // The static_cast presumes every attribute is an AttributeSpline. That holds for
                // the three kinds BuildScene adds.
                auto* sa = static_cast<AttributeSpline*>(ta->GetAttribute(k));
                auto* sb = static_cast<AttributeSpline*>(tb->GetAttribute(k));
                for (int c = 0; c < 3; ++c)
                {
                    auto const& ka = sa->GetSpline(c)->GetKeys();
                    auto const& kb = sb->GetSpline(c)->GetKeys();
                    ASSERT_EQ(ka.size(), kb.size());
                    for (std::size_t n = 0; n < ka.size(); ++n)
                    {
                        EXPECT_EQ(ka[n].m_Value, kb[n].m_Value);
                        EXPECT_EQ(ka[n].m_TangentIn, kb[n].m_TangentIn);
                        EXPECT_EQ(ka[n].m_TangentOut, kb[n].m_TangentOut);
                        EXPECT_EQ(ka[n].m_Time, kb[n].m_Time);
                    }
                }
            }
        }
    }
}

TEST_F(ExportVSDTest, RoundTripGivesAnEqualScene)
{
    Ptr<Transform> scene = BuildScene();
    Ptr<Transform> root = RoundTrip(scene);
    ASSERT_TRUE(root);
    // The read root is named after the file's stem "trip", not after the exported transform.
    EXPECT_EQ(root->GetName(), "trip");
    // The written transform hangs under the file's root; the takes beside it.
    ASSERT_EQ(root->GetNumChildren(), 2);
    ExpectSameTree(scene, root->GetChild(0));
    // The written takes are Ship's last child, and the read takes are the second child of the file
    // root.
    Container* written = scene->GetChild(scene->GetNumChildren() - 1)->Cast<Container>();
    Container* read = root->GetChild(1)->Cast<Container>();
    ASSERT_TRUE(written && read);
    ExpectSameTakes(written, read);
    // One material shared by two geometries stays one material.
    EXPECT_EQ(Find<PolygonGeometry>(root, "Hull")->GetShader()->GetMaterial(),
              Find<PolygonGeometry>(root, "Skin")->GetShader()->GetMaterial());
    // The joints are the imported transforms themselves.
    Array<Ptr<Transform>> joints;
    Find<SkinGeometry>(root, "Skin")->GetJointArray(joints);
    EXPECT_EQ(joints[0].Get(), Find<Transform>(root, "Wing"));
    // Only the file's top and the material-less geometry refer to nothing.
    EXPECT_NE(m_Log.find("[E] ImportVSD: Undefined Object for ID#-1\n"), std::string::npos);
    // No mismatch or duplicate messages may appear in the log of the export and import.
    EXPECT_EQ(m_Log.find("Mismatch"), std::string::npos);
    EXPECT_EQ(m_Log.find("Duplicate"), std::string::npos);

    // A second trip changes nothing further below the file root.
    Ptr<Transform> again = RoundTrip(root->GetChild(0)->Cast<Transform>());
    ASSERT_TRUE(again);
    ExpectSameTree(scene, again->GetChild(0));
}

TEST_F(ExportVSDTest, WritesTheRecordsByteForByte)
{
    Ptr<Transform> scene = Transform::Create();
    scene->SetName("Top");
    scene->SetTranslation({Fixed(1), Fixed(2), Fixed(3)});
    scene->SetRotationOrder(Transform::YZX);
    Ptr<Material> m = Material::Create();
    m->SetName("M");
    m->SetShininess(Fixed(12));
    Ptr<PolygonGeometry> g = PolygonGeometry::Create();
    g->SetName("G");
    g->SetVertexArray({{1, 2, 3}});
    g->SetIndexArray({0, 0, 0});
    Ptr<Shader> shader = Shader::Create();
    shader->SetMaterial(m);
    g->SetShader(shader);
    g->SetParent(scene);

    std::string const path = m_Dir.File("bytes.vsd");
    ASSERT_TRUE(Export::ExportVSD(scene, path));

    ByteWriter expected;
    expected.Tag("VSD0");
    // The expected file is built record by record: the tag, then the transform with the name,
    // translation, rotation, scaling, orientation and rotation order set above.
    TestFiles::PutVSDTransform(expected, -1, 0, "Top", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, 2);
    // Colours without alpha (ambient, diffuse, emission, specular), the unused triple and int as 0.
    expected.Tag("MATL").I32(1).String("M");
    // Shininess 12 is written as 16.16 fixed point, 12 << 16 = 786432.
    expected.F32s({0.2f, 0.2f, 0.2f, 0.8f, 0.8f, 0.8f, 0, 0, 0, 0, 0, 0, 0, 0, 0}).I32(12 << 16).I32(0);
    // A missing normal and texture coordinate are written as zeros.
    TestFiles::PutVSDGeometry(expected, "POLY", 0, 2, "G", 1, {{{1, 2, 3}, {0, 0, 0}, {0, 0}}}, {0, 0, 0});
    // The whole file is compared, so any extra, missing or reordered byte fails.
    EXPECT_EQ(TestSupport::ReadBytes(path), expected.Bytes());
}

TEST_F(ExportVSDTest, WhatTheFormatCannotHoldIsLeftOutWithAWarning)
{
    Ptr<Transform> scene = Transform::Create();
    Ptr<Camera> camera = Camera::Create();
    camera->SetName("Eye");
    camera->SetParent(scene);
    Ptr<PolygonGeometry> g = PolygonGeometry::Create();
    g->SetName("Textured");
    Ptr<Shader> shader = Shader::Create();
    // A texture on the shader is enough to trigger the texture warning, even with no image in it.
    shader->SetTexture(0, Texture2D::Create());
    g->SetShader(shader);
    g->SetParent(scene);
    Ptr<Transform> root = RoundTrip(scene);
    ASSERT_TRUE(root);
    EXPECT_NE(m_Log.find("[W] ExportVSD: node \"Eye\" has no place in a scene file; left out.\n"),
              std::string::npos);
    EXPECT_NE(m_Log.find("[W] ExportVSD: textures of \"Textured\" are not written.\n"), std::string::npos);
    // Dropping the textures keeps the geometry itself, while the camera is gone entirely.
    EXPECT_TRUE(Find<PolygonGeometry>(root, "Textured"));
    EXPECT_EQ(SearchTree(root, "Eye"), nullptr);
}

TEST_F(ExportVSDTest, FailuresAreReported)
{
    TestSupport::LogCapture log;
    // A null scene fails before any file is opened.
    EXPECT_FALSE(Export::ExportVSD(nullptr, m_Dir.File("none.vsd")));
    Ptr<Transform> scene = Transform::Create();
    // The folder does not exist, so opening the file fails.
    EXPECT_FALSE(Export::ExportVSD(scene, m_Dir.File("no/such/folder.vsd")));
    EXPECT_NE(log.Text().find("[E] ExportVSD: no scene to write.\n"), std::string::npos);
    EXPECT_NE(log.Text().find("[E] ExportVSD: cannot open " + m_Dir.File("no/such/folder.vsd")),
              std::string::npos);
}
} // namespace
