/*
 * Tests how Transform builds its local matrix. It covers each rotation order, the component mask
 * that follows the values, the dirty mask that setters raise and a rebuild clears, and the fast
 * paths against the full product. The general case is scaling, then rotation, then orientation,
 * then translation, with row vectors, so the leftmost factor in a product acts first.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "Velmora/Scene/Transform.h"

using namespace Velmora;
using SceneTest::F;
using SceneTest::MatrixEq;

namespace
{
typedef Vector3T<Fixed> V3;

// Rot builds a turn about one axis: 0 is x, 1 is y, and any other value is z.
Matrix4T<Fixed> Rot(int axis, Fixed degrees)
{
    Matrix4T<Fixed> m;
    if (axis == 0)
        m.MakeRotationX(degrees);
    else if (axis == 1)
        m.MakeRotationY(degrees);
    else
        m.MakeRotationZ(degrees);
    return m;
}

// Local reads the matrix through GetLocalMatrix, which rebuilds it and clears the dirty mask.
Matrix4T<Fixed> Local(Transform& t)
{
    Matrix4T<Fixed> m;
    t.GetLocalMatrix(m);
    return m;
}
} // namespace

TEST(Transform, RotationOrdersMultiplyTheAxisRotationsInTheirListedOrder)
{
    V3 const angles(F(30), F(45), F(60));
    struct Case
    {
        int order;
        int first, second, third; // 0 x, 1 y, 2 z
    };
    Case const cases[] = {
        {Transform::XYZ, 0, 1, 2},
        {Transform::XZY, 0, 2, 1},
        {Transform::YZX, 1, 2, 0},
        {Transform::YXZ, 1, 0, 2},
        {Transform::ZXY, 2, 0, 1},
        {Transform::ZYX, 2, 1, 0},
        {17, 0, 1, 2}, // any other value behaves as XYZ
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.order);
        Ptr<Transform> t = Transform::Create();
        t->SetRotation(angles);
        t->SetRotationOrder(static_cast<Transform::RotationOrder>(c.order));
        Matrix4T<Fixed> const a[3] = {Rot(0, angles.x), Rot(1, angles.y), Rot(2, angles.z)};
        // The axis matrices are multiplied in the listed order, so the first listed axis acts
        // first on row vectors.
        Matrix4T<Fixed> expected = a[c.first] * a[c.second] * a[c.third];
        EXPECT_TRUE(MatrixEq(Local(*t), expected));
    }
}

TEST(Transform, RotationOrdersReallyDiffer)
{
    // Row vectors: with XYZ the x turn acts first. (0, 1, 0) turned 90° about
    // x is (0, 0, 1), then 90° about y is (1, 0, 0); with YXZ the y turn acts
    // first and leaves it alone, so the x turn gives (0, 0, 1).
    Ptr<Transform> t = Transform::Create();
    t->SetRotation(V3(F(90), F(90), F(0)));
    EXPECT_EQ(Matrix4T<Fixed>::Rotate(V3(F(0), F(1), F(0)), Local(*t)), V3(F(1), F(0), F(0)));
    t->SetRotationOrder(Transform::YXZ);
    EXPECT_EQ(Matrix4T<Fixed>::Rotate(V3(F(0), F(1), F(0)), Local(*t)), V3(F(0), F(0), F(1)));
}

TEST(Transform, ComponentMaskFollowsTheValues)
{
    Ptr<Transform> t = Transform::Create();
    // A new Transform has no component bits set. Each non-default value sets its own bit, and all
    // four together give 0xF.
    EXPECT_EQ(t->GetComponentMask(), 0);
    t->SetTranslation(V3(F(1), F(0), F(0)));
    t->SetRotation(V3(F(0), F(0), F(5)));
    t->SetScaling(V3(F(2), F(1), F(1)));
    t->SetOrientation(V3(F(0), F(3), F(0)));
    EXPECT_EQ(t->GetComponentMask(), 0xF);
    t->SetRotation(V3::Zero);
    t->SetScaling(V3::One);
    t->SetOrientation(V3::Zero);
    // Setting values back to their defaults clears their bits, so the mask follows the values, not
    // the calls.
    EXPECT_EQ(t->GetComponentMask(), Transform::HasTranslation);
    // With scaling back at (1, 1, 1) the translation fast path applies.
    Matrix4T<Fixed> expected;
    expected.MakeTranslation(V3(F(1), F(0), F(0)));
    EXPECT_TRUE(MatrixEq(Local(*t), expected));
}

TEST(Transform, DirtyBitsAreSetBySettersAndClearedByTheRebuild)
{
    Ptr<Transform> t = Transform::Create();
    // A new Transform starts with all 16 dirty bits set; the first rebuild clears them.
    EXPECT_EQ(t->GetDirtyMask(), 0xFFFF);
    Local(*t);
    EXPECT_EQ(t->GetDirtyMask(), 0);

    struct Case
    {
        const char* name;
        void (*set)(Transform&);
        U16 bit;
    };
    // Translation uses 0x1, rotation and rotation order share 0x2, scaling uses 0x4 and
    // orientation 0x8.
    Case const cases[] = {
        {"translation", [](Transform& x) { x.SetTranslation(V3(F(1), F(2), F(3))); }, 0x1},
        {"rotation", [](Transform& x) { x.SetRotation(V3(F(10), F(0), F(0))); }, 0x2},
        {"order", [](Transform& x) { x.SetRotationOrder(Transform::ZYX); }, 0x2},
        {"scaling", [](Transform& x) { x.SetScaling(V3(F(2), F(2), F(2))); }, 0x4},
        {"orientation", [](Transform& x) { x.SetOrientation(V3(F(0), F(0), F(9))); }, 0x8},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.set(*t);
        // Only this setter's bit is set, because the previous rebuild cleared the rest.
        EXPECT_EQ(t->GetDirtyMask(), c.bit);
        Local(*t);
        EXPECT_EQ(t->GetDirtyMask(), 0);
    }
}

TEST(Transform, FastPathsMatchTheFullProduct)
{
    struct Case
    {
        const char* name;
        bool translation, rotation, scaling;
    };
    // Orientation stays unset in every case, so the expected matrix is scaling × rotation ×
    // translation, with the identity for each part that is not set.
    Case const cases[] = {
        {"translation", true, false, false},
        {"rotation", false, true, false},
        {"translation and rotation", true, true, false},
        {"scaling", false, false, true},
    };
    V3 const tr(F(1.5f), F(-2), F(3));
    V3 const rot(F(20), F(-35), F(50));
    V3 const sc(F(2), F(0.5f), F(3));
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ptr<Transform> t = Transform::Create();
        Matrix4T<Fixed> s = Matrix4T<Fixed>::Identity, r = Matrix4T<Fixed>::Identity,
                        m = Matrix4T<Fixed>::Identity;
        if (c.translation)
        {
            t->SetTranslation(tr);
            m.MakeTranslation(tr);
        }
        if (c.rotation)
        {
            t->SetRotation(rot);
            // The static MakeRotation builds the rotation matrix for the given order.
            Transform::MakeRotation(r, rot, Transform::XYZ);
        }
        if (c.scaling)
        {
            t->SetScaling(sc);
            s.MakeScaling(sc);
        }
        // The fast paths must equal the full product.
        EXPECT_TRUE(MatrixEq(Local(*t), s * r * m));
    }
}

TEST(Transform, GeneralCaseScalesThenRotatesThenOrientsThenTranslates)
{
    Ptr<Transform> t = Transform::Create();
    t->SetScaling(V3(F(2), F(2), F(2)));
    t->SetRotation(V3(F(0), F(0), F(90)));
    t->SetOrientation(V3(F(90), F(0), F(0)));
    t->SetTranslation(V3(F(1), F(2), F(3)));
    // (1, 0, 0) → scaled (2, 0, 0) → about z (0, 2, 0) → about x (0, 0, 2) → moved (1, 2, 5).
    EXPECT_EQ(Matrix4T<Fixed>::Transform(V3(F(1), F(0), F(0)), Local(*t)), V3(F(1), F(2), F(5)));
}

TEST(Transform, IdentityWithNothingSet)
{
    Ptr<Transform> t = Transform::Create();
    // A rebuild after a non-zero translation has been reset must give the identity again, with no
    // trace of the earlier matrix.
    t->SetTranslation(V3(F(4), F(4), F(4)));
    Local(*t);
    t->SetTranslation(V3::Zero);
    EXPECT_TRUE(MatrixEq(Local(*t), Matrix4T<Fixed>::Identity));
}
