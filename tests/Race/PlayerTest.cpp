// The ship: built once from its scene with its shader and shadow, reset for
// every race, hung into and out of the scene, and a ship scene that cannot be
// read.
#include <gtest/gtest.h>

#include <string>

#include "Race/Player.h"
#include "RaceTestSupport.h"
#include "Velmora/Scene/SearchTree.h"

using namespace RaceTest;
using namespace Velmora;

namespace
{
// Tests the ship a Player builds under a root group. The first Init loads the ship scene into a
// camera rig and a ship; later Inits reuse those same nodes and reset the motion fields, and Exit
// unhooks both from the root. Two further tests run in a data folder made without one file and
// check the logged error. Without the ship scene, Init fails, adds nothing, and succeeds on a
// later race once the file is there. Without the shadow image, Init still succeeds, with no
// shadow.
class PlayerTest : public RaceTestBase
{
};

// The shadow: the ship's only direct polygon geometry child.
PolygonGeometry* FindShadow(LookTransform* ship)
{
    // Only direct children are searched, so the model's polygon parts, which sit deeper under
    // m_Model, never match; null when no shadow was made.
    for (Ptr<Node> const& child : ship->GetChildren())
    {
        if (PolygonGeometry* geometry = child->Cast<PolygonGeometry>())
            return geometry;
    }
    return nullptr;
}
} // namespace

TEST_F(PlayerTest, TheFirstInitBuildsTheShipAndLaterOnesReuseIt)
{
    Ptr<Group> root = Group::Create();
    Ptr<Player> player = Player::Create();
    ASSERT_TRUE(player->Init(root));
    ASSERT_TRUE(player->HasShip());
    // Camera rig first, then the ship.
    ASSERT_EQ(root->GetNumChildren(), 2);
    EXPECT_EQ(root->GetChild(0), player->m_CameraRig);
    EXPECT_EQ(root->GetChild(1), player->m_Ship);
    EXPECT_EQ(player->m_ChaseCamera->GetParent(), player->m_CameraRig);
    EXPECT_EQ(player->m_Ship->GetRotationOrder(), Transform::ZXY);

    // The model sits 0.3 above the road, turned to face along the road.
    Transform const& model = *player->m_Model;
    EXPECT_EQ(model.GetParent(), player->m_Ship);
    // 19660 raw is 19660 / 65536 ≈ 0.29999, the 16.16 value nearest 0.3.
    EXPECT_EQ(model.GetTranslation(), Vector3T<Fixed>(Fixed(0), Fixed::FromRaw(19660), Fixed(0)));
    EXPECT_EQ(model.GetRotation(), Vector3T<Fixed>(Fixed(0), Fixed(180), Fixed(0)));
    Array<Ptr<PolygonGeometry>> parts;
    SearchTreeType<PolygonGeometry>(player->m_Model, parts);
    ASSERT_FALSE(parts.empty());
    for (Ptr<PolygonGeometry> const& part : parts)
    {
        EXPECT_EQ(part->GetShader(), player->m_ModelShader);
        EXPECT_TRUE(part->IsStatic(PolygonGeometryData::StaticVertices | PolygonGeometryData::StaticIndices));
    }
    ASSERT_NE(player->m_ModelShader->GetTexture(0), nullptr);

    // The shadow: a quad just above the road, blended late.
    PolygonGeometry* shadow = FindShadow(player->m_Ship);
    ASSERT_NE(shadow, nullptr);
    Array<Vector3T<float>> vertices;
    shadow->GetVertexArray(vertices);
    ASSERT_EQ(vertices.size(), 4u);
    // These are the 16.16 roundings of ±1.7, 0.15, -0.7 and 1.3: a quad 3.4 wide and 2 deep along
    // z, centred 0.3 along z.
    EXPECT_EQ(vertices[0], Vector3T<float>(-1.6999969f, 0.1499939f, -0.7000122f));
    EXPECT_EQ(vertices[3], Vector3T<float>(1.6999969f, 0.1499939f, 1.2999878f));
    Array<unsigned short> indices;
    shadow->GetIndexArray(indices);
    // Two triangles sharing the edge from vertex 1 to vertex 2, matching the primitive count of 2.
    EXPECT_EQ(indices, (Array<unsigned short>{0, 1, 2, 1, 3, 2}));
    EXPECT_EQ(shadow->GetPrimitiveCount(), 2);
    EXPECT_EQ(shadow->GetNumTexCoords(0), 4);
    ASSERT_NE(shadow->GetShader(), nullptr);
    EXPECT_EQ(shadow->GetShader()->GetBlendMode(), Shader::BlendAlpha);
    EXPECT_EQ(shadow->GetShader()->GetLayer(), 16);

    // A race changes the motion; the next Init starts it again on the same nodes.
    player->m_Lane = 2;
    player->m_Offset = Fixed(7);
    player->m_Bank = Fixed(-20);
    player->m_Speed = Fixed(3);
    player->m_ShakeUntil = Fixed(12);
    LookTransform* ship = player->m_Ship;
    Transform* modelBefore = player->m_Model;
    // Exit must take both the rig and the ship out of the root while the Player keeps them for the
    // next Init.
    player->Exit();
    EXPECT_EQ(root->GetNumChildren(), 0);
    EXPECT_EQ(player->m_Ship->GetParent(), nullptr);

    ASSERT_TRUE(player->Init(root));
    EXPECT_EQ(player->m_Ship.Get(), ship);
    EXPECT_EQ(player->m_Model.Get(), modelBefore);
    // A second shadow here would mean Init rebuilt the shadow instead of reusing it.
    EXPECT_EQ(player->m_Ship->GetNumChildren(), 2); // model and shadow, not a second shadow
    EXPECT_EQ(player->m_Lane, 0);
    EXPECT_EQ(player->m_Offset, Fixed(0));
    EXPECT_EQ(player->m_TargetOffset, Fixed(0));
    EXPECT_EQ(player->m_Bank, Fixed(0));
    EXPECT_EQ(player->m_BankTarget, Fixed(0));
    EXPECT_EQ(player->m_Speed, Fixed(0));
    EXPECT_EQ(player->m_ShakeUntil, Fixed(-1));
    EXPECT_EQ(player->m_LateralSpeed, Fixed(40));
    EXPECT_EQ(player->m_MaxBank, Fixed(20));
    EXPECT_EQ(player->m_BankRate, Fixed(160));
    player->Exit();
    // Exit on a player already out of the scene; the test only needs it to return.
    player->Exit();
}

