/*
 * Checks ExtractFilename, ExtractFilepath and ExtractFilenameExt on one table of paths, each row
 * giving all three expected results.
 */
#include "Velmora/System/Path.h"

#include <gtest/gtest.h>

using namespace Velmora;

namespace
{
struct PathCase
{
    const char* m_Path;
    const char* m_Filename;
    const char* m_Filepath;
    const char* m_FilenameExt;
};

const PathCase kCases[] = {
    // A '\' counts only when there is no '/' anywhere.
    {"a/b\\c.txt", "b\\c.txt", "a/", "b\\c"},
    {"c:\\x\\y.png", "y.png", "c:\\x\\", "y"},
    {"model.ms3d", "model.ms3d", "model.ms3d", "model"},
    {"dir/name.tar.gz", "name.tar.gz", "dir/", "name.tar"},
    {"./Music/song.ogg", "song.ogg", "./Music/", "song"},
    {"/abs/path/", "", "/abs/path/", ""},
    {"noext", "noext", "noext", "noext"},
    {"dir.d/noext", "noext", "dir.d/", "noext"},
    {".hidden", ".hidden", ".hidden", ""},
    {"", "", "", ""},
    {"/", "", "/", ""},
    {"x\\", "", "x\\", ""},
};

TEST(PathTest, SplitsPaths)
{
    for (PathCase const& c : kCases)
    {
        SCOPED_TRACE(c.m_Path);
        EXPECT_EQ(ExtractFilename(c.m_Path), c.m_Filename);
        EXPECT_EQ(ExtractFilepath(c.m_Path), c.m_Filepath);
        EXPECT_EQ(ExtractFilenameExt(c.m_Path), c.m_FilenameExt);
    }
}
} // namespace
