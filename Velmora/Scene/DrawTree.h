#pragma once
// Turns the scene graph into renderer calls once per frame: refreshes world
// matrices, collects the camera, lights, fog, drawables (in 32 layers) and
// interface groups, draws the scene through the camera and then every
// interface group as a flat overlay.
#include "Velmora/Math/Matrix.h"
#include "Velmora/Math/Vector.h"
#include "Velmora/Memory/Object.h"
#include "Velmora/Scene/Camera.h"
#include "Velmora/Scene/Drawable.h"
#include "Velmora/Scene/Fog.h"
#include "Velmora/Scene/InterfaceGroup.h"
#include "Velmora/Scene/Light.h"
#include "Velmora/Scene/Transform.h"

namespace Velmora
{
class Render;

// One collected node and the world matrix that applies to it. The matrix
// lives in a transform (or in the traversal's starting identity), so entries
// stay valid for the frame.
template<class T>
struct TraverseInfoT
{
    T* m_Node;
    Matrix4T<Fixed> const* m_Matrix;
};

class DrawTree : public Object
{
    VELMORA_CLASS_ID(Object, "DRT0")

public:
    static constexpr int NumLayers = 32;
    // Layer of a drawable without a shader.
    static constexpr int DefaultLayer = 8;

    static DrawTree* Create() { return NewObject<DrawTree>(); }

    DrawTree();
    ~DrawTree() override;

    virtual void SetRenderer(Render* renderer);
    virtual Render* GetRenderer() const;
    virtual void SetSceneRoot(Transform* root);
    virtual Transform* GetSceneRoot() const;
    // Only this camera is collected; any other camera in the scene is ignored.
    virtual void SetCamera(Camera* camera);
    virtual Camera* GetCamera() const;
    // One frame. Never swaps buffers.
    virtual void Draw();

    // The steps of a frame.
    void UpdateMatrices(Node* node, Matrix4T<Fixed> const* parent, int overlay);
    bool PrepareCurrentCamera();
    void PrepareRendererScene();
    void PrepareRendererUI();
    void SetLighting();
    void SetFog();
    void DrawNodes(bool sort);
    void ClearDrawables();
    void ClearAll();

    U32 GetFrameNumber() const { return m_FrameNumber; }
    Vector3T<float> GetAmbientColor() const { return m_AmbientColor; }

protected:
    typedef TraverseInfoT<Drawable> DrawableInfo;

    Array<DrawableInfo> m_Layers[NumLayers];
    Array<DrawableInfo const*> m_Sorted;
    Array<TraverseInfoT<Light>> m_Lights;
    Array<TraverseInfoT<Camera>> m_Cameras;
    Array<TraverseInfoT<InterfaceGroup>> m_InterfaceGroups;
    Array<TraverseInfoT<Fog>> m_Fogs;
    Vector3T<float> m_AmbientColor;
    Ptr<Camera> m_CurrentCamera;
    Ptr<InterfaceGroup> m_CurrentInterfaceGroup;
    Ptr<Transform> m_SceneRoot;
    Ptr<Render> m_Renderer;
    Ptr<Camera> m_Camera;
    U32 m_FrameNumber = 0;
};
} // namespace Velmora
