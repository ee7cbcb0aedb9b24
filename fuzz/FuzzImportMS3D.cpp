// MilkShape models: the importer, then skinning of every skinned group.
#include "Velmora/Import/ImportMS3D.h"
#include "Velmora/Scene/SearchTree.h"
#include "Velmora/Scene/SkinGeometry.h"
#include "fuzz/FuzzInput.h"

using namespace Velmora;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const path = Fuzz::WriteInput(data, size, ".ms3d");
    Ptr<Transform> root = Import::ImportMS3D(path);
    // A refused model returns no root, and nothing more is run.
    if (!root)
        return 0;
    Array<Ptr<SkinGeometry>> skins;
    // Collects every SkinGeometry in the tree under root, so each skinned group is updated once.
    SearchTreeType<SkinGeometry>(root, skins);
    for (Ptr<SkinGeometry> const& skin : skins)
        skin->UpdateDrawable();
    return 0;
}
