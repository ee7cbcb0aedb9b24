#pragma once
// The player's ship and the chase camera behind it. The ship rides the
// highway on one of five sideways positions (lanes -2 ... 2) and rolls while
// it changes lane; the race step (Race) places both every frame. The nodes
// are built on the first race and kept for every later one. The ghost of a
// best run is a Player too, moved by the same rules, without the camera.
#include "Velmora/Math/Fixed.h"
#include "Velmora/Memory/Memory.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/Scene/Camera.h"
#include "Velmora/Scene/Group.h"
#include "Velmora/Scene/LookTransform.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/Texture.h"
#include "Velmora/Scene/Transform.h"

class Player
{
public:
    static Player* Create() { return Velmora::NewObject<Player>(); }

    Player();
    ~Player();
    Player(Player const&) = delete;
    Player& operator=(Player const&) = delete;

    // Resets the motion for a new race, builds the ship when it is not there
    // yet, then hangs the camera rig and the ship under `parent`. False (logged,
    // nothing attached) when the ship's scene cannot be read.
    bool Init(Velmora::Group* parent);
    // The same for the ghost of a best run: the ship's model with the player's
    // ship texture (shared), translucent in the ghost's tint and without a
    // shadow, under `parent`; no camera rig.
    bool InitGhost(Velmora::Group* parent, Velmora::Texture* shipTexture);
    // Takes the ship and the camera rig out of the scene; both are kept.
    void Exit();
    // The ship exists with its model.
    bool HasShip() const { return m_Ship && m_Model; }

    Velmora::Ptr<Velmora::LookTransform> m_Ship;      // places the ship on the road
    Velmora::Ptr<Velmora::LookTransform> m_CameraRig; // carries the chase camera
    Velmora::Ptr<Velmora::Transform> m_Model;         // the ship's scene, child of m_Ship
    Velmora::Ptr<Velmora::Shader> m_ModelShader;
    Velmora::Ptr<Velmora::Camera> m_ChaseCamera; // child of m_CameraRig
    Velmora::Fixed m_Speed;                      // 0.1 x road distance covered in the next quarter second
    Velmora::Fixed m_LateralSpeed;               // sideways speed, units per second
    Velmora::Fixed m_TargetOffset;               // sideways position the ship moves to
    Velmora::Fixed m_Offset;                     // current sideways position, along the road's side vector
    int m_Lane;                                  // target lane, -2 ... 2
    Velmora::Fixed m_MaxBank;                    // largest roll, degrees
    Velmora::Fixed m_BankRate;                   // roll speed, degrees per second
    Velmora::Fixed m_BankTarget;                 // roll the ship turns towards
    Velmora::Fixed m_Bank;                       // current roll, degrees
    Velmora::Fixed m_ShakeUntil;                 // song time until which the camera shakes after a mine

private:
    void ResetMotion();
    bool BuildShip(bool ghost, Velmora::Texture* shipTexture);
};
