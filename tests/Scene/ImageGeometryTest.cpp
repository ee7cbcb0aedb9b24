/*
 * Tests ImageGeometry, which builds a textured quad into PolygonGeometryData from its position,
 * dimension, image part and repeat. It takes the image from texture 0 of its shader.
 * UpdateDrawable rebuilds only while IsChanged is set and clears the flag on success. A failed
 * build logs an error and keeps the flag, so a later call tries again.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "Velmora/Image/Image.h"
#include "Velmora/Scene/ImageGeometry.h"
#include "Velmora/Scene/RenderTarget.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/Texture2D.h"

using namespace Velmora;
using SceneTest::F;

namespace
{
typedef Vector2T<Fixed> V2;

// With allocate false, the image has no pixel storage, which gives the invalid-dimensions case.
Shader* ImageShader(bool allocate = true)
{
    Image* image = Image::Create();
    if (allocate)
        image->Allocate(Image::FormatRGBA, 4, 4);
    Texture2D* texture = Texture2D::Create();
    texture->SetImage(image);
    Shader* shader = Shader::Create();
    shader->SetTexture(0, texture);
    return shader;
}
} // namespace

TEST(ImageGeometry, BuildsTwoTrianglesWithRepeatOnTheFarCoordinates)
{
    Ptr<ImageGeometry> g = ImageGeometry::Create();
    g->SetShader(ImageShader());
    g->SetPosition(Vector3T<Fixed>(F(10), F(20), F(0)));
    g->SetDimension(V2(F(30), F(40)));
    g->SetImagePart(Vector4T<Fixed>(F(0), F(0), F(1), F(1)));
    g->SetRepeat(V2(F(2), F(1)));
    EXPECT_TRUE(g->IsChanged());
    g->UpdateDrawable();
    EXPECT_FALSE(g->IsChanged());

    PolygonGeometryData const& d = *g->m_Data;
    // Position (10, 20) and dimension (30, 40) give x from 10 to 40 and y from 20 to 60, ordered
    // (x0, y0), (x1, y0), (x0, y1), (x1, y1).
    EXPECT_EQ(d.m_Vertices, (Array<Vector3T<float>>{{10, 20, 0}, {40, 20, 0}, {10, 60, 0}, {40, 60, 0}}));
    // Repeat (2, 1) scales the far coordinates of the image part (0, 0, 1, 1), so u reaches 2 and
    // v stays at 1.
    EXPECT_EQ(d.m_TexCoords[0], (Array<Vector2T<float>>{{0, 0}, {2, 0}, {0, 1}, {2, 1}}));
    // The two triangles 0-1-2 and 1-3-2 share the edge between vertices 1 and 2.
    EXPECT_EQ(d.m_Indices, (Array<unsigned short>{0, 1, 2, 1, 3, 2}));
    EXPECT_EQ(g->GetNumPrimitives(), 2);
    EXPECT_TRUE(g->Is(MakeClassID("IGG0")));
}

TEST(ImageGeometry, ChangingTheImagePartRebuildsOnce)
{
    Ptr<ImageGeometry> g = ImageGeometry::Create();
    g->SetShader(ImageShader());
    g->UpdateDrawable();
    g->SetImagePart(Vector4T<Fixed>(F(0.25f), F(0.5f), F(0.75f), F(1)));
    g->UpdateDrawable();
    PolygonGeometryData& d = *g->m_Data;
    // The part's first two values become the near texture coordinates and its last two the far
    // ones.
    EXPECT_EQ(d.m_TexCoords[0],
              (Array<Vector2T<float>>{{0.25f, 0.5f}, {0.75f, 0.5f}, {0.25f, 1}, {0.75f, 1}}));
    EXPECT_EQ(d.m_Vertices.size(), 4u);
    EXPECT_EQ(d.m_Indices.size(), 6u);

    // Unchanged: nothing is rebuilt.
    d.m_Vertices.clear();
    g->UpdateDrawable();
    EXPECT_TRUE(d.m_Vertices.empty());
}

TEST(ImageGeometry, NeedsAnImageWithASize)
{
    struct Case
    {
        const char* name;
        Shader* shader;
        const char* message;
    };
    Shader* targetShader = Shader::Create();
    // A RenderTarget in texture 0 is not a Texture2D, so no image is found.
    targetShader->SetTexture(0, RenderTarget::Create());
    Case const cases[] = {
        {"no shader", nullptr, "[E] ImageGeometry::UpdateDrawable: Image==0\n"},
        {"no texture", Shader::Create(), "[E] ImageGeometry::UpdateDrawable: Image==0\n"},
        {"not a Texture2D", targetShader, "[E] ImageGeometry::UpdateDrawable: Image==0\n"},
        {"empty image", ImageShader(false),
         "[E] ImageGeometry::UpdateDrawable: Image has invalid dimensions.\n"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ptr<ImageGeometry> g = ImageGeometry::Create();
        g->SetShader(c.shader);
        EXPECT_EQ(TestSupport::CaptureLog([&] { g->UpdateDrawable(); }), c.message);
        EXPECT_TRUE(g->IsChanged());
        // m_Data exists even when no build has succeeded, with an empty vertex list.
        EXPECT_TRUE(g->m_Data->m_Vertices.empty());
    }
    // A failed build is retried once there is an image.
    Ptr<ImageGeometry> g = ImageGeometry::Create();
    // The first build fails for lack of a shader. Its log is captured only to keep it out of the
    // test output.
    TestSupport::CaptureLog([&] { g->UpdateDrawable(); });
    g->SetShader(ImageShader());
    g->UpdateDrawable();
    EXPECT_FALSE(g->IsChanged());
    EXPECT_EQ(g->m_Data->m_Vertices.size(), 4u);
    EXPECT_NE(g->GetShaderImage(), nullptr);
}
