/*
 * Builds and attaches the ship for a race or for a ghost. Init and InitGhost first reset the
 * motion fields, then call BuildShip only when no model is loaded, so later races reuse the same
 * nodes. Only the player's version also hangs the camera rig. BuildShip creates the transform
 * nodes once, loads the model under m_Ship, gives every polygon geometry in it one shared shader,
 * and adds a shadow quad for the player's ship alone. Exit detaches the nodes without releasing
 * them.
 */
#include "Race/Player.h"

#include "Flow/DataPaths.h"
#include "Flow/Layout.h"
#include "Race/RaceColors.h"
#include "Velmora/Import/ImportVSD.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/Scene/SearchTree.h"
#include "Velmora/Scene/ShaderHelpers.h"
#include "Velmora/System/Logger.h"

using namespace Velmora;

namespace
{
// Converts a raw fixed-point value to float, for the shadow's corners.
float F(I32 raw)
{
    return Fixed::FromRaw(raw).ToFloat();
}

// A flat quad just above the road under the ship, blended in late so that
// it lies on the road and under the ship.
void AddShadow(Group* ship)
{
    // If the texture fails, only the shadow is skipped and the ship still builds successfully.
    Ptr<Shader> shader =
        CreateTexturedShader(DataPaths::Get(DataPaths::ShipShadow), false, Shader::BlendOpaque);
    if (!shader)
    {
        Logger::Instance()->p("[E] ").p("Player::Init: the ship's shadow could not be created.").pLF();
        return;
    }
    shader->SetBlendMode(Shader::BlendAlpha);
    shader->SetLayer(Layout::ShipLayer);

    Ptr<PolygonGeometry> shadow = PolygonGeometry::Create();
    float const x = F(111411), y = F(9830), back = F(-45876), front = F(85196);
    shadow->SetVertexArray({{-x, y, back}, {-x, y, front}, {x, y, back}, {x, y, front}});
    shadow->SetTexCoordArray(0, {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}});
    // The triangles 0-1-2 and 1-3-2 cover the rectangle whose corners alternate back and front on
    // each side.
    shadow->SetIndexArray({0, 1, 2, 1, 3, 2});
    shadow->SetShader(shader);
    shadow->SetStatic(0xFFFFFFFFu);
    shadow->SetParent(ship);
}
} // namespace

Player::Player() : m_Lane(0) {}

Player::~Player() {}

void Player::ResetMotion()
{
    m_Speed = Fixed(0);
    // The rates and limits are restored too, so a change made during one race does not carry into
    // the next.
    m_LateralSpeed = Fixed(40);
    m_TargetOffset = Fixed(0);
    m_Offset = Fixed(0);
    m_Lane = 0;
    m_MaxBank = Fixed(20);
    m_BankRate = Fixed(160);
    m_BankTarget = Fixed(0);
    m_Bank = Fixed(0);
    // A shake end of -1 lies before song time 0, so a race starts without shaking.
    m_ShakeUntil = Fixed(-1);
}

bool Player::Init(Group* parent)
{
    ResetMotion();
    // A model left from an earlier race is kept; if loading fails, nothing is attached and false
    // is returned.
    if (!m_Model && !BuildShip(false, nullptr))
        return false;
    m_CameraRig->SetParent(parent);
    m_Ship->SetParent(parent);
    return true;
}

bool Player::InitGhost(Group* parent, Texture* shipTexture)
{
    ResetMotion();
    if (!m_Model && !BuildShip(true, shipTexture))
        return false;
    m_Ship->SetParent(parent);
    return true;
}

bool Player::BuildShip(bool ghost, Texture* shipTexture)
{
    // The nodes are created only once; a retry after a failed load reuses them and only reloads
    // the model.
    if (!m_Ship)
    {
        m_Ship = LookTransform::Create();
        m_Ship->SetRotationOrder(Transform::ZXY);
        m_CameraRig = LookTransform::Create();
        m_ChaseCamera = Camera::Create();
        m_ChaseCamera->SetParent(m_CameraRig);
    }

    m_Model = Import::ImportVSD(DataPaths::Get(DataPaths::ShipModel));
    if (!m_Model)
    {
        Logger::Instance()->p("[E] ").p("Player::Init: the ship could not be loaded.").pLF();
        return false;
    }
    m_Model->SetParent(m_Ship);
    // The model is raised on m_Ship and turned 180 degrees about y; Race's placement later sets
    // the rotation again with the roll in z, keeping that 180.
    m_Model->SetTranslation(Vector3T<Fixed>(Fixed(0), Fixed::FromRaw(19660), Fixed(0)));
    m_Model->SetRotation(Vector3T<Fixed>(Fixed(0), Fixed(180), Fixed(0)));

    if (ghost)
    {
        // Blended without writing depth, before the player's ship: the ghost
        // never covers it.
        m_ModelShader = CreateColorShader(RaceColors::Ghost, false);
        // The ghost uses the texture passed in instead of loading its own.
        m_ModelShader->SetTexture(0, shipTexture);
        m_ModelShader->SetBlendMode(Shader::BlendAlpha);
        m_ModelShader->SetLayer(Layout::GhostLayer);
    }
    else
    {
        m_ModelShader = CreateTexturedShader(DataPaths::Get(DataPaths::ShipTexture), false, Shader::BlendOpaque);
    }
    Array<Ptr<PolygonGeometry>> geometries;
    // Collects every polygon geometry under the model so that all of them share m_ModelShader.
    SearchTreeType<PolygonGeometry>(m_Model, geometries);
    for (Ptr<PolygonGeometry> const& geometry : geometries)
    {
        geometry->SetShader(m_ModelShader);
        geometry->SetStatic(0xFFFFFFFFu);
    }

    if (!ghost)
        AddShadow(m_Ship);
    return true;
}

void Player::Exit()
{
    // The null checks allow Exit before any build has succeeded.
    if (m_Ship)
        m_Ship->SetParent(nullptr);
    if (m_CameraRig)
        m_CameraRig->SetParent(nullptr);
}