TEST_F(PlayerTest, AShipSceneThatCannotBeReadIsLoggedAndTriedAgainNextRace)
{
    namespace fs = std::filesystem;
    // Resolved before WorkingDir changes the current directory, so the copy below still reads the
    // real ship scene.
    fs::path const ship = fs::absolute("Data/Sonavex/glider01.vsd");
    DataFolder data({"glider01.vsd"});
    TestSupport::WorkingDir inData(data.Path());
    Ptr<Group> root = Group::Create();
    Ptr<Player> player = Player::Create();
    {
        TestSupport::LogCapture log;
        EXPECT_FALSE(player->Init(root));
        EXPECT_TRUE(log.HasLine("[E] Player::Init: the ship could not be loaded.")) << log.Text();
        EXPECT_FALSE(player->HasShip());
        EXPECT_EQ(root->GetNumChildren(), 0);
        // Exit after a failed Init, with no ship built, must also return.
        player->Exit();
    }
    // With the scene now in the working folder, the same Player, which has no ship to reuse, loads
    // it on this Init.
    fs::copy_file(ship, "Data/Sonavex/glider01.vsd");
    EXPECT_TRUE(player->Init(root));
    EXPECT_TRUE(player->HasShip());
    EXPECT_EQ(root->GetNumChildren(), 2);
    EXPECT_EQ(player->m_Ship->GetNumChildren(), 2);
    player->Exit();
}

TEST_F(PlayerTest, WithoutTheShadowImageTheShipRacesWithoutAShadow)
{
    DataFolder data({"glider01shadow.png"});
    TestSupport::WorkingDir inData(data.Path());
    Ptr<Group> root = Group::Create();
    Ptr<Player> player = Player::Create();
    TestSupport::LogCapture log;
    EXPECT_TRUE(player->Init(root));
    EXPECT_TRUE(log.HasLine("[E] Player::Init: the ship's shadow could not be created.")) << log.Text();
    // The ship itself is still built; only the shadow child is absent.
    EXPECT_EQ(FindShadow(player->m_Ship), nullptr);
    player->Exit();
}
