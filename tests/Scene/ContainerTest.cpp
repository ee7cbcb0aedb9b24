/*
 * Tests a Container whose entries each hold a reference to an object. Adding the same object twice
 * takes two references, RemoveObject by index drops one, and out-of-range indices only log an
 * error and change nothing.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "Velmora/Scene/Container.h"
#include "Velmora/Scene/Light.h"

using namespace Velmora;

TEST(Container, HoldsObjectsByReference)
{
    Ptr<Container> box = Container::Create();
    Light* light = Light::Create();
    box->AddObject(light);
    box->AddObject(light);
    EXPECT_EQ(box->GetNumObjects(), 2);
    // Two entries for the same light give a count of 2, because the test itself holds only a raw
    // pointer.
    EXPECT_EQ(GetRefCount(light), 2);
    box->RemoveObject(0);
    EXPECT_EQ(box->GetNumObjects(), 1);
    EXPECT_EQ(box->GetObject(0), light);
    EXPECT_EQ(GetRefCount(light), 1);
}

TEST(Container, IndicesOutsideTheListChangeNothing)
{
    Ptr<Container> box = Container::Create();
    box->AddObject(Light::Create());
    std::string const log = TestSupport::CaptureLog(
        [&]
        {
            box->RemoveObject(1);
            box->RemoveObject(-1);
        });
    EXPECT_EQ(log, "[E] Container::RemoveObject: index 1 out of range.\n"
                   "[E] Container::RemoveObject: index -1 out of range.\n");
    EXPECT_EQ(box->GetNumObjects(), 1);
    // GetObject returns null for indices outside the list.
    EXPECT_EQ(box->GetObject(1), nullptr);
    EXPECT_EQ(box->GetObject(-1), nullptr);
}
