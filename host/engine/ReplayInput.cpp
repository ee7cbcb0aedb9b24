/*
 * Replays button words from a script file: Init reads the whole file, Load splits it into lines,
 * parses each with ButtonScript::ParseLine and stores runs of (word, frames), joining a line onto
 * the previous run when the word is the same. GetButtons then walks the runs, one frame per call,
 * and returns 0 after the last. Clear resets every counter, and any failure leaves the object
 * cleared so that nothing is replayed.
 */
#include "host/engine/ReplayInput.h"

#include <cstdio>

#include "Velmora/System/Logger.h"
#include "host/engine/ButtonScript.h"

namespace Velmora
{
namespace
{
// Far beyond any session worth replaying; keeps a wrong file from being read
// into memory whole.
long const MaxScriptBytes = 16L * 1024 * 1024;
} // namespace

bool ReplayInput::Init()
{
    Clear();
    FILE* file = std::fopen(m_Path.c_str(), "rb");
    if (!file)
    {
        Logger::Instance()->p("[E] ").p("ReplayInput::Init: cannot open ").p(m_Path).pLF();
        return false;
    }
    std::string text;
    // The size comes from seeking to the end; a failed seek or ftell gives -1, which is rejected
    // with any size over the limit.
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(file) : -1;
    if (size < 0 || size > MaxScriptBytes)
    {
        std::fclose(file);
        Logger::Instance()
            ->p("[E] ")
            .p("ReplayInput::Init: ")
            .p(m_Path)
            .p(" is not a script (size ")
            .p(static_cast<int>(size))
            .p(").")
            .pLF();
        return false;
    }
    std::rewind(file);
    // An empty file reads nothing and loads as a script of zero frames.
    text.resize(static_cast<std::size_t>(size));
    ok = text.empty() || std::fread(&text[0], 1, text.size(), file) == text.size();
    std::fclose(file);
    if (!ok)
    {
        Logger::Instance()->p("[E] ").p("ReplayInput::Init: cannot read ").p(m_Path).pLF();
        return false;
    }
    return Load(text, m_Path);
}

void ReplayInput::Exit()
{
    Clear();
}

bool ReplayInput::Load(std::string const& text, std::string const& name)
{
    Clear();
    std::size_t start = 0;
    int lineNumber = 0;
    // A final newline adds no empty line, since `start` then equals the text's size; the '\r' of
    // CRLF endings is dropped below.
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        U32 word = 0;
        U32 frames = 0;
        std::string error;
        // The first bad line drops the whole script, including the runs of the lines before it.
        if (!ButtonScript::ParseLine(line, word, frames, error))
        {
            Logger::Instance()
                ->p("[E] ")
                .p("ReplayInput: ")
                .p(name)
                .p(":")
                .p(lineNumber)
                .p(": ")
                .p(error)
                .pLF();
            Clear();
            return false;
        }
        // Lines that give no frames add nothing to the runs.
        if (!frames)
            continue;
        // Equal words join one run while the sum fits in U32: "A for 3" then "A for 2" make (A,
        // 5); a sum past 0xFFFFFFFF starts a second run with the same word.
        if (!m_Runs.empty() && m_Runs.back().first == word && m_Runs.back().second <= 0xFFFFFFFFu - frames)
            m_Runs.back().second += frames;
        else
            m_Runs.push_back(std::make_pair(word, frames));
        // The total is U64, so it can pass what one run holds.
        m_FrameCount += frames;
    }
    Logger::Instance()
        ->p("[I] ")
        .p("ReplayInput: ")
        .p(name)
        .p(": ")
        .p(static_cast<int>(m_FrameCount))
        .p(" frames.")
        .pLF();
    return true;
}

U32 ReplayInput::GetButtons()
{
    // After the last run every read gives 0, and the end is logged only once.
    if (m_Run >= m_Runs.size())
    {
        if (!m_EndReported)
            Logger::Instance()
                ->p("[I] ")
                .p("ReplayInput: end of script after ")
                .p(static_cast<int>(m_Frame))
                .p(" frames.")
                .pLF();
        m_EndReported = true;
        return 0;
    }
    U32 word = m_Runs[m_Run].first;
    ++m_Frame;
    // m_InRun counts the frames given from the current run: for (A, 2) the first read gives A with
    // m_InRun 1, the second gives A and moves to the next run.
    if (++m_InRun >= m_Runs[m_Run].second)
    {
        ++m_Run;
        m_InRun = 0;
    }
    return word;
}

void ReplayInput::Clear()
{
    m_Runs.clear();
    m_Run = 0;
    m_InRun = 0;
    m_Frame = 0;
    m_FrameCount = 0;
    m_EndReported = false;
}
} // namespace Velmora
