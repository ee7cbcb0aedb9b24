#pragma once
// Button words from a replay script (format in ButtonScript.h): the script's
// frames in order, one per read; after the last frame no button is held.
#include <string>
#include <utility>

#include "host/engine/HostInput.h"

namespace Velmora
{
class ReplayInput : public ButtonSource
{
public:
    static Ptr<ReplayInput> Create() { return NewObject<ReplayInput>(); }

    ReplayInput() : m_Run(0), m_InRun(0), m_Frame(0), m_FrameCount(0), m_EndReported(false) {}
    ~ReplayInput() override {}

    // The script file that Init loads.
    void SetPath(std::string const& path) { m_Path = path; }
    std::string GetPath() const { return m_Path; }

    // Loads the file set by SetPath; false with a log line naming the file and
    // line on any error, and then nothing is replayed.
    bool Init() override;
    void Exit() override;
    U32 GetButtons() override;

    // Loads a script from text; `name` only labels the log lines.
    bool Load(std::string const& text, std::string const& name);
    U64 GetFrameCount() const { return m_FrameCount; }
    // Frames handed out so far.
    U64 GetFrame() const { return m_Frame; }
    bool IsFinished() const { return m_Frame >= m_FrameCount; }

private:
    void Clear();

    std::string m_Path;
    // The script as runs of (word, frames), so that long holds cost nothing.
    Array<std::pair<U32, U32>> m_Runs;
    std::size_t m_Run;
    U32 m_InRun;
    U64 m_Frame;
    U64 m_FrameCount;
    bool m_EndReported;
};
} // namespace Velmora
