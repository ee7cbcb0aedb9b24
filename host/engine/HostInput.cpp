#include "host/engine/HostInput.h"

#include <cstdlib>

#include "Velmora/System/Logger.h"
#include "host/engine/HostClock.h"
#include "host/engine/KeyboardInput.h"
#include "host/engine/ReplayInput.h"

namespace Velmora
{
Ptr<Input> HostInput::CreateFromEnvironment()
{
    Ptr<HostInput> input = Create();
    char const* replay = std::getenv("VELMORA_REPLAY");
    if (replay && *replay)
    {
        Ptr<ReplayInput> source = ReplayInput::Create();
        source->SetPath(replay);
        input->SetButtonSource(source);
    }
    else
        input->SetButtonSource(KeyboardInput::Create());
    char const* record = std::getenv("VELMORA_RECORD");
    if (record && *record)
        input->SetRecordPath(record);
    return input;
}

void HostInput::SetButtonSource(Ptr<ButtonSource> source)
{
    m_Source = source;
    m_SourceReadsWindow = dynamic_cast<KeyboardInput*>(source.Get()) != nullptr;
}

bool HostInput::Init()
{
    m_WindowClosed = false;
    InputWiz::Init();
    // A failed Init is not followed by Exit, so whatever opened is closed here.
    if (m_Source && !m_Source->Init())
    {
        Logger::Instance()->p("[E] ").p("HostInput::Init: the button source failed.").pLF();
        InputWiz::Exit();
        return false;
    }
    if (!m_RecordPath.empty() && !m_Recorder.Open(m_RecordPath))
    {
        Logger::Instance()->p("[E] ").p("HostInput::Init: cannot record to ").p(m_RecordPath).pLF();
        if (m_Source)
            m_Source->Exit();
        InputWiz::Exit();
        return false;
    }
    return true;
}

void HostInput::Exit()
{
    if (m_Source)
        m_Source->Exit();
    m_Recorder.Close();
    InputWiz::Exit();
}

U32 HostInput::GetButtonState()
{
    // The application reads the buttons once per frame, which makes this the
    // frame's tick for a virtual clock.
    HostClock::AdvanceFrame();
    U32 word = m_Source ? m_Source->GetButtons() : 0;
    if (!m_SourceReadsWindow)
    {
        // A replay plays on, but closing the window still ends the program.
        U32 ignored = 0;
        KeyboardInput::PollWindow(ignored, m_WindowClosed);
    }
    m_Recorder.Append(word);
    return word;
}
} // namespace Velmora
