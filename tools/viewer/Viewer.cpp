// velmora-viewer: shows a model (VSD, MS3D or OBJ) lit, or a sample of a font.
//
//   velmora-viewer MODEL [--frames N]
//   velmora-viewer --font FONT [--size PIXELS] [--frames N]
//
// The model is centred, turned a little towards the viewer and scaled so that
// any model fills the screen; one directional light and some ambient light
// shine on it. A VSD or OBJ model takes "NAME.png" beside it as its texture
// when the file exists (scene files carry no textures); an MS3D model names its
// own. The debug fly camera moves around it (keys as velmora-example).
//
// FONT is a font's image and glyph file without their extensions
// (Data/Fonts/04b03 for Data/Fonts/04b03.png and .gly), PIXELS its line height
// (the tallest glyph when not given). The sample shows six
// pages, 60 frames each: every printable character, then the game's five help
// texts laid out as its help panel does.
//
// Headless it stops after N frames (60 for a model, 360 for a font when none
// are given); with VELMORA_REPLAY, VELMORA_VIRTUAL_CLOCK=1 and VELMORA_CAPTURE
// it gives the same frames on every run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Velmora/App/App.h"
#include "Velmora/Image/Image.h"
#include "Velmora/Import/ImportGlyphData.h"
#include "Velmora/Import/ImportMS3D.h"
#include "Velmora/Import/ImportOBJ.h"
#include "Velmora/Import/ImportPNG.h"
#include "Velmora/Import/ImportVSD.h"
#include "Velmora/Scene/FontTexture2D.h"
#include "Velmora/Scene/InterfaceGroup.h"
#include "Velmora/Scene/Material.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/Scene/SearchTree.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/TextGeometry.h"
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
int const ModelFrames = 60;
int const FramesPerPage = 60;

// The game's help texts, one page each after the character page.
char const* const HelpTexts[] = {
    "- Sonavex - \n\nA freeware game brought to you by\nMorwin (code) and Pelloq (graphics).\n\nPress "
    "'Select' "
    "to get to the song selection.\nPress 'Menu' to exit the game.",
    "- Song Selection -\n\nSelect a song you want to play with.\n\nPress 'B' to start playing a song (or to "
    "enter a folder).\nPress 'X' to show the hiscore of the selected song.\nPress 'Menu' to return to the "
    "main "
    "menu.",
    "- Analyzing Song -\n\nThe selected song is getting analyzed to create the race track.\nThe result is "
    "then "
    "saved for later reuse.\n\nPress 'Menu' to stop analyzation.",
    "- How to Play -\n\nMove the ship using 'Left/Right' or 'A/B'.\nSkip 2 lanes by simultaneously pressing "
    "Left/A or Right/B.\n\nA blue capsule scores 100 points while a red mine takes 250.\nA full energybar "
    "absorbs the points taken by red mine.",
    "- High Scores -\n\nTop 10 scores are shown for each song separately.\n\nPress 'Up/Down' to select a "
    "character.\nPress 'Right/B' to move to the next position.\nPress 'Left/X' to move to the previous "
    "position.\nPress 'Menu' when finished.",
};
int const PageCount = 1 + static_cast<int>(sizeof(HelpTexts) / sizeof(HelpTexts[0]));

// The help panel's title colour.
Vector4T<float> const TitleColor(89.0f / 255.0f, 192.0f / 255.0f, 223.0f / 255.0f, 1.0f);

bool EndsWith(std::string const& s, char const* suffix)
{
    std::string const end(suffix);
    if (s.size() < end.size())
        return false;
    for (std::size_t i = 0; i < end.size(); ++i)
    {
        char c = s[s.size() - end.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != end[i])
            return false;
    }
    return true;
}

