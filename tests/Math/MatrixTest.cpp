/*
 * Checks the fixed-point Matrix4 and the float Matrix4f. Element 4 * i + j is row i, column j,
 * points are row vectors, and translation sits in m[12..14]. Products are verified bit for bit
 * against a naive product built from Fixed::MulRaw with wrapping sums, and PreMul is checked
 * against the same product on affine inputs. Further checks cover builders and accessors,
 * rotations, InvertAffine including singular input, MakeLookAt, and both frustum builders. The
 * fixture builds Fixed's lookup tables before each test, as the rotation builders read sines and
 * cosines.
 */
#include "Velmora/Math/Matrix.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

using namespace Velmora;

namespace
{
Fixed R(I32 raw)
{
    return Fixed::FromRaw(raw);
}

class MatrixTest : public ::testing::Test
{
protected:
    void SetUp() override { Fixed::InitLookupTables(); }
    void TearDown() override { Fixed::ExitLookupTables(); }
};

// Fills elements in index order, so the list reads row by row.
Matrix4 FromInts(std::initializer_list<int> values)
{
    Matrix4 m;
    int i = 0;
    for (int v : values)
        m.m[i++] = Fixed(v);
    return m;
}

// Naive reference product with each term a fixed multiply and wrapping sums.
Matrix4 ReferenceProduct(Matrix4 const& a, Matrix4 const& b)
{
    // Each term r[i][j] = sum over k of a[i][k] * b[k][j] uses MulRaw's floored multiply, and the
    // sum runs in U32, so overflow wraps the way Fixed's addition does.
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            U32 sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<U32>(Fixed::MulRaw(a.m[4 * i + k].GetRaw(), b.m[4 * k + j].GetRaw()));
            r.m[4 * i + j] = R(static_cast<I32>(sum));
        }
    }
    return r;
}

Matrix4 RandomMatrix(std::mt19937& rng)
{
    // Entries lie within ±4.0, which keeps each four-term sum within ±64 and away from wrapping.
    std::uniform_int_distribution<I32> range(-0x40000, 0x40000);
    Matrix4 m;
    for (Fixed& e : m.m)
        e = R(range(rng));
    return m;
}

void ExpectNearRaw(Matrix4 const& a, Matrix4 const& b, int tolerance, int translationTolerance)
{
    // Elements 12 to 15, the translation row, get their own tolerance because they carry larger
    // values.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i].GetRaw(), b.m[i].GetRaw(), i >= 12 ? translationTolerance : tolerance)
            << "element " << i;
}
} // namespace

