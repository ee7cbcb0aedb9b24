// The song browser on a music folder of 5,000 songs and 100 sub-folders:
// showing it from scratch (a new browser reads, sorts and lays out the
// folder) and moving the selection 100 times (each move sorts again and lays
// out the 21 lines). The folder is made once per run in a temporary folder
// and removed at exit; it stays in the page cache, as on the console after
// the first visit.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Menus/FileBrowser.h"
#include "Velmora/Scene/FontTexture2D.h"
#include "Velmora/System/Logger.h"

using namespace Velmora;

namespace
{
constexpr int SongCount = 5000;
constexpr int FolderCount = 100;

class MusicFolder
{
public:
    static MusicFolder const& Get()
    {
        static MusicFolder folder;
        return folder;
    }
    std::string const& GetPath() const { return m_Path; }

private:
    MusicFolder()
    {
        Logger::Init(nullptr); // the browser logs every read; a benchmark keeps quiet
        std::string pattern =
            (std::filesystem::temp_directory_path() / "sonavex-bench-music-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!::mkdtemp(buffer.data()))
            return;
        m_Path = buffer.data();
        // Names in no order, mixed case, as a card filled by hand holds them.
        for (int i = 0; i < SongCount; ++i)
        {
            unsigned const key = static_cast<unsigned>(i) * 2654435761u;
            char name[64];
            std::snprintf(name, sizeof(name), "%s%08x - Track %d.ogg", (key & 1) ? "Artist " : "artist ", key,
                          i);
            if (FILE* file = std::fopen((m_Path + "/" + name).c_str(), "wb"))
                std::fclose(file);
        }
        for (int i = 0; i < FolderCount; ++i)
            std::filesystem::create_directory(m_Path + "/Album " + std::to_string(i * 7919 % 1000));
    }
    ~MusicFolder()
    {
        std::error_code ignored;
        if (!m_Path.empty())
            std::filesystem::remove_all(m_Path, ignored);
        Logger::Exit();
    }

    std::string m_Path;
};

Ptr<Shader> MakeFontShader()
{
    FontTexture2D* font = FontTexture2D::Create();
    font->SetFontSize(Vector2T<Fixed>(Fixed(8), Fixed(8)));
    Shader* shader = Shader::Create();
    shader->SetTexture(0, font);
    return shader;
}

Ptr<FileBrowser> NewBrowser(Shader* shader)
{
    Ptr<FileBrowser> browser = FileBrowser::Create();
    browser->SetFontShader(shader);
    browser->AddExtension(".ogg");
    return browser;
}

void BM_SetPathFromScratch(benchmark::State& state)
{
    std::string const& path = MusicFolder::Get().GetPath();
    Ptr<Shader> shader = MakeFontShader();
    std::size_t entries = 0;
    for (auto _ : state)
    {
        Ptr<FileBrowser> browser = NewBrowser(shader);
        browser->SetPath(path);
        entries = browser->GetEntries().size();
        benchmark::DoNotOptimize(browser->GetSelected());
    }
    // ".." and the sub-folders besides the songs.
    if (entries != SongCount + FolderCount + 1)
        state.SkipWithError("the folder was not listed whole");
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_SetPathFromScratch)->Unit(benchmark::kMillisecond);

void BM_HundredSelectNext(benchmark::State& state)
{
    Ptr<Shader> shader = MakeFontShader();
    Ptr<FileBrowser> browser = NewBrowser(shader);
    browser->SetPath(MusicFolder::Get().GetPath());
    for (auto _ : state)
    {
        for (int i = 0; i < 100; ++i)
            browser->SelectNext();
        benchmark::DoNotOptimize(browser->GetSelected());
    }
}
BENCHMARK(BM_HundredSelectNext)->Unit(benchmark::kMillisecond);
} // namespace