bool FileExists(std::string const& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

Ptr<Transform> LoadModel(std::string const& path)
{
    if (EndsWith(path, ".vsd"))
        return Import::ImportVSD(path);
    if (EndsWith(path, ".ms3d"))
        return Import::ImportMS3D(path);
    if (EndsWith(path, ".obj"))
    {
        Ptr<PolygonGeometry> mesh = Import::ImportOBJ(path);
        if (!mesh)
            return nullptr;
        Ptr<Transform> root = Transform::Create();
        mesh->SetParent(root);
        return root;
    }
    Logger::Instance()->p("[E] ").p("Viewer: ").p(path).p(" is no .vsd, .ms3d or .obj file.").pLF();
    return nullptr;
}

// Every geometry gets a lit shader with a material; one without a texture
// takes the model's own image when there is one.
void PrepareShaders(Transform* root, std::string const& modelPath)
{
    std::size_t const dot = modelPath.find_last_of('.');
    std::string const imagePath = modelPath.substr(0, dot) + ".png";
    Ptr<Texture2D> texture;
    if (!EndsWith(modelPath, ".ms3d") && FileExists(imagePath))
    {
        // OBJ texture coordinates are read with v turned over, which suits
        // an image stored top down; scene files count v from the bottom row.
        Ptr<Image> image = Import::ImportPNG(imagePath, !EndsWith(modelPath, ".obj"));
        if (image)
        {
            texture = Texture2D::Create();
            texture->SetImage(image);
            Logger::Instance()->p("[I] ").p("Viewer: texture ").p(imagePath).pLF();
        }
    }
    Array<Ptr<PolygonGeometry>> geometries;
    SearchTreeType<PolygonGeometry>(root, geometries);
    for (Ptr<PolygonGeometry> const& g : geometries)
    {
        Shader* shader = g->GetShader();
        if (!shader)
        {
            shader = Shader::Create();
            g->SetShader(shader);
        }
        if (!shader->GetMaterial())
        {
            Material* material = Material::Create();
            material->SetAmbientColor(Vector4T<float>(1.0f, 1.0f, 1.0f, 1.0f));
            material->SetDiffuseColor(Vector4T<float>(1.0f, 1.0f, 1.0f, 1.0f));
            shader->SetMaterial(material);
        }
        if (!shader->GetTexture(0) && texture)
            shader->SetTexture(0, texture);
        shader->SetLightingEnabled(true);
    }
}

struct Bounds
{
    float m_Min[3] = {1e30f, 1e30f, 1e30f};
    float m_Max[3] = {-1e30f, -1e30f, -1e30f};
    int m_Vertices = 0;
    int m_Geometries = 0;
};

// The box around every vertex, through the transforms above it.
void AddBounds(Node* node, Matrix4T<float> const& parent, Bounds& b)
{
    Matrix4T<float> world = parent;
    if (Transform* t = node->Cast<Transform>())
    {
        Matrix4T<Fixed> local;
        t->GetLocalMatrix(local);
        Matrix4T<float> l;
        for (int i = 0; i < 16; ++i)
            l.m[i] = local.m[i].ToFloat();
        world = l * parent;
    }
    if (PolygonGeometry* g = node->Cast<PolygonGeometry>())
    {
        Array<Vector3T<float>> vertices;
        g->GetVertexArray(vertices);
        for (Vector3T<float> const& v : vertices)
        {
            Vector3T<float> const p = Matrix4T<float>::Transform(v, world);
            float const c[3] = {p.x, p.y, p.z};
            for (int i = 0; i < 3; ++i)
            {
                b.m_Min[i] = std::min(b.m_Min[i], c[i]);
                b.m_Max[i] = std::max(b.m_Max[i], c[i]);
            }
        }
        b.m_Vertices += static_cast<int>(vertices.size());
        ++b.m_Geometries;
    }
    if (Group* group = node->Cast<Group>())
    {
        for (Ptr<Node> const& child : group->GetChildren())
            AddBounds(child, world, b);
    }
}

class ViewerApp : public App
{
public:
    ViewerApp() : m_FrameLimit(0), m_Frames(0), m_Page(-1) {}
    ~ViewerApp() override {}

    void SetFrameLimit(int frames) { m_FrameLimit = frames; }
    void SetModel(std::string const& path) { m_ModelPath = path; }
    void SetFont(std::string const& path) { m_FontPath = path; }
    // Pixels from one text line to the next; 0 takes the tallest glyph.
    void SetLineHeight(int pixels) { m_LineHeight = pixels; }

    bool Init(int argc, char** argv) override
    {
        if (!App::Init(argc, argv))
            return false;
        m_Render->SetColorClearValue(Vector4T<float>(0.10f, 0.12f, 0.20f, 1.0f));
        m_Camera->SetClipping(Vector2T<Fixed>(Fixed(0.25f), Fixed(100)));
        bool const ok = m_FontPath.empty() ? InitModel() : InitFont();
        if (!ok)
            App::Exit();
        return ok;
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
        if (m_Text)
            ShowPage((m_Frames / FramesPerPage) % PageCount);
        ++m_Frames;
    }

    void Exit() override
    {
        Vector3T<Fixed> const p = m_CameraTransform->GetTranslation();
        Logger::Instance()
            ->p("[I] ")
            .p("Viewer: ")
            .p(m_Frames)
            .p(" frames, camera at (")
            .p(p.x.GetRaw())
            .p(", ")
            .p(p.y.GetRaw())
            .p(", ")
            .p(p.z.GetRaw())
            .p(") (16.16)")
            .pLF();
        m_Text = nullptr;
        m_FontShader = nullptr;
        App::Exit();
    }

private:
    bool InitModel()
    {
        Ptr<Transform> model = LoadModel(m_ModelPath);
        if (!model)
        {
            Logger::Instance()->p("[E] ").p("Viewer: cannot show ").p(m_ModelPath).p(".").pLF();
            return false;
        }
        PrepareShaders(model, m_ModelPath);
        Bounds b;
        AddBounds(model, Matrix4T<float>::Identity, b);
        if (b.m_Vertices == 0)
        {
            Logger::Instance()->p("[E] ").p("Viewer: ").p(m_ModelPath).p(" holds no vertices.").pLF();
            return false;
        }
        float centre[3];
        float radius = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            centre[i] = 0.5f * (b.m_Min[i] + b.m_Max[i]);
            float const half = 0.5f * (b.m_Max[i] - b.m_Min[i]);
            radius += half * half;
        }
        radius = std::sqrt(radius);
        Logger::Instance()
            ->p("[I] ")
            .p("Viewer: ")
            .p(m_ModelPath)
            .p(": ")
            .p(b.m_Geometries)
            .p(" geometries, ")
            .p(b.m_Vertices)
            .p(" vertices, centre (")
            .p(centre[0])
            .p(", ")
            .p(centre[1])
            .p(", ")
            .p(centre[2])
            .p("), radius ")
            .p(radius)
            .pLF();

        // The camera waits 4 units away with a 60 degree view: a model
        // scaled to a radius of 1.6 fits with a margin, whatever its size.
        float const scale = radius > 1e-6f ? 1.6f / radius : 1.0f;
        Transform* view = Transform::Create();
        view->SetParent(m_SceneTransform);
        view->SetName("ViewTransform");
        // Turned 30 degrees, then tipped 25 degrees towards the camera: a look
        // from the front right and above.
        view->SetRotationOrder(Transform::YXZ);
        view->SetRotation(Vector3T<Fixed>(Fixed(25), Fixed(-30), Fixed(0)));
        view->SetScaling(Vector3T<Fixed>(Fixed(scale), Fixed(scale), Fixed(scale)));
        Transform* centring = Transform::Create();
        centring->SetParent(view);
        centring->SetName("CentreTransform");
        centring->SetTranslation(Vector3T<Fixed>(Fixed(-centre[0]), Fixed(-centre[1]), Fixed(-centre[2])));
        model->SetParent(centring);

        // The light shines down from the upper left; ambient light keeps the
        // faces turned away from it visible.
        m_LightTransform->SetRotation(Vector3T<Fixed>(-50, -20, 0));
        Light* ambient = Light::Create();
        ambient->SetParent(m_SceneTransform);
        ambient->SetColor(Vector3T<float>(0.3f, 0.3f, 0.3f));
        ambient->SetType(Light::Ambient);
        ambient->SetName("Ambient");
        return true;
    }

    bool InitFont()
    {
        Ptr<Image> image = Import::ImportPNG(m_FontPath + ".png", true);
        GlyphData glyphs = Import::ImportGlyphData(m_FontPath + ".gly");
        if (!image || glyphs.m_HeaderValue < 0)
        {
            Logger::Instance()->p("[E] ").p("Viewer: cannot read the font ").p(m_FontPath).p(".").pLF();
            return false;
        }
        // The line height: as given, or the tallest glyph of the table.
        if (m_LineHeight == 0)
        {
            for (Glyph const& g : glyphs.m_Glyphs)
            {
                if (g.m_Char >= 0)
                    m_LineHeight = std::max(m_LineHeight, static_cast<int>(g.m_Height));
            }
        }
        if (m_LineHeight <= 0 || m_LineHeight > 240)
        {
            Logger::Instance()
                ->p("[E] ")
                .p("Viewer: the font ")
                .p(m_FontPath)
                .p(" has no usable line height.")
                .pLF();
            return false;
        }
        m_Advances.assign(256, 0);
        for (Glyph const& g : glyphs.m_Glyphs)
        {
            if (g.m_Char >= 0 && g.m_Char < 256)
                m_Advances[static_cast<std::size_t>(g.m_Char)] = g.m_AdvanceX;
        }
        FontTexture2D* font = FontTexture2D::Create();
        font->SetImage(image);
        font->SetGlyphData(glyphs.m_Glyphs);
        font->SetFontSize(Vector2T<Fixed>(Fixed(m_LineHeight), Fixed(m_LineHeight)));
        // Pixel fonts: texels stay sharp.
        font->SetMinFilter(Texture::FilterNearest);
        font->SetMagFilter(Texture::FilterNearest);
        font->SetMipFilter(Texture::FilterNearest);
        Material* material = Material::Create();
        material->SetDiffuseColor(Vector4T<float>(1.0f, 1.0f, 1.0f, 1.0f));
        m_FontShader = Shader::Create();
        m_FontShader->SetTexture(0, font);
        m_FontShader->SetMaterial(material);
        m_FontShader->SetLightingEnabled(false);
        m_FontShader->SetBlendMode(Shader::BlendMode(1));
        m_FontShader->SetLayer(17);

        m_Interface = InterfaceGroup::Create();
        m_Interface->SetParent(m_SceneRoot);
        m_Interface->SetName("FontSample");
        m_Interface->SetResolution(Vector2T<Fixed>(Fixed(320), Fixed(240)));
        m_Text = Transform::Create();
        m_Text->SetParent(m_Interface);
        Logger::Instance()
            ->p("[I] ")
            .p("Viewer: font ")
            .p(m_FontPath)
            .p(", line height ")
            .p(m_LineHeight)
            .p(", ")
            .p(PageCount)
            .p(" pages of ")
            .p(FramesPerPage)
            .p(" frames")
            .pLF();
        return true;
    }

    // The text of a page: the printable characters, 16 a line, or a help text.
    static std::string PageText(int page)
    {
        if (page > 0)
            return HelpTexts[page - 1];
        std::string text = "- Characters -\n";
        for (int c = 32; c < 127; ++c)
        {
            if ((c - 32) % 16 == 0)
                text += '\n';
            text += static_cast<char>(c);
        }
        return text;
    }

    int LineWidth(std::string const& line) const
    {
        int width = 0;
        for (char c : line)
            width += m_Advances[static_cast<unsigned char>(c)];
        return width;
    }

    // A line wider than the screen (less a margin) broken at spaces, so that a
    // wide font shows whole words rather than lines cut off at the edges.
    void Wrap(std::string const& line, Array<std::string>& lines) const
    {
        int const room = 312;
        std::string current;
        std::size_t start = 0;
        while (start <= line.size())
        {
            std::size_t end = line.find(' ', start);
            if (end == std::string::npos)
                end = line.size();
            std::string const word = line.substr(start, end - start);
            std::string const longer = current.empty() ? word : current + " " + word;
            if (!current.empty() && LineWidth(longer) > room)
            {
                lines.push_back(current);
                current = word;
            }
            else
                current = longer;
            start = end + 1;
        }
        lines.push_back(current);
    }

    // Lines centred on x = 0, the block starting n/2 lines above the centre,
    // the first line in the title colour, as the game's help panel shows them.
    void ShowPage(int page)
    {
        if (page == m_Page)
            return;
        m_Page = page;
        m_Text->ClearChildren();
        std::string const text = PageText(page);
        Array<std::string> lines;
        std::size_t start = 0;
        for (;;)
        {
            std::size_t const end = text.find('\n', start);
            Wrap(text.substr(start, end == std::string::npos ? std::string::npos : end - start), lines);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        int widest = 0;
        int const n = static_cast<int>(lines.size());
        for (int i = 0; i < n; ++i)
        {
            std::string const& line = lines[static_cast<std::size_t>(i)];
            widest = std::max(widest, LineWidth(line));
            if (line.empty())
                continue;
            Transform* place = Transform::Create();
            place->SetParent(m_Text);
            // Centring a line of odd width puts its glyphs on half pixels,
            // where nearest sampling drops columns of thin glyphs; half a
            // pixel to the right puts them back on whole ones.
            Fixed const x = LineWidth(line) % 2 ? Fixed(0.5f) : Fixed(0);
            place->SetTranslation(
                Vector3T<Fixed>(x, (Fixed(n) / Fixed(2) - Fixed(i)) * Fixed(m_LineHeight), Fixed(0)));
            TextGeometry* geometry = TextGeometry::Create();
            geometry->SetParent(place);
            geometry->SetShader(m_FontShader);
            geometry->SetAlignX(TextGeometry::AlignCenter);
            geometry->SetText(line);
            if (i == 0)
                geometry->SetColorMul(TitleColor);
        }
        Logger::Instance()
            ->p("[I] ")
            .p("Viewer: page ")
            .p(page)
            .p(", widest line ")
            .p(widest)
            .p(" pixels")
            .pLF();
    }

    Ptr<Transform> m_Text;
    Ptr<InterfaceGroup> m_Interface;
    Ptr<Shader> m_FontShader;
    Array<int> m_Advances;
    std::string m_ModelPath;
    std::string m_FontPath;
    int m_LineHeight = 0;
    int m_FrameLimit;
    int m_Frames;
    int m_Page;
};

// A whole positive number; false for anything else.
bool ParseCount(char const* text, int& frames)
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
    std::string model;
    std::string font;
    int frames = 0;
    int size = 0;
    bool ok = true;
    for (int i = 1; i < argc && ok; ++i)
    {
        std::string const arg = argv[i];
        if (arg == "--frames" && i + 1 < argc)
            ok = ParseCount(argv[++i], frames);
        else if (arg == "--size" && i + 1 < argc)
            ok = ParseCount(argv[++i], size) && size <= 240;
        else if (arg == "--font" && i + 1 < argc && font.empty())
            font = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && model.empty())
            model = arg;
        else
            ok = false;
    }
    if (!ok || model.empty() == font.empty())
    {
        Logger::Instance()
            ->p("[E] ")
            .p("usage: velmora-viewer MODEL [--frames N] | velmora-viewer --font FONT [--size PIXELS] "
               "[--frames N]")
            .pLF();
        return 2;
    }
    Ptr<ViewerApp> app = NewObject<ViewerApp>();
    app->SetModel(model);
    app->SetFont(font);
    app->SetLineHeight(size);
    if (!app->Init(argc, argv))
        return 1;
    if (frames == 0 && !HasWindow())
    {
        frames = font.empty() ? ModelFrames : PageCount * FramesPerPage;
        Logger::Instance()->p("[I] ").p("No window: stopping after ").p(frames).p(" frames.").pLF();
    }
    app->SetFrameLimit(frames);
    if (HasWindow())
    {
        Logger::Instance()
            ->p("[I] ")
            .p("Keys: arrows move, A/B turn, X/Y pitch, L/R turn the light, Escape leaves.")
            .pLF();
    }
    app->RunMainLoop();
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
