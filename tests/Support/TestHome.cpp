// Every test program runs with a home of its own: a fresh, empty folder for
// HOME, XDG_CONFIG_HOME and XDG_DATA_HOME, so that the game's kept settings
// and data files never come from (or go to) the user's, and no test sees
// what another one left. Removed when the program ends.
#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace
{
int RemoveOne(char const* path, struct stat const*, int, struct FTW*)
{
    return ::remove(path);
}

struct TestHome
{
    std::string m_Folder;
    // A forked child that ends through exit() leaves the folder to its parent.
    pid_t m_Owner = ::getpid();

    TestHome()
    {
        char const* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-home.XXXXXX";
        if (!::mkdtemp(&pattern[0]))
        {
            std::perror("TestHome: mkdtemp");
            return;
        }
        m_Folder = pattern;
        ::setenv("HOME", m_Folder.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_Folder + "/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_Folder + "/.local/share").c_str(), 1);
    }

    ~TestHome()
    {
        if (m_Folder.empty() || ::getpid() != m_Owner)
            return;
        // A test may have left a folder read-only: it is opened up first.
        std::string const command = "chmod -R u+rwx '" + m_Folder + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0 ||
            ::nftw(m_Folder.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS) != 0)
            std::fprintf(stderr, "TestHome: cannot remove %s\n", m_Folder.c_str());
    }
};
TestHome s_Home;
} // namespace
