/*
 * Checks Intersect::RayTriangle, which on a hit writes the ray parameter t and the barycentric
 * weights u and v. The point origin + t * direction equals a + u(b - a) + v(c - a). Only the face
 * that is counter-clockwise as seen by the approaching ray counts, and a negative t is still
 * reported as a hit. On a miss the three outputs are left untouched.
 */
#include "Velmora/Math/Intersect.h"

#include <gtest/gtest.h>

using namespace Velmora;

TEST(Intersect, RayTriangle)
{
    // Counter-clockwise seen from +z: the front face looks along +z.
    Vector3 const a(0, 0, 0);
    Vector3 const b(1, 0, 0);
    Vector3 const c(0, 1, 0);
    // 0.25 sits well inside the unit right triangle, giving u = v = 0.25 for a ray straight down
    // the z axis.
    Fixed const q(0.25f);
    struct Case
    {
        char const* name;
        Vector3 origin, direction;
        bool hit;
        float t, u, v;
    };
    // Each case gives origin, direction, whether it hits, and the expected t, u and v, the last
    // three ignored on a miss.
    Case const cases[] = {
        {"straight down onto the front", Vector3(q, q, Fixed(1)), Vector3::Forward, true, 1.0f, 0.25f, 0.25f},
        {"longer direction scales t", Vector3(q, q, Fixed(3)), Vector3(0, 0, -2), true, 1.5f, 0.25f, 0.25f},
        {"oblique", Vector3(0, 0, Fixed(2)), Vector3(Fixed(0.125f), Fixed(0.25f), Fixed(-1)), true, 2.0f,
         0.25f, 0.5f},
        {"on the corner A", Vector3(0, 0, Fixed(1)), Vector3::Forward, true, 1.0f, 0.0f, 0.0f},
        {"on the long edge", Vector3(Fixed(0.5f), Fixed(0.5f), Fixed(1)), Vector3::Forward, true, 1.0f, 0.5f,
         0.5f},
        {"behind the origin (negative t)", Vector3(q, q, Fixed(-1)), Vector3::Forward, true, -1.0f, 0.25f,
         0.25f},
        {"back face", Vector3(q, q, Fixed(-1)), Vector3::Backward, false, 0, 0, 0},
        {"outside past the long edge", Vector3(Fixed(0.75f), Fixed(0.75f), Fixed(1)), Vector3::Forward, false,
         0, 0, 0},
        {"outside, u < 0", Vector3(Fixed(-0.25f), q, Fixed(1)), Vector3::Forward, false, 0, 0, 0},
        {"outside, v < 0", Vector3(q, Fixed(-0.25f), Fixed(1)), Vector3::Forward, false, 0, 0, 0},
        {"parallel to the plane", Vector3(q, q, Fixed(1)), Vector3::Right, false, 0, 0, 0},
        {"zero direction", Vector3(q, q, Fixed(1)), Vector3::Zero, false, 0, 0, 0},
    };
    for (Case const& k : cases)
    {
        // The value 77 cannot come out of any case, so finding it afterwards proves a miss wrote
        // nothing.
        Fixed const sentinel = Fixed(77);
        Fixed t = sentinel, u = sentinel, v = sentinel;
        // For the oblique case, t = 2 moves (0, 0, 2) by 2 * (0.125, 0.25, -1) to (0.25, 0.5, 0),
        // so u = 0.25 and v = 0.5. A direction twice as long halves t, which is why origin z = 3
        // gives t = 1.5.
        bool const hit = Intersect::RayTriangle(k.origin, k.direction, a, b, c, t, u, v);
        EXPECT_EQ(hit, k.hit) << k.name;
        if (k.hit)
        {
            EXPECT_NEAR(t.ToFloat(), k.t, 0.0005f) << k.name;
            EXPECT_NEAR(u.ToFloat(), k.u, 0.0005f) << k.name;
            EXPECT_NEAR(v.ToFloat(), k.v, 0.0005f) << k.name;
        }
        else
        {
            EXPECT_EQ(t, sentinel) << k.name;
            EXPECT_EQ(u, sentinel) << k.name;
            EXPECT_EQ(v, sentinel) << k.name;
        }
    }
}

TEST(Intersect, RayTriangleReversedWindingIsBackFacing)
{
    // The same triangle wound the other way is hit only from below.
    Vector3 const a(0, 0, 0);
    Vector3 const b(0, 1, 0);
    Vector3 const c(1, 0, 0);
    Fixed t, u, v;
    // Seen from +z this winding is clockwise, so the downward ray hits the back face and misses.
    EXPECT_FALSE(Intersect::RayTriangle(Vector3(Fixed(0.25f), Fixed(0.25f), Fixed(1)), Vector3::Forward, a, b,
                                        c, t, u, v));
    EXPECT_TRUE(Intersect::RayTriangle(Vector3(Fixed(0.25f), Fixed(0.25f), Fixed(-1)), Vector3::Backward, a,
                                       b, c, t, u, v));
    // From z = -1 moving up along +z, the plane is one unit away.
    EXPECT_EQ(t, Fixed(1));
}

TEST(Intersect, RayTriangleAwayFromOrigin)
{
    // A large triangle far from the origin, as the track uses them.
    Vector3 const a(100, 5, -200);
    Vector3 const b(110, 5, -200);
    Vector3 const c(100, 5, -210);
    Fixed t, u, v;
    // Counter-clockwise seen from above (+y), so a ray falling along -y hits.
    ASSERT_TRUE(Intersect::RayTriangle(Vector3(102, 20, -203), Vector3(0, -1, 0), a, b, c, t, u, v));
    // 1/det is rounded down to whole raw units (det = 100.0 gives 655/65536), so
    // results come out up to about 0.06% low.
    EXPECT_NEAR(t.ToFloat(), 15.0f, 0.01f);
    // Rounding only goes down, so t may fall short of 15 but never exceed it.
    EXPECT_LE(t.ToFloat(), 15.0f);
    // u = (102 - 100) / 10 = 0.2 along b - a, and v = (-203 + 200) / -10 = 0.3 along c - a.
    EXPECT_NEAR(u.ToFloat(), 0.2f, 0.001f);
    EXPECT_NEAR(v.ToFloat(), 0.3f, 0.001f);
}
