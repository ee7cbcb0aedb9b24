/*
 * Each Draw clears the last frame's collections and walks the scene from the root with
 * UpdateMatrices. The walk refreshes world matrices and gathers the chosen camera, lights, fogs,
 * drawables sorted into layers, and interface groups. It then runs one scene pass per collected
 * camera and one overlay pass per interface group. Collected entries point at world matrices held
 * in transforms, so they hold only while the tree is unchanged during Draw. Transforms are stamped
 * with the frame number so PrepareCurrentCamera can tell that the camera's parent was refreshed
 * this frame.
 */
#include "Velmora/Scene/DrawTree.h"

#include <algorithm>
#include <cstdint>

#include "Velmora/Render/Render.h"
#include "Velmora/Scene/RenderTarget.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/System/Logger.h"

namespace Velmora
{
namespace
{
void LogError(const char* text)
{
    Logger::Instance()->p("[E] ").p(text).pLF();
}

// Drawables that share a shader come together, the newest shader first (as
// descending addresses would give on a heap that grows upwards, but the same
// on every run: addresses vary with the address space layout and with the
// allocations of other threads); no shader last. Equal shaders keep their
// collection order, so a frame draws the same way every time.
struct ByShaderDescending
{
    // Orders by shader serial, highest first. Example: serials 7, none, 3, 7 give 7, 7, 3, none.
    bool operator()(TraverseInfoT<Drawable> const* a, TraverseInfoT<Drawable> const* b) const
    {
        Shader const* sa = a->m_Node->GetShader();
        Shader const* sb = b->m_Node->GetShader();
        U32 const na = sa ? sa->GetSerial() : 0u;
        U32 const nb = sb ? sb->GetSerial() : 0u;
        if (na != nb)
            return na > nb;
        // The entries point into one layer array in collection order, so their addresses break
        // ties in that order and keep the ordering strict.
        return std::less<TraverseInfoT<Drawable> const*>()(a, b);
    }
};
} // namespace

DrawTree::DrawTree() : m_AmbientColor(0.0f, 0.0f, 0.0f) {}

DrawTree::~DrawTree() {}

void DrawTree::SetRenderer(Render* renderer)
{
    m_Renderer = renderer;
}
Render* DrawTree::GetRenderer() const
{
    return m_Renderer;
}
void DrawTree::SetSceneRoot(Transform* root)
{
    m_SceneRoot = root;
}
Transform* DrawTree::GetSceneRoot() const
{
    return m_SceneRoot;
}
void DrawTree::SetCamera(Camera* camera)
{
    m_Camera = camera;
}
Camera* DrawTree::GetCamera() const
{
    return m_Camera;
}

void DrawTree::ClearDrawables()
{
    for (Array<DrawableInfo>& layer : m_Layers)
        layer.clear();
}

void DrawTree::ClearAll()
{
    ClearDrawables();
    m_Lights.clear();
    m_Cameras.clear();
    m_InterfaceGroups.clear();
    m_Fogs.clear();
    m_AmbientColor = Vector3T<float>(0.0f, 0.0f, 0.0f);
    m_CurrentCamera = nullptr;
    m_CurrentInterfaceGroup = nullptr;
}

void DrawTree::Draw()
{
    if (!m_SceneRoot)
    {
        LogError("DrawTree::Draw: SceneRoot must NOT be 0.");
        return;
    }
    if (!m_Renderer)
    {
        LogError("DrawTree::Draw: Renderer must NOT be 0.");
        return;
    }

    // Must come before the walk: the ambient colour is summed during it, and the lists are
    // appended to.
    ClearAll();
    // Only the root's parent matrix; it is a local and is used only while this Draw runs.
    Matrix4T<Fixed> const identity = Matrix4T<Fixed>::Identity;
    UpdateMatrices(m_SceneRoot, &identity, 0);

    // Only SetCamera's camera is collected, so this also fires when none was set or it isn't
    // reached through enabled nodes.
    if (m_Cameras.empty())
    {
        LogError("DrawTree::Draw: No Cameras within SceneTree.");
        return;
    }

    // Cameras that render into a target go first, so their pictures are ready
    // when the screen pass uses them. Insertion sort: stable, no allocation.
    for (std::size_t i = 1; i < m_Cameras.size(); ++i)
    {
        TraverseInfoT<Camera> const entry = m_Cameras[i];
        // Screen cameras stay where they are; a camera with a target moves ahead of every screen
        // camera before it. Example: [screen A, target B] becomes [B, A].
        if (!entry.m_Node->GetRenderTarget())
            continue;
        std::size_t j = i;
        while (j > 0 && !m_Cameras[j - 1].m_Node->GetRenderTarget())
        {
            m_Cameras[j] = m_Cameras[j - 1];
            --j;
        }
        m_Cameras[j] = entry;
    }

    for (TraverseInfoT<Camera> const& camera : m_Cameras)
    {
        m_CurrentCamera = camera.m_Node;
        // A camera that can't be prepared loses only its own pass.
        if (!PrepareCurrentCamera())
            continue;
        PrepareRendererScene();
        SetLighting();
        SetFog();
        DrawNodes(true);
    }

    // Each group gets its own pass, in collection order, with its own drawables.
    for (TraverseInfoT<InterfaceGroup> const& group : m_InterfaceGroups)
    {
        m_CurrentInterfaceGroup = group.m_Node;
        // Removes the scene's drawables, so only this group's subtree is drawn.
        ClearDrawables();
        Matrix4T<Fixed> const overlayIdentity = Matrix4T<Fixed>::Identity;
        // Overlay mode starts from identity, so transforms above the group don't apply; inside it,
        // only drawables are collected.
        UpdateMatrices(group.m_Node, &overlayIdentity, 1);
        PrepareRendererUI();
        // No sorting here: overlay drawables keep traversal order within each layer.
        DrawNodes(false);
    }

    // Incremented only after the frame, so every stamp set during this frame equals m_FrameNumber.
    ++m_FrameNumber;
}

// Depth first in child order; a disabled node prunes its whole subtree. overlay is 0 for the scene
// walk and 1 inside an interface group.
void DrawTree::UpdateMatrices(Node* node, Matrix4T<Fixed> const* parent, int overlay)
{
    if (!node || node->m_Enabled == 0)
        return;

    Matrix4T<Fixed> const* m = parent;
    if (Transform* transform = node->Cast<Transform>())
    {
        transform->ComputeLocalMatrix();
        // The world matrix is the local matrix times the parent's, in the library's multiplication
        // order; nodes that aren't transforms pass the parent's matrix on unchanged.
        transform->AccessWorldMatrix() = transform->GetLocalMatrixRef() * *parent;
        transform->SetUpdateStamp(m_FrameNumber);
        m = &transform->GetWorldMatrix();
    }

    // A group is only recursed into; it is never also collected as a drawable, light or camera.
    if (Group* group = node->Cast<Group>())
    {
        if (overlay == 0)
        {
            if (InterfaceGroup* ui = group->Cast<InterfaceGroup>())
            {
                // Its subtree belongs to the overlay pass.
                m_InterfaceGroups.push_back(TraverseInfoT<InterfaceGroup>{ui, m});
                return;
            }
        }
        for (Ptr<Node> const& child : group->GetChildren())
            UpdateMatrices(child, m, overlay);
        return;
    }

    if (Drawable* drawable = node->Cast<Drawable>())
    {
        int layer = DefaultLayer;
        if (Shader* shader = drawable->GetShader())
        {
            layer = shader->GetLayer();
            // Example: a shader layer of 40 is logged and the drawable skipped; a drawable without
            // a shader goes into layer 8.
            if (layer < 0 || layer >= NumLayers)
            {
                Logger::Instance()
                    ->p("[E] ")
                    .p("DrawTree::UpdateMatrices: shader layer ")
                    .p(layer)
                    .p(" is outside 0..31; drawable skipped.")
                    .pLF();
                return;
            }
        }
        m_Layers[layer].push_back(DrawableInfo{drawable, m});
        return;
    }

    // Inside an overlay, fog, lights and cameras are ignored.
    if (overlay != 0)
        return;

    if (Fog* fog = node->Cast<Fog>())
    {
        m_Fogs.push_back(TraverseInfoT<Fog>{fog, m});
    }
    else if (Light* light = node->Cast<Light>())
    {
        if (light->GetType() == Light::Ambient)
        {
            Vector3T<float> const c = light->GetColor();
            // Ambient lights add up unclamped: two red parts of 0.6 give 1.2.
            m_AmbientColor.x += c.x;
            m_AmbientColor.y += c.y;
            m_AmbientColor.z += c.z;
        }
        else
        {
            m_Lights.push_back(TraverseInfoT<Light>{light, m});
        }
    }
    else if (Camera* camera = node->Cast<Camera>())
    {
        if (camera == m_Camera.Get())
            m_Cameras.push_back(TraverseInfoT<Camera>{camera, m});
    }
}

// Builds the view as the inverse of the parent transform's world matrix and the projection from
// the clipping range, the type and the aspect. It logs and returns false when there is no parent
// transform, when that parent is stale, or when the type is unknown.
bool DrawTree::PrepareCurrentCamera()
{
    Camera* camera = m_CurrentCamera;
    Transform* parent = camera->GetParentTransform();
    if (!parent)
    {
        LogError("DrawTree::PrepareCurrentCamera: m_CurrentCamera has no ParentTransform.");
        return false;
    }
    // The stamp shows that this frame's walk refreshed the parent; otherwise its world matrix
    // would be left from an earlier frame.
    if (parent->GetUpdateStamp() != m_FrameNumber)
    {
        LogError("DrawTree::PrepareCurrentCamera: m_CurrentCamera was not updated.");
        return false;
    }

    Matrix4T<Fixed>& view = camera->AccessViewMatrix();
    view = parent->GetWorldMatrix();
    view.InvertAffine();

    Fixed aspect = m_Renderer->GetAspect();
    // A render target's aspect replaces the screen's.
    if (RenderTarget* target = camera->GetRenderTarget())
        aspect = target->GetAspect();

    Vector2T<Fixed> const clip = camera->GetClipping();
    Fixed const n = clip.x;
    Fixed const f = clip.y;
    switch (camera->GetType())
    {
    case Camera::Perspective:
    {
        // Shifting the raw value right by one halves the field of view. w is the tangent of that
        // half angle.
        Fixed const w = Fixed::Tan(Fixed::FromRaw(camera->GetFOV().GetRaw() >> 1));
        Fixed const wn = (-w) * n;
        Fixed const nw = n * w;
        // Example: with w = 1 and n = 1, the near plane spans -aspect…aspect across and -1…1 up.
        camera->AccessProjectionMatrix().MakeFrustumPerspective(aspect * wn, aspect * nw, wn, nw, n, f);
        return true;
    }
    case Camera::Orthographic:
        // The half height equals the near distance, so the box size depends on the near clip, not
        // on the field of view. With n = 1 and aspect 4/3, x runs from -1.33 to 1.33.
        camera->AccessProjectionMatrix().MakeFrustumOrthographic(aspect * (-n), aspect * n, -n, n, n, f);
        return true;
    default:
        LogError("DrawTree::PrepareCurrentCamera: unsupported CameraType used.");
        return false;
    }
}

void DrawTree::PrepareRendererScene()
{
    Camera* camera = m_CurrentCamera;
    m_Renderer->SetTarget(camera->GetRenderTarget());
    m_Renderer->Clear(3);
    m_Renderer->SetProjectionMatrix(camera->GetProjectionMatrix());
    m_Renderer->SetViewMatrix(camera->GetViewMatrix());
}

void DrawTree::PrepareRendererUI()
{
    m_Renderer->SetProjectionMatrix(m_CurrentInterfaceGroup->GetProjectionMatrix());
    // Overlay pixels need no camera: the view is identity and the group's own matrix does the
    // projection.
    m_Renderer->SetViewMatrix(Matrix4T<Fixed>::Identity);
}

void DrawTree::SetLighting()
{
    m_Renderer->SetAmbientLight(m_AmbientColor);
    // The count is sent first, then each light by index with its world matrix.
    m_Renderer->SetLights(static_cast<short>(m_Lights.size()));
    for (std::size_t i = 0; i < m_Lights.size(); ++i)
        m_Renderer->SetLight(static_cast<short>(i), m_Lights[i].m_Node, *m_Lights[i].m_Matrix);
}

void DrawTree::SetFog()
{
    // Only the first fog in traversal order is used; null is passed when there is none.
    m_Renderer->SetFog(m_Fogs.empty() ? nullptr : m_Fogs.front().m_Node);
}

void DrawTree::DrawNodes(bool sort)
{
    // Layers are drawn from 0 upward, so lower layers are drawn first.
    for (Array<DrawableInfo> const& layer : m_Layers)
    {
        if (layer.empty())
            continue;
        m_Sorted.clear();
        for (DrawableInfo const& entry : layer)
            m_Sorted.push_back(&entry);
        if (sort && m_Sorted.size() >= 2)
            std::sort(m_Sorted.begin(), m_Sorted.end(), ByShaderDescending());
        for (DrawableInfo const* entry : m_Sorted)
        {
            Drawable* drawable = entry->m_Node;
            // The shader and colour multiplier are set for every drawable, even when the shader
            // repeats.
            m_Renderer->SetShader(drawable->GetShader(), drawable->GetColorMul());
            m_Renderer->Draw(drawable, *entry->m_Matrix);
        }
    }
}
} // namespace Velmora
