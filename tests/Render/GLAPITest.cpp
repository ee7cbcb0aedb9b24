/*
 * Tests the loader that opens libopengles_lite.so and fills GLAPI's function pointers. The 85
 * entry points come from the VELMORA_GLAPI_ENTRY_POINTS macro, which is expanded once into names
 * and once into the pointers' current values. GLAPI_Init returns 1 only when the driver is open
 * and every entry point is imported, and it logs one debug line per import. A later call while the
 * driver is loaded does nothing. A missing entry point fails only after every import has been
 * tried and leaves all pointers null, and a missing driver logs the system loader's error.
 * GLAPI_Exit runs after every test.
 */
#include "Velmora/Render/Wiz/GLAPI.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "tests/Support/TestSupport.h"

using namespace Velmora;
using namespace TestSupport;

namespace
{
// The names are listed in the macro's order. That order is also the import order that the "[D]
// Importing" log lines are checked against.
const char* const EntryPoints[] = {
#define GLAPI_TEST_NAME(name) #name,
    VELMORA_GLAPI_ENTRY_POINTS(GLAPI_TEST_NAME)
#undef GLAPI_TEST_NAME
};

// The pointers are read anew on each call, so comparing two snapshots shows whether Init or Exit
// changed them.
std::vector<void*> Pointers()
{
    return {
#define GLAPI_TEST_POINTER(name) reinterpret_cast<void*>(GLAPI::name),
        VELMORA_GLAPI_ENTRY_POINTS(GLAPI_TEST_POINTER)
#undef GLAPI_TEST_POINTER
    };
}

fs::path TestDriver(const char* variant)
{
    return fs::path(VELMORA_TEST_DRIVER_DIR) / variant / "libopengles_lite.so";
}

class GLAPITest : public ::testing::Test
{
protected:
    // Exit runs after every test so that a driver left loaded by one test cannot turn the next
    // test's Init into a no-op.
    void TearDown() override { GLAPI_Exit(); }

    TempDir m_Dir;
    LogCapture m_Log;
};
} // namespace

// These spot checks cover both ends of the list and the point where the egl names stop and the gl
// names begin (indices 15 and 16).
TEST(GLAPIEntryPoints, AreTheEightyFiveInImportOrder)
{
    ASSERT_EQ(std::size(EntryPoints), 85u);
    EXPECT_STREQ(EntryPoints[0], "eglGetError");
    EXPECT_STREQ(EntryPoints[15], "eglWaitGL");
    EXPECT_STREQ(EntryPoints[16], "glGetError");
    EXPECT_STREQ(EntryPoints[50], "glPointSizePointerOES");
    EXPECT_STREQ(EntryPoints[84], "glDeleteBuffers");
}

TEST_F(GLAPITest, LoadsTheDriverInTheWorkingDirectoryOnce)
{
    fs::path work = m_Dir / "work";
    fs::create_directory(work);
    // A private copy is used so that dladdr can prove the pointers lead into this file and no
    // other.
    fs::copy_file(TestDriver("complete"), work / "libopengles_lite.so");
    {
        WorkingDir cd(work);
        ASSERT_EQ(GLAPI_Init(), 1);
        ASSERT_NE(GL, nullptr);
        EXPECT_STREQ(GL->m_Path, "./libopengles_lite.so");

        // Every pointer leads into the copy in the working directory (the
        // loader names it by the relative path it was opened with).
        for (void* pointer : Pointers())
        {
            ASSERT_NE(pointer, nullptr);
            Dl_info info{};
            // dladdr names the loaded object that contains the address. Both paths are made
            // canonical because the loader reports the relative name "./libopengles_lite.so".
            ASSERT_NE(dladdr(pointer, &info), 0);
            EXPECT_EQ(fs::canonical(info.dli_fname), fs::canonical(work / "libopengles_lite.so"));
        }
    }
    std::vector<std::string> expected;
    for (const char* name : EntryPoints)
        expected.push_back(std::string("[D] Importing ") + name);
    // TakeLines empties the capture, so each later check sees only the lines logged since.
    EXPECT_EQ(m_Log.TakeLines(), expected);

    // A second call finds the driver loaded: nothing is opened or imported,
    // even where no driver could be found.
    std::vector<void*> before = Pointers();
    fs::path empty = m_Dir / "empty";
    fs::create_directory(empty);
    {
        WorkingDir cd(empty);
        EXPECT_EQ(GLAPI_Init(), 1);
    }
    EXPECT_EQ(Pointers(), before);
    EXPECT_TRUE(m_Log.TakeLines().empty());

    GLAPI_Exit();
    EXPECT_EQ(GL, nullptr);
    EXPECT_EQ(m_Log.TakeLines(), std::vector<std::string>{"[I] GLAPI_Exit done."});
    // Exit resets GL but leaves the function pointers as they were, now pointing into an unloaded
    // library.
    EXPECT_EQ(Pointers(), before) << "the pointers keep their values";
    // The driver is really unloaded.
    std::string copy = (work / "libopengles_lite.so").string();
    // With RTLD_NOLOAD, dlopen returns null unless the library is still loaded.
    EXPECT_EQ(dlopen(copy.c_str(), RTLD_LAZY | RTLD_NOLOAD), nullptr);
}

TEST_F(GLAPITest, MissingEntryPointFailsAfterImportingAllOthers)
{
    // This build lacks glDeleteBuffers, the last of the 85 entry points, so all the other imports
    // are logged before the failure.
    fs::copy_file(TestDriver("without-delete-buffers"), m_Dir / "libopengles_lite.so");
    WorkingDir cd(m_Dir.Path());
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        SCOPED_TRACE(attempt);
        // A later call loads afresh and fails the same way: never success with a hole.
        EXPECT_EQ(GLAPI_Init(), 0);
        EXPECT_EQ(GL, nullptr);
        std::vector<std::string> expected;
        for (const char* name : EntryPoints)
            expected.push_back(std::string("[D] Importing ") + name);
        expected.push_back("[E] Function glDeleteBuffers not found.");
        EXPECT_EQ(m_Log.TakeLines(), expected);
        // Nothing points into the unloaded library.
        for (void* pointer : Pointers())
            EXPECT_EQ(pointer, nullptr);
    }
}

TEST_F(GLAPITest, MissingDriverLogsFailedToOpen)
{
    // A driver in /lib would be found by the loader and turn this failure into a success.
    if (fs::exists("/lib/libopengles_lite.so"))
        GTEST_SKIP() << "a driver is installed in /lib";
    WorkingDir cd(m_Dir.Path());
    EXPECT_EQ(GLAPI_Init(), 0);
    EXPECT_EQ(GL, nullptr);
    std::vector<std::string> lines = m_Log.TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string prefix = "[E] Failed to open libopengles_lite.so Error: \"";
    EXPECT_EQ(lines[0].substr(0, prefix.size()), prefix) << lines[0];
    EXPECT_EQ(lines[0].back(), '"') << lines[0];
    // The loader's text names the last place tried.
    EXPECT_NE(lines[0].find("/lib/libopengles_lite.so: cannot open shared object file"), std::string::npos)
        << lines[0];
}
