/*
 * Checks MemFile, which maps a whole file into memory. A fresh one holds nothing; Map returns the
 * bytes and Size their count; a second Map replaces the first; and a file that is empty, missing
 * or a folder gives null. Descriptors are counted through /proc/self/fd and mappings looked up in
 * /proc/self/maps, so each test can check that releasing the object leaves neither behind.
 */
#include "Velmora/System/MemFile.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstring>
#include <fstream>
#include <string>

#include "Velmora/Memory/Ptr.h"
#include "tests/Support/TestBasics.h"

using namespace Velmora;

namespace
{
int CountOpenDescriptors()
{
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    // opendir holds one descriptor while counting, the same on every call, so comparisons with a
    // baseline cancel it out; the dot entries are skipped.
    while (dirent* entry = readdir(dir))
        count += entry->d_name[0] != '.';
    closedir(dir);
    return count;
}

bool IsMapped(std::string const& path)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(path) != std::string::npos)
            return true;
    return false;
}

class MemFileTest : public ::testing::Test
{
protected:
    std::string Write(char const* name, std::string const& bytes)
    {
        std::string const path = m_Dir.File(name);
        EXPECT_TRUE(TestSupport::WriteText(path, bytes)) << path;
        return path;
    }
    TestSupport::TempDir m_Dir;
};

TEST_F(MemFileTest, CreateAllocatesAnEngineBlock)
{
    MemFile* file = MemFile::Create();
    ASSERT_NE(file, nullptr);
    // A freshly created object has no references until a Ptr takes it; the Ptr below releases it.
    EXPECT_EQ(GetRefCount(file), 0);
    EXPECT_EQ(GetBlockHeader(file)->m_TypeInfo, &TypeInfoT<MemFileWiz>::S_TypeInfo_1);
    EXPECT_EQ(file->Size(), 0u);
    Ptr<MemFile> hold(file);
}

TEST_F(MemFileTest, MapsWholeFileUntilReleased)
{
    // Twelve bytes with a zero byte and 0xff inside, so the whole size must come through rather
    // than a C string's length.
    std::string bytes("VSD\0\x01\x02\xff tail", 12);
    std::string path = Write("velmora_memfile_bytes.bin", bytes);
    int baseline = CountOpenDescriptors();
    {
        Ptr<MemFile> file = MemFile::Create();
        void* data = file->Map(path);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(file->Size(), 12u);
        EXPECT_EQ(std::memcmp(data, bytes.data(), bytes.size()), 0);
        EXPECT_TRUE(IsMapped(path));
        // The mapping keeps one descriptor open until the object goes.
        EXPECT_EQ(CountOpenDescriptors(), baseline + 1);
    }
    EXPECT_FALSE(IsMapped(path));
    EXPECT_EQ(CountOpenDescriptors(), baseline);
}

TEST_F(MemFileTest, SecondMapReplacesTheFirst)
{
    std::string first = Write("velmora_memfile_first.bin", "first file");
    std::string second = Write("velmora_memfile_second.bin", "second");
    int baseline = CountOpenDescriptors();
    Ptr<MemFile> file = MemFile::Create();
    ASSERT_NE(file->Map(first), nullptr);
    char const* data = static_cast<char const*>(file->Map(second));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, file->Size()), "second");
    // Only one descriptor stays open, because the first file is unmapped and closed.
    EXPECT_FALSE(IsMapped(first));
    EXPECT_EQ(CountOpenDescriptors(), baseline + 1);
}

TEST_F(MemFileTest, EmptyMissingAndDirectoryGiveNull)
{
    int baseline = CountOpenDescriptors();
    {
        Ptr<MemFile> file = MemFile::Create();
        EXPECT_EQ(file->Map(Write("velmora_memfile_empty.bin", "")), nullptr);
        EXPECT_EQ(file->Size(), 0u);
        EXPECT_EQ(file->Map(m_Dir.File("velmora_no_such_file.bin")), nullptr);
        EXPECT_EQ(file->Size(), 0u);
        EXPECT_EQ(file->Map(m_Dir.Path()), nullptr);
        EXPECT_EQ(file->Size(), 0u);
        EXPECT_EQ(file->Map(""), nullptr);
    }
    EXPECT_EQ(CountOpenDescriptors(), baseline);
}
} // namespace