TEST_F(MatrixTest, BuildersAndAccessors)
{
    Matrix4 m = FromInts({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    // MakeIdentity must overwrite every element, including the nines.
    m.MakeIdentity();
    EXPECT_EQ(m, FromInts({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(m, Matrix4::Identity);
    EXPECT_EQ(Matrix4f::Identity.m[15], 1.0f);

    m.MakeTranslation(Vector3(3, -2, 1));
    EXPECT_EQ(m, FromInts({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, -2, 1, 1}));
    // Transform adds the translation row and Rotate ignores it: (1, 1, 1) + (3, -2, 1) = (4, -1,
    // 2).
    EXPECT_EQ(Matrix4::Transform(Vector3(1, 1, 1), m), Vector3(4, -1, 2));
    EXPECT_EQ(Matrix4::Rotate(Vector3(1, 1, 1), m), Vector3(1, 1, 1));

    m.MakeScaling(Vector3(2, 3, 4));
    EXPECT_EQ(m, FromInts({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}));

    Matrix4 const a = FromInts({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    EXPECT_EQ(a.v(), &a.m[0]);
    // GetM2Vector4 is row 2 (elements 8 to 11) and GetM3Vector4 is row 3.
    EXPECT_EQ(a.GetM2Vector4(), Vector4(9, 10, 11, 12));
    EXPECT_EQ(a.GetM3Vector4(), Vector4(13, 14, 15, 16));
    EXPECT_EQ(a.GetM3Vector3(), Vector3(13, 14, 15));
    Matrix4 b = a;
    // AccessM3Vector3 returns a reference into m[12..14], so assigning through it, even one
    // component, edits the matrix.
    b.AccessM3Vector3() = Vector3(-1, -2, -3);
    EXPECT_EQ(b, FromInts({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -1, -2, -3, 16}));
    b.AccessM3Vector3().y = Fixed(7);
    EXPECT_EQ(b.m[13], Fixed(7));
}

TEST_F(MatrixTest, Rotations)
{
    struct Case
    {
        int axis;
        int degrees;
        Vector3 in, out;
    };
    // Axis 0, 1 and 2 mean X, Y and Z. Exact equality holds because the table entries at multiples
    // of 90 degrees are exactly 0 and ±1.0.
    Case const cases[] = {
        {2, 90, Vector3(1, 0, 0), Vector3(0, 1, 0)}, // z: x -> y
        {2, 90, Vector3(0, 1, 0), Vector3(-1, 0, 0)},
        {0, 90, Vector3(0, 1, 0), Vector3(0, 0, 1)}, // x: y -> z
        {1, 90, Vector3(0, 0, 1), Vector3(1, 0, 0)}, // y: z -> x
        {2, 180, Vector3(1, 2, 3), Vector3(-1, -2, 3)},
        {0, -90, Vector3(0, 0, 1), Vector3(0, 1, 0)},
    };
    for (Case const& c : cases)
    {
        Matrix4 m;
        Matrix4f mf;
        if (c.axis == 0)
        {
            m.MakeRotationX(Fixed(c.degrees));
            mf.MakeRotationX(static_cast<float>(c.degrees));
        }
        else if (c.axis == 1)
        {
            m.MakeRotationY(Fixed(c.degrees));
            mf.MakeRotationY(static_cast<float>(c.degrees));
        }
        else
        {
            m.MakeRotationZ(Fixed(c.degrees));
            mf.MakeRotationZ(static_cast<float>(c.degrees));
        }
        EXPECT_EQ(Matrix4::Rotate(c.in, m), c.out) << c.axis << " " << c.degrees;
        EXPECT_EQ(Matrix4::Transform(c.in, m), c.out);
        Vector3f const f =
            Matrix4f::Rotate(Vector3f(c.in.x.ToFloat(), c.in.y.ToFloat(), c.in.z.ToFloat()), mf);
        EXPECT_NEAR(f.x, c.out.x.ToFloat(), 1e-6f);
        EXPECT_NEAR(f.y, c.out.y.ToFloat(), 1e-6f);
        EXPECT_NEAR(f.z, c.out.z.ToFloat(), 1e-6f);
        EXPECT_EQ(m.m[15], Fixed(1));
        EXPECT_EQ(m.m[3], Fixed(0));
    }
    // Elements as laid out: RotationZ puts s in m1 and -s in m4.
    Matrix4 z;
    z.MakeRotationZ(Fixed(30));
    // 32738 is the table sine for 30 degrees, so m4 holds its exact negation.
    EXPECT_EQ(z.m[1].GetRaw(), 32738);
    EXPECT_EQ(z.m[4].GetRaw(), -32738);
    EXPECT_EQ(z.m[0], z.m[5]);
}

TEST_F(MatrixTest, MulMatchesReferenceProduct)
{
    std::mt19937 rng(11u);
    for (int i = 0; i < 200; ++i)
    {
        Matrix4 const a = RandomMatrix(rng);
        Matrix4 const b = RandomMatrix(rng);
        Matrix4 const expected = ReferenceProduct(a, b);
        Matrix4 m = a;
        m.Mul(b);
        ASSERT_EQ(m, expected);
        ASSERT_EQ(a * b, expected);
        // Multiplying by itself works too.
        Matrix4 s = a;
        // Multiplying a matrix by itself must use the original values throughout, not elements
        // already overwritten.
        s.Mul(s);
        ASSERT_EQ(s, ReferenceProduct(a, a));
    }
    // Row vectors: p (A B) = (p A) B, so A is applied first.
    Matrix4 rot, move;
    rot.MakeRotationZ(Fixed(90));
    move.MakeTranslation(Vector3(10, 0, 0));
    // rot * move turns (1, 0, 0) into (0, 1, 0) and then shifts it to (10, 1, 0). move * rot
    // shifts to (11, 0, 0) first and then turns it to (0, 11, 0).
    EXPECT_EQ(Matrix4::Transform(Vector3(1, 0, 0), rot * move), Vector3(10, 1, 0));
    EXPECT_EQ(Matrix4::Transform(Vector3(1, 0, 0), move * rot), Vector3(0, 11, 0));

    Matrix4f fa, fb;
    fa.MakeRotationZ(90.0f);
    fb.MakeRotationX(90.0f);
    // Z by 90 sends x to y, and X by 90 then sends y to z, giving (0, 0, 1).
    Vector3f const p = Matrix4f::Rotate(Vector3f(1, 0, 0), fa * fb);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 0.0f, 1e-6f);
    EXPECT_NEAR(p.z, 1.0f, 1e-6f);
}

TEST_F(MatrixTest, PreMulIsAffineProductKeepingLastColumn)
{
    std::mt19937 rng(5u);
    for (int i = 0; i < 100; ++i)
    {
        Matrix4 b = RandomMatrix(rng);
        Matrix4 m = RandomMatrix(rng);
        // Make both affine for the comparison with the full product.
        for (Matrix4* x : {&b, &m})
        {
            // Zeroing the last column and setting m15 to 1 makes both matrices affine. The full
            // product b * m then matches PreMul(b), which computes m = b * m.
            x->m[3] = x->m[7] = x->m[11] = Fixed(0);
            x->m[15] = Fixed(1);
        }
        Matrix4 pre = m;
        pre.PreMul(b);
        ASSERT_EQ(pre, ReferenceProduct(b, m));

        // The last column is never touched, whatever it holds.
        Matrix4 odd = RandomMatrix(rng);
        // For a random non-affine matrix, m3, m7, m11 and m15 must come through PreMul unchanged.
        Matrix4 const before = odd;
        odd.PreMul(RandomMatrix(rng));
        ASSERT_EQ(odd.m[3], before.m[3]);
        ASSERT_EQ(odd.m[7], before.m[7]);
        ASSERT_EQ(odd.m[11], before.m[11]);
        ASSERT_EQ(odd.m[15], before.m[15]);
    }
}

TEST_F(MatrixTest, InvertAffine)
{
    Matrix4 m = Matrix4::Identity;
    m.InvertAffine();
    EXPECT_EQ(m, Matrix4::Identity);

    m.MakeTranslation(Vector3(3, -2, 1));
    m.InvertAffine();
    // The inverse of a pure translation is the negated translation.
    EXPECT_EQ(m, FromInts({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -3, 2, -1, 1}));

    // Singular matrices are left unchanged: a zero row, two equal rows, and a
    // determinant negligible against its terms (1 raw against 2.0).
    Matrix4 const singular[] = {
        FromInts({1, 2, 3, 0, 0, 0, 0, 0, 4, 5, 6, 0, 7, 8, 9, 1}),
        FromInts({1, 2, 3, 0, 1, 2, 3, 0, 4, 5, 7, 0, 7, 8, 9, 1}),
        Matrix4(Fixed(1), Fixed(1), Fixed(0), Fixed(0), Fixed(1), R(0x10001), Fixed(0), Fixed(0), Fixed(0),
                Fixed(0), Fixed(1), Fixed(0), Fixed(2), Fixed(3), Fixed(4), Fixed(1)),
    };
    // Each singular input must come back unchanged, element for element.
    for (Matrix4 const& s : singular)
    {
        Matrix4 x = s;
        x.InvertAffine();
        EXPECT_EQ(x, s);
    }

    // A general placement times its inverse is the identity, within rounding.
    Matrix4 rx, rz, sc, tr;
    rx.MakeRotationX(Fixed(30));
    rz.MakeRotationZ(Fixed(-75));
    sc.MakeScaling(Vector3(Fixed(2), Fixed(0.5f), Fixed(1.5f)));
    tr.MakeTranslation(Vector3(Fixed(12.5f), Fixed(-3), Fixed(40)));
    // Applied to row vectors in this order: scale, then X and Z rotation, then the move.
    Matrix4 const place = sc * rx * rz * tr;
    Matrix4 inv = place;
    inv.InvertAffine();
    // The translation (up to 40.0) carries proportionally more rounding.
    ExpectNearRaw(place * inv, Matrix4::Identity, 16, 64);
    ExpectNearRaw(inv * place, Matrix4::Identity, 16, 64);
    // The inverse stays affine, with a zero last column ending in 1.
    EXPECT_EQ(inv.m[3], Fixed(0));
    EXPECT_EQ(inv.m[15], Fixed(1));
    Vector3 const p(Fixed(1), Fixed(2), Fixed(3));
    // Mapping the point out and back again returns it within 0.002.
    Vector3 const back = Matrix4::Transform(Matrix4::Transform(p, place), inv);
    EXPECT_NEAR(back.x.ToFloat(), 1.0f, 0.002f);
    EXPECT_NEAR(back.y.ToFloat(), 2.0f, 0.002f);
    EXPECT_NEAR(back.z.ToFloat(), 3.0f, 0.002f);

    Matrix4f f;
    f.MakeRotationY(40.0f);
    f.m[12] = 5.0f;
    Matrix4f finv = f;
    // Matrix4f runs the same inversion in float and comes within 1e-5 of the identity.
    finv.InvertAffine();
    Matrix4f const id = f * finv;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(id.m[i], Matrix4f::Identity.m[i], 1e-5f) << i;
}

TEST_F(MatrixTest, LookAt)
{
    // Normalising multiplies by fpdiv(1.0, length), rounded down, so unit axes
    // come out a raw unit or two short of 1.0.
    Matrix4 m;
    m.MakeLookAt(Vector3(0, 0, 5), Vector3(0, 0, 0), Vector3::Up);
    // From (0, 0, 5) looking at the origin, the orientation is the identity, and the eye lands
    // exactly in the translation row.
    ExpectNearRaw(m, FromInts({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}), 3, 0);
    EXPECT_EQ(m.GetM3Vector3(), Vector3(0, 0, 5));

    // From +x looking at the origin, with an up vector that is not unit length.
    m.MakeLookAt(Vector3(5, 0, 0), Vector3(0, 0, 0), Vector3(0, 2, 0));
    // The rows are the camera axes in world space: x becomes (0, 0, -1), y stays up, and z points
    // from the target back to the eye along +x.
    ExpectNearRaw(m, FromInts({0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 0, 0, 1}), 3, 0);
    // The camera's -z axis points at the target; its origin is the eye.
    Vector3 const view = Matrix4::Rotate(Vector3::Forward, m);
    EXPECT_NEAR(view.x.GetRaw(), -65536, 3);
    EXPECT_EQ(view.y, Fixed(0));
    EXPECT_EQ(view.z, Fixed(0));
    EXPECT_EQ(Matrix4::Transform(Vector3::Zero, m), Vector3(5, 0, 0));

    // An oblique view: rows stay orthonormal within rounding.
    m.MakeLookAt(Vector3(3, 4, 5), Vector3(-1, 0, 2), Vector3::Up);
    Vector3 const x(m.m[0], m.m[1], m.m[2]);
    Vector3 const y(m.m[4], m.m[5], m.m[6]);
    Vector3 const z(m.m[8], m.m[9], m.m[10]);
    EXPECT_NEAR(x.Dot(y).ToFloat(), 0.0f, 0.001f);
    EXPECT_NEAR(y.Dot(z).ToFloat(), 0.0f, 0.001f);
    EXPECT_NEAR(x.Dot(x).ToFloat(), 1.0f, 0.002f);
    EXPECT_NEAR(y.Dot(y).ToFloat(), 1.0f, 0.002f);
    // With Vector3::Up as the up vector, the camera's x axis gets no y component at all.
    EXPECT_EQ(x.y, Fixed(0)); // level horizon
    EXPECT_GT(y.y, Fixed(0)); // upright

    Matrix4f f;
    f.MakeLookAt(Vector3f(5, 0, 0), Vector3f(0, 0, 0), Vector3f::Up);
    // The float build of the same +x view gives the exact values, with no rounding shortfall.
    EXPECT_EQ(f.m[2], -1.0f);
    EXPECT_EQ(f.m[8], 1.0f);
    EXPECT_EQ(f.m[12], 5.0f);
}

TEST_F(MatrixTest, FrustumPerspective)
{
    Matrix4 m;
    m.MakeFrustumPerspective(Fixed(-0.5f), Fixed(0.5f), Fixed(-0.25f), Fixed(0.25f), Fixed(1), Fixed(100));
    // With near = 1 and far = 100: m0 = 2 * 1 / (0.5 + 0.5) = 2, and m5 = 2 * 1 / 0.5 = 4. m11 =
    // -1 copies -z into w. m10 and m14 are both -100 / 99 = -1.0101, raw -66197.
    I32 const expected[16] = {0x20000, 0, 0, 0, 0, 0x40000, 0, 0, 0, 0, -66197, -0x10000, 0, 0, -66197, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i].GetRaw(), expected[i]) << "element " << i;

    // Off-centre window offsets land in m8, m9; depth runs 0 (near) .. 1 (far).
    m.MakeFrustumPerspective(Fixed(-1), Fixed(3), Fixed(-2), Fixed(2), Fixed(2), Fixed(10));
    // m8 = (r + l) / (r - l) = 2 / 4 = 0.5; the window is centred vertically, so m9 is 0.
    EXPECT_EQ(m.m[8], Fixed(0.5f));
    EXPECT_EQ(m.m[9], Fixed(0));
    for (int depth : {2, 10})
    {
        Vector4 const clip(Matrix4::Transform(Vector3(0, 0, Fixed(-depth)), m), Fixed(depth) /* w = -z */);
        // Divided by w, depth comes out 0 at the near plane (z = -2) and 1 at the far plane (z =
        // -10).
        EXPECT_NEAR((clip.z / clip.w).ToFloat(), depth == 2 ? 0.0f : 1.0f, 0.001f);
    }
    // A zero-width window gives the division's zero-divisor value.
    m.MakeFrustumPerspective(Fixed(1), Fixed(1), Fixed(-1), Fixed(1), Fixed(1), Fixed(10));
    // r - l = 0, so both m0 and m8 take the / operator's zero-divisor result.
    EXPECT_EQ(m.m[0].GetRaw(), 0x7FFFFFFF);
    EXPECT_EQ(m.m[8].GetRaw(), 0x7FFFFFFF);
}

TEST_F(MatrixTest, FrustumOrthographic)
{
    Matrix4 m;
    m.MakeFrustumOrthographic(Fixed(-2), Fixed(6), Fixed(-1), Fixed(3), Fixed(1), Fixed(9));
    // m0 = 2 / (6 + 2) = 0.25 and m5 = 2 / (3 + 1) = 0.5. No divide by w is needed, so the last
    // column stays (0, 0, 0, 1).
    EXPECT_EQ(m.m[0], Fixed(0.25f));
    EXPECT_EQ(m.m[5], Fixed(0.5f));
    EXPECT_EQ(m.m[15], Fixed(1));
    EXPECT_EQ(m.m[3], Fixed(0));
    EXPECT_EQ(m.m[7], Fixed(0));
    EXPECT_EQ(m.m[11], Fixed(0));
    struct Case
    {
        Vector3 in, out;
    };
    // The box's corners map to -1 and 1 in x and y, and depths -1 to -9 map to 0 to 1, so the
    // middle depth -5 gives 0.5.
    Case const cases[] = {
        {Vector3(-2, -1, -1), Vector3(-1, -1, 0)}, // left, bottom, near
        {Vector3(6, 3, -9), Vector3(1, 1, 1)},     // right, top, far
        {Vector3(2, 1, -5), Vector3(0, 0, Fixed(0.5f))},
    };
    for (Case const& c : cases)
    {
        Vector3 const p = Matrix4::Transform(c.in, m);
        EXPECT_NEAR(p.x.ToFloat(), c.out.x.ToFloat(), 0.0001f);
        EXPECT_NEAR(p.y.ToFloat(), c.out.y.ToFloat(), 0.0001f);
        EXPECT_NEAR(p.z.ToFloat(), c.out.z.ToFloat(), 0.0001f);
    }
}
