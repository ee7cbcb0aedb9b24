// velmora-example: the engine's App with its debug fly camera looking at a lit,
// textured cube made in code.
//
//   velmora-example [frames]
//
// In a window, fly with the keys (the map is logged at start) and leave with
// Escape or by closing the window. Headless, it stops after `frames` frames
// (300 when none are given); with VELMORA_REPLAY, VELMORA_VIRTUAL_CLOCK=1 and
// VELMORA_CAPTURE it gives the same frames and log on every run.
#include <cstdlib>
#include <cstring>
#include <string>

#include "Velmora/App/App.h"
#include "Velmora/Image/Image.h"
#include "Velmora/Scene/Material.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/Texture2D.h"
#include "Velmora/System/Logger.h"
#include "Velmora/System/System.h"

#if defined(VELMORA_PLATFORM_HOST)
#include "host/engine/KeyboardInput.h"
#include "host/engine/XlibLeaks.h"
#endif

using namespace Velmora;

namespace
{
// A headless run without a frame count still ends.
int const HeadlessFrames = 300;

// A 64 x 64 checkerboard in two warm colours with a dark frame, so that the
// faces and their orientation read clearly.
Image* MakeCheckerImage()
{
    int const size = 64;
    Image* image = Image::Create();
    if (!image->Allocate(Image::FormatRGB, size, size))
        return image;
    unsigned char* p = image->GetDataPtr();
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            bool const frame = x < 3 || y < 3 || x >= size - 3 || y >= size - 3;
            bool const light = ((x / 8) + (y / 8)) % 2 == 0;
            unsigned char r = light ? 240 : 200;
            unsigned char g = light ? 200 : 80;
            unsigned char b = light ? 140 : 40;
            if (frame)
                r = 60, g = 30, b = 20;
            // A brighter corner cell shows which way up the texture lies.
            if (x >= 8 && x < 16 && y >= 8 && y < 16)
                r = 250, g = 250, b = 230;
            *p++ = r;
            *p++ = g;
            *p++ = b;
        }
    }
    return image;
}

