// Scene files: the importer, then what the game does with a scene (skinning
// and playing the animation takes) on whatever it built.
#include "Velmora/Import/ImportVSD.h"
#include "Velmora/Scene/Animation/TrackLibrary.h"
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
    std::string const path = Fuzz::WriteInput(data, size, ".vsd");
    Ptr<Transform> root = Import::ImportVSD(path);
    // A refused scene yields no root, and nothing else is run.
    if (!root)
        return 0;
    Array<Ptr<SkinGeometry>> skins;
    SearchTreeType<SkinGeometry>(root, skins);
    for (Ptr<SkinGeometry> const& skin : skins)
        skin->UpdateDrawable();
    for (int i = 0; i < root->GetNumChildren(); ++i)
    {
        // Children of root that are Containers hold the takes; any other child gives null and
        // skips the inner loop.
        Container* takes = root->GetChild(i)->Cast<Container>();
        for (int k = 0; takes && k < takes->GetNumObjects(); ++k)
        {
            if (TrackLibrary* library = takes->GetObject(k)->Cast<TrackLibrary>())
            {
                // Played at two times, the second later than the first, so each library is moved
                // forward once.
                library->Play(Fixed(0.5f));
                library->Play(Fixed(7.25f));
            }
        }
    }
    return 0;
}
