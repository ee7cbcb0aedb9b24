/*
 * Checks how LookTransform builds its local matrix. It starts from a look-at from the translation
 * toward the target with the up vector. A rotation, if set, is pre-multiplied, and the offset is
 * added to the translation column. Once scaling is set, the general product scale times look-at
 * times offset is used instead. It also checks that an eye on the target keeps the previous matrix
 * and that each setter raises its own dirty bit. MatrixEq compares exactly, so each expected
 * matrix is built through the same Fixed operations.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "Velmora/Scene/LookTransform.h"

using namespace Velmora;
using SceneTest::F;
using SceneTest::MatrixEq;

namespace
{
typedef Vector3T<Fixed> V3;

// Returns a copy of the local matrix. GetLocalMatrix rebuilds what is dirty and leaves the dirty
// mask clear, which the dirty-bit test relies on between setters.
Matrix4T<Fixed> Local(Transform& t)
{
    Matrix4T<Fixed> m;
    t.GetLocalMatrix(m);
    return m;
}

// Reference look-at built with the world up, the same up a fresh LookTransform reports.
Matrix4T<Fixed> LookAt(V3 const& eye, V3 const& target)
{
    Matrix4T<Fixed> m;
    m.MakeLookAt(eye, target, V3::Up);
    return m;
}
} // namespace

TEST(LookTransform, LooksFromTheTranslationAtTheTarget)
{
    Ptr<LookTransform> t = LookTransform::Create();
    EXPECT_EQ(t->GetComponentMask(), Transform::HasLookAt);
    EXPECT_EQ(t->GetUp(), V3::Up);
    V3 const eye(F(0), F(5), F(10));
    t->SetTranslation(eye);
    t->SetLookAt(V3(F(0), F(5), F(9)));
    Matrix4T<Fixed> const m = Local(*t);
    EXPECT_TRUE(MatrixEq(m, LookAt(eye, V3(F(0), F(5), F(9)))));
    // The camera's -z axis points at the target: local -z maps to world -z.
    EXPECT_EQ(Matrix4T<Fixed>::Rotate(V3(F(0), F(0), F(-1)), m), V3(F(0), F(0), F(-1)));
    EXPECT_EQ(m.GetM3Vector3(), eye);
}

TEST(LookTransform, OffsetIsAddedAfterTheLookAt)
{
    Ptr<LookTransform> t = LookTransform::Create();
    V3 const eye(F(3), F(1), F(7));
    V3 const target(F(-2), F(0), F(1));
    V3 const offset(F(0.5f), F(-1), F(2));
    t->SetTranslation(eye);
    t->SetLookAt(target);
    t->SetOffset(offset);
    EXPECT_EQ(t->GetComponentMask(), Transform::HasLookAt | Transform::HasOffset | Transform::HasTranslation);
    Matrix4T<Fixed> expected = LookAt(eye, target);
    // Without rotation or scaling, the offset only shifts the eye position stored in the
    // translation column.
    expected.AccessM3Vector3() = eye + offset;
    EXPECT_TRUE(MatrixEq(Local(*t), expected));

    // With a rotation the look-at is pre-multiplied by it.
    V3 const rot(F(0), F(0), F(30));
    t->SetRotation(rot);
    Matrix4T<Fixed> r;
    Transform::MakeRotation(r, rot, Transform::XYZ);
    expected = LookAt(eye, target);
    expected.PreMul(r);
    Vector3T<Fixed>& tr = expected.AccessM3Vector3();
    tr = tr + offset;
    EXPECT_TRUE(MatrixEq(Local(*t), expected));
}

TEST(LookTransform, ScalingTakesTheGeneralProduct)
{
    Ptr<LookTransform> t = LookTransform::Create();
    V3 const eye(F(0), F(0), F(4));
    t->SetTranslation(eye);
    t->SetScaling(V3(F(2), F(2), F(2)));
    t->SetOffset(V3(F(1), F(0), F(0)));
    Matrix4T<Fixed> s, o;
    s.MakeScaling(V3(F(2), F(2), F(2)));
    o.MakeTranslation(V3(F(1), F(0), F(0)));
    // With a scaling set, the expected matrix is the full product s * lookAt * o rather than a
    // patched translation column.
    EXPECT_TRUE(MatrixEq(Local(*t), s * LookAt(eye, V3::Zero) * o));
}

TEST(LookTransform, EyeOnTheTargetKeepsThePreviousMatrix)
{
    Ptr<LookTransform> t = LookTransform::Create();
    t->SetTranslation(V3(F(0), F(0), F(10)));
    Matrix4T<Fixed> const before = Local(*t);
    // Eye and target coincide, so there is no viewing direction; the matrix built before is kept,
    // yet the dirty mask still ends clear.
    t->SetLookAt(V3(F(0), F(0), F(10)));
    EXPECT_TRUE(MatrixEq(Local(*t), before));
    EXPECT_EQ(t->GetDirtyMask(), 0);
    // Any further change rebuilds it again.
    t->SetLookAt(V3(F(0), F(0), F(0)));
    EXPECT_TRUE(MatrixEq(Local(*t), LookAt(V3(F(0), F(0), F(10)), V3::Zero)));
}

TEST(LookTransform, SettersMarkTheirDirtyBits)
{
    Ptr<LookTransform> t = LookTransform::Create();
    t->SetTranslation(V3(F(1), F(0), F(0)));
    Local(*t);
    t->SetLookAt(V3(F(0), F(0), F(-1)));
    // Each setter raises only its own bit: look-at 0x10, up 0x20, offset 0x40. The Local call
    // between them clears the mask.
    EXPECT_EQ(t->GetDirtyMask(), 0x10);
    Local(*t);
    t->SetUp(V3(F(0), F(0), F(1)));
    EXPECT_EQ(t->GetDirtyMask(), 0x20);
    Local(*t);
    t->SetOffset(V3::Zero);
    EXPECT_EQ(t->GetDirtyMask(), 0x40);
    // A zero offset clears the HasOffset component bit even though the offset dirty bit is set.
    EXPECT_EQ(t->GetComponentMask() & Transform::HasOffset, 0);
}
