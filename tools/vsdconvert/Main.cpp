// vsdconvert: converts a model to the engine's scene format.
//
//   vsdconvert <model.obj | model.ms3d> <scene.vsd>
//
// An OBJ mesh becomes one geometry under a transform named after the model
// file, with a default material; an MS3D model keeps its joints, groups and
// materials under a transform named after the file. Textures have no place in
// a scene file: their names are listed so that the game can set them. The
// written file is read back and checked before the tool reports success.
#include <cstdio>
#include <string>

#include "Velmora/Import/ExportVSD.h"
#include "Velmora/Import/ImportMS3D.h"
#include "Velmora/Import/ImportOBJ.h"
#include "Velmora/Import/ImportVSD.h"
#include "Velmora/Scene/Material.h"
#include "Velmora/Scene/SearchTree.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/SkinGeometry.h"
#include "Velmora/Scene/Texture2D.h"
#include "Velmora/System/Logger.h"
#include "Velmora/System/Path.h"

using namespace Velmora;

namespace
{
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

Ptr<Transform> LoadOBJ(std::string const& path)
{
    Ptr<PolygonGeometry> mesh = Import::ImportOBJ(path);
    if (!mesh)
        return nullptr;
    std::string const name = ExtractFilenameExt(path);
    Ptr<Transform> root = Transform::Create();
    root->SetName(name);
    mesh->SetName(name);
    Ptr<Material> material = Material::Create();
    material->SetName(name);
    Ptr<Shader> shader = Shader::Create();
    shader->SetMaterial(material);
    mesh->SetShader(shader);
    mesh->SetParent(root);
    return root;
}

Ptr<Transform> LoadMS3D(std::string const& path)
{
    Ptr<Transform> root = Import::ImportMS3D(path);
    if (root)
        root->SetName(ExtractFilenameExt(path)); // not the whole path of this machine
    return root;
}

// OBJ and MS3D texture coordinates count v from the top of the image, and their
// importers read images top-down; the game reads a scene's images bottom-up
// (flipped), so the scene file gets v counted from the bottom.
void FlipTextureRows(Transform* root)
{
    Array<Ptr<PolygonGeometry>> geometries;
    SearchTreeType<PolygonGeometry>(root, geometries);
    for (Ptr<PolygonGeometry> const& g : geometries)
    {
        for (int set = 0; set < 2; ++set)
        {
            Array<Vector2T<float>> coords;
            g->GetTexCoordArray(set, coords);
            if (coords.empty())
                continue;
            for (Vector2T<float>& uv : coords)
                uv.y = 1.0f - uv.y;
            g->SetTexCoordArray(set, coords);
        }
    }
}

void ListTextures(Transform* root)
{
    Array<Ptr<PolygonGeometry>> geometries;
    SearchTreeType<PolygonGeometry>(root, geometries);
    for (Ptr<PolygonGeometry> const& g : geometries)
    {
        Shader* shader = g->GetShader();
        if (shader && shader->GetTexture(0))
            std::printf("note: texture of \"%s\" is not stored in the scene file\n", g->GetName().c_str());
    }
}

int Count(Transform* root, unsigned int id)
{
    Array<Ptr<Node>> nodes;
    SearchTreeType<Node>(root, nodes);
    int n = 0;
    for (Ptr<Node> const& node : nodes)
        n += node->Is(id) ? 1 : 0;
    return n;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: vsdconvert <model.obj | model.ms3d> <scene.vsd>\n");
        return 2;
    }
    std::string const input = argv[1];
    std::string const output = argv[2];
    Logger::Init(">console");

    Ptr<Transform> scene;
    if (EndsWith(input, ".obj"))
        scene = LoadOBJ(input);
    else if (EndsWith(input, ".ms3d"))
        scene = LoadMS3D(input);
    else
    {
        std::fprintf(stderr, "vsdconvert: %s: not an .obj or .ms3d file\n", input.c_str());
        Logger::Exit();
        return 2;
    }
    int status = 1;
    if (scene)
        FlipTextureRows(scene);
    if (!scene)
        std::fprintf(stderr, "vsdconvert: cannot read %s\n", input.c_str());
    else if (!Export::ExportVSD(scene, output))
        std::fprintf(stderr, "vsdconvert: cannot write %s\n", output.c_str());
    else
    {
        ListTextures(scene);
        Ptr<Transform> check = Import::ImportVSD(output);
        if (!check)
        {
            std::fprintf(stderr, "vsdconvert: %s does not read back\n", output.c_str());
        }
        else
        {
            std::printf("%s: %d transforms, %d geometries (%d skinned)\n", output.c_str(),
                        Count(check, Transform::ID) - 1, Count(check, PolygonGeometry::ID),
                        Count(check, SkinGeometry::ID));
            status = 0;
        }
    }
    scene = nullptr;
    Logger::Exit();
    return status;
}
