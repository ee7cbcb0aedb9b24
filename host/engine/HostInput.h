#pragma once
// The PC's input device. The touchscreen goes through tslib exactly as on the
// console (a PC has no /dev/input/event0, so there is no cursor); the buttons
// come from a pluggable source instead of the console's registers: a replay
// script, the keyboard, or none at all. Each read is one frame: it advances the
// virtual clock and, when recording, appends the word to the record file.
#include <string>

#include "Velmora/App/Wiz/InputWiz.h"
#include "host/engine/ButtonRecorder.h"

namespace Velmora
{
// Where the PC's button words come from. GetButtons is called once per frame.
class ButtonSource : public Object
{
public:
    ~ButtonSource() override {}
    virtual bool Init() = 0;
    virtual void Exit() = 0;
    virtual U32 GetButtons() = 0;
    // The source asks the program to end (its window was closed).
    virtual bool IsExitRequested() { return false; }
};

class HostInput : public InputWiz
{
public:
    static Ptr<HostInput> Create() { return NewObject<HostInput>(); }
    // VELMORA_REPLAY=<script> replays a script, otherwise the keyboard of the
    // driver's window gives the buttons (none without a window);
    // VELMORA_RECORD=<file> records every frame's word.
    static Ptr<Input> CreateFromEnvironment();

    HostInput() {}
    ~HostInput() override {}

    // Set before Init.
    void SetButtonSource(Ptr<ButtonSource> source);
    Ptr<ButtonSource> GetButtonSource() const { return m_Source; }
    // Records every frame's word to this file (empty: no recording).
    void SetRecordPath(std::string const& path) { m_RecordPath = path; }
    std::string GetRecordPath() const { return m_RecordPath; }

    // Opens the touchscreen, the source and the record file; false (with a
    // log line) when the source or the record file cannot be opened.
    bool Init() override;
    void Exit() override;
    U32 GetButtonState() override;
    // The window was closed (seen by the keyboard, or by this device when
    // another source gives the buttons).
    bool IsExitRequested() override { return m_WindowClosed || (m_Source && m_Source->IsExitRequested()); }

private:
    Ptr<ButtonSource> m_Source;
    std::string m_RecordPath;
    ButtonRecorder m_Recorder;
    // The source drains the window's events itself (the keyboard).
    bool m_SourceReadsWindow = false;
    bool m_WindowClosed = false;
};
} // namespace Velmora
