#pragma once
// The eye of a pass: field of view, clipping range and projection type. The
// draw traversal writes its view and projection matrices.
#include "Velmora/Math/Matrix.h"
#include "Velmora/Math/Vector.h"
#include "Velmora/Scene/Node.h"

namespace Velmora
{
class RenderTarget;

class Camera : public Node
{
    VELMORA_CLASS_ID(Node, "CAM0")

public:
    enum CameraType : I32
    {
        Perspective = 0,
        Orthographic = 1
    };

    static Camera* Create() { return NewObject<Camera>(); }

    Camera();
    ~Camera() override;

    // Full vertical angle in degrees.
    void SetFOV(Fixed fov) { m_FOV = fov; }
    Fixed GetFOV() const { return m_FOV; }
    void SetType(CameraType type) { m_Type = type; }
    CameraType GetType() const { return m_Type; }
    // x = near, y = far.
    void SetClipping(Vector2T<Fixed> const& clipping);
    Vector2T<Fixed> GetClipping() const;
    // Null draws to the screen.
    void SetRenderTarget(RenderTarget* target);
    RenderTarget* GetRenderTarget() const { return m_RenderTarget; }

    Matrix4T<Fixed> const& GetViewMatrix() const { return m_ViewMatrix; }
    Matrix4T<Fixed>& AccessViewMatrix() { return m_ViewMatrix; }
    Matrix4T<Fixed> const& GetProjectionMatrix() const { return m_ProjectionMatrix; }
    Matrix4T<Fixed>& AccessProjectionMatrix() { return m_ProjectionMatrix; }

private:
    Fixed m_FOV;
    Fixed m_Near;
    Fixed m_Far;
    CameraType m_Type = Perspective;
    Ptr<RenderTarget> m_RenderTarget;
    Matrix4T<Fixed> m_ViewMatrix;
    Matrix4T<Fixed> m_ProjectionMatrix;
};
} // namespace Velmora