// A cube of edge 2 around the origin: four vertices per face with the face's
// normal and the whole texture on each face, counter-clockwise from outside.
PolygonGeometry* MakeCube()
{
    struct Face
    {
        Vector3T<float> n, u, v; // normal and the face's axes, u x v = n
    };
    Face const faces[6] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    float const corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

    Array<Vector3T<float>> vertices;
    Array<Vector3T<float>> normals;
    Array<Vector2T<float>> coords;
    Array<unsigned short> indices;
    for (Face const& f : faces)
    {
        unsigned short const base = static_cast<unsigned short>(vertices.size());
        for (auto const& c : corners)
        {
            vertices.push_back(f.n + f.u * c[0] + f.v * c[1]);
            normals.push_back(f.n);
            coords.push_back(Vector2T<float>((c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f));
        }
        unsigned short const quad[6] = {0, 1, 2, 0, 2, 3};
        for (unsigned short i : quad)
            indices.push_back(static_cast<unsigned short>(base + i));
    }

    PolygonGeometry* cube = PolygonGeometry::Create();
    cube->SetVertexArray(vertices);
    cube->SetNormalArray(normals);
    cube->SetTexCoordArray(0, coords);
    cube->SetIndexArray(indices);
    return cube;
}

class ExampleApp : public App
{
public:
    ExampleApp() : m_FrameLimit(0), m_Frames(0) {}
    ~ExampleApp() override {}

    // 0: until Escape or the window is closed.
    void SetFrameLimit(int frames) { m_FrameLimit = frames; }

    bool Init(int argc, char** argv) override
    {
        if (!App::Init(argc, argv))
            return false;
        m_Render->SetColorClearValue(Vector4T<float>(0.10f, 0.12f, 0.20f, 1.0f));
        m_Camera->SetClipping(Vector2T<Fixed>(Fixed(0.25f), Fixed(100)));

        // The light shines down from the upper left; a little ambient light
        // keeps the faces turned away from it visible.
        m_LightTransform->SetRotation(Vector3T<Fixed>(-50, -20, 0));
        Light* ambient = Light::Create();
        ambient->SetParent(m_SceneTransform);
        ambient->SetColor(Vector3T<float>(0.3f, 0.3f, 0.3f));
        ambient->SetType(Light::Ambient);
        ambient->SetName("Ambient");

        Texture2D* texture = Texture2D::Create();
        texture->SetImage(MakeCheckerImage());
        Material* material = Material::Create();
        material->SetAmbientColor(Vector4T<float>(1.0f, 1.0f, 1.0f, 1.0f));
        material->SetDiffuseColor(Vector4T<float>(1.0f, 1.0f, 1.0f, 1.0f));
        Shader* shader = Shader::Create();
        shader->SetTexture(0, texture);
        shader->SetMaterial(material);
        shader->SetLightingEnabled(true);

        m_CubeTransform = Transform::Create();
        m_CubeTransform->SetParent(m_SceneTransform);
        m_CubeTransform->SetName("CubeTransform");
        PolygonGeometry* cube = MakeCube();
        cube->SetParent(m_CubeTransform);
        cube->SetShader(shader);
        cube->SetName("Cube");
        return true;
    }

    bool RequestExit() override
    {
        if (App::RequestExit() || IsPressed(Input::ButtonMenu))
            return true;
        return m_FrameLimit > 0 && m_Frames >= m_FrameLimit;
    }

    void ProcessFrame() override
    {
        App::ProcessFrame();
        ++m_Frames;
    }

    // The cube turns slowly, 30 degrees per second, from the frame clock.
    void ProcessAnimations() override
    {
        App::ProcessAnimations();
        m_CubeTransform->SetRotation(Vector3T<Fixed>(Fixed(30), m_Time * Fixed(30), Fixed(0)));
    }

    void Exit() override
    {
        Vector3T<Fixed> const p = m_CameraTransform->GetTranslation();
        Vector3T<Fixed> const r = m_CameraTransform->GetRotation();
        Logger::Instance()
            ->p("[I] ")
            .p("Example: ")
            .p(m_Frames)
            .p(" frames, time ")
            .p(m_Time.GetRaw())
            .p(", camera at (")
            .p(p.x.GetRaw())
            .p(", ")
            .p(p.y.GetRaw())
            .p(", ")
            .p(p.z.GetRaw())
            .p("), turned (")
            .p(r.x.GetRaw())
            .p(", ")
            .p(r.y.GetRaw())
            .p(", ")
            .p(r.z.GetRaw())
            .p(") (16.16)")
            .pLF();
        m_CubeTransform = nullptr;
        App::Exit();
    }

private:
    Ptr<Transform> m_CubeTransform;
    int m_FrameLimit;
    int m_Frames;
};

// A whole positive number of frames; false for anything else.
bool ParseFrames(char const* text, int& frames)
{
    if (!text || !*text || std::strlen(text) > 9)
        return false;
    for (char const* c = text; *c; ++c)
    {
        if (*c < '0' || *c > '9')
            return false;
    }
    frames = std::atoi(text);
    return frames > 0;
}

void LogKeyMap()
{
#if defined(VELMORA_PLATFORM_HOST)
    int count = 0;
    KeyboardInput::Key const* keys = KeyboardInput::GetKeyMap(count);
    Logger::Instance()
        ->p("[I] ")
        .p("Keys: arrows move, A/B turn, X/Y pitch, L/R turn the light, Escape leaves.")
        .pLF();
    for (int i = 0; i < count; ++i)
        Logger::Instance()->p("[D] ").p("  key ").p(keys[i].m_Name).p(" = button ").px(keys[i].m_Mask).pLF();
#endif
}

bool HasWindow()
{
#if defined(VELMORA_PLATFORM_HOST)
    return KeyboardInput::HasWindow();
#else
    return true;
#endif
}

int Run(int argc, char** argv)
{
    int frames = 0;
    if (argc > 2 || (argc == 2 && !ParseFrames(argv[1], frames)))
    {
        Logger::Instance()
            ->p("[E] ")
            .p("usage: velmora-example [frames], frames a whole number above 0.")
            .pLF();
        return 2;
    }
    Ptr<ExampleApp> app = NewObject<ExampleApp>();
    if (!app->Init(argc, argv))
        return 1;
    if (frames == 0 && !HasWindow())
    {
        frames = HeadlessFrames;
        Logger::Instance()->p("[I] ").p("No window: stopping after ").p(frames).p(" frames.").pLF();
    }
    app->SetFrameLimit(frames);
    if (HasWindow())
        LogKeyMap();
    Logger::Instance()->p("[I] ").p("App Initialized. Entering MainLoop.").pLF();
    app->RunMainLoop();
    Logger::Instance()->p("[I] ").p("MainLoop Left.").pLF();
    app->Exit();
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    Logger::Init(">console");
    System::Init();
    int const result = Run(argc, argv);
    System::Exit();
    Logger::Exit();
    return result;
}
