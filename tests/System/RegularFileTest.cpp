// Reading a path that is something else than a regular file (a FIFO, a
// folder, a device) never waits and is refused with a log line, in the helper
// and in the engine's readers built on it.
#include "Velmora/System/RegularFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "Velmora/Import/ByteReader.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/System/Logger.h"
#include "Velmora/System/MemFile.h"
#include "tests/Support/FifoWatchdog.h"
#include "tests/Support/TestBasics.h"

using namespace Velmora;
using namespace TestSupport;

namespace
{
struct Reader
{
    char const* m_Name;
    std::function<bool(std::string const&)> m_Read; // true when the path was taken
};

// Runs `read` on `path` with the engine log going into a file of its own (the
// program has no log otherwise); gives what was logged.
std::string Logged(std::function<bool(std::string const&)> const& read, std::string const& path, bool& taken)
{
    TempDir dir("velmora-log");
    std::string const file = dir / "log.txt";
    Logger::Init(file.c_str());
    taken = read(path);
    Logger::Exit();
    return ReadText(file);
}

Reader const Readers[] = {
    {"RegularFile::Open",
     [](std::string const& path)
     {
         int const fd = RegularFile::Open(path);
         if (fd >= 0)
             ::close(fd);
         return fd >= 0;
     }},
    {"RegularFile::OpenStream",
     [](std::string const& path)
     {
         FILE* stream = RegularFile::OpenStream(path);
         if (stream)
             std::fclose(stream);
         return stream != nullptr;
     }},
    {"RegularFile::CanRead", [](std::string const& path) { return RegularFile::CanRead(path); }},
    {"MemFile::Map", [](std::string const& path) { return Ptr<MemFile>(MemFile::Create())->Map(path) != nullptr; }},
    // A folder or a device opens as an empty reader (its readers then report a
    // damaged header), but gives no bytes.
    {"ByteReader::Open",
     [](std::string const& path)
     {
         ByteReader reader;
         return reader.Open(path) && reader.GetSize() > 0;
     }},
};

TEST(RegularFile, OnlyRegularFilesAreTakenAndNothingWaits)
{
    TempDir dir("velmora-regular");
    ASSERT_TRUE(WriteText(dir / "song.ogg", "bytes"));
    ASSERT_TRUE(MakeFifo(dir / "fifo.ogg"));
    ASSERT_TRUE(fs::create_directory(dir / "folder.ogg"));
    ::symlink((dir / "fifo.ogg").c_str(), (dir / "link.ogg").c_str());
    struct Case
    {
        std::string m_Path;
        bool m_Taken;
        bool m_Refused; // logged as no regular file
    } const cases[] = {
        {dir / "song.ogg", true, false},   {dir / "fifo.ogg", false, true}, {dir / "link.ogg", false, true},
        {dir / "folder.ogg", false, true}, {"/dev/null", false, true},      {dir / "missing.ogg", false, false},
    };
    for (Reader const& reader : Readers)
    {
        for (Case const& c : cases)
        {
            SCOPED_TRACE(std::string(reader.m_Name) + " " + c.m_Path);
            FifoWatchdog watchdog({dir / "fifo.ogg"});
            bool taken = false;
            std::string const log = Logged(reader.m_Read, c.m_Path, taken);
            EXPECT_EQ(taken, c.m_Taken);
            EXPECT_FALSE(watchdog.Stop()) << "waited on the FIFO";
            EXPECT_EQ(log.find("\n[E] \"" + c.m_Path + "\" is not a regular file.\n") != std::string::npos,
                      c.m_Refused)
                << log;
            // Without a log nothing is written, and nothing fails.
            EXPECT_EQ(reader.m_Read(c.m_Path), c.m_Taken);
        }
    }
}

TEST(RegularFile, TheDescriptorReadsAsAnyOther)
{
    TempDir dir("velmora-regular");
    ASSERT_TRUE(WriteText(dir / "song.ogg", "bytes"));
    int const fd = RegularFile::Open(dir / "song.ogg");
    ASSERT_GE(fd, 0);
    int const flags = ::fcntl(fd, F_GETFL);
    EXPECT_EQ(flags & O_NONBLOCK, 0);
    EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    char bytes[8] = {};
    EXPECT_EQ(::read(fd, bytes, sizeof(bytes)), 5);
    EXPECT_EQ(std::string(bytes), "bytes");
    ::close(fd);
}
} // namespace
