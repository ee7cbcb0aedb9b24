/*
 * Writes each frame's button word as one script line in the text form of ButtonScript::FormatLine,
 * flushing after every line. Open must come before Append, and Append does nothing while no file
 * is open. Close reports either the frame count or a write failure.
 */
#include "host/engine/ButtonRecorder.h"

#include "Velmora/System/Logger.h"
#include "host/engine/ButtonScript.h"

namespace Velmora
{
bool ButtonRecorder::Open(std::string const& path)
{
    // Any file already open is closed and reported first, so Open can be called again to start a
    // new script.
    Close();
    m_File = std::fopen(path.c_str(), "w");
    if (!m_File)
    {
        Logger::Instance()->p("[E] ").p("ButtonRecorder::Open: cannot write ").p(path).pLF();
        return false;
    }
    m_Path = path;
    m_Frames = 0;
    std::fputs("# Velmora button script: the buttons held in each frame, one line per frame.\n", m_File);
    std::fflush(m_File);
    Logger::Instance()->p("[I] ").p("ButtonRecorder: recording to ").p(path).pLF();
    return true;
}

void ButtonRecorder::Close()
{
    if (!m_File)
        return;
    // A failure counts whether the stream saw a write error earlier or fclose itself fails. m_File
    // is cleared in both cases.
    bool failed = std::ferror(m_File) != 0;
    failed = std::fclose(m_File) != 0 || failed;
    m_File = nullptr;
    if (failed)
        Logger::Instance()->p("[E] ").p("ButtonRecorder::Close: writing ").p(m_Path).p(" failed.").pLF();
    else
        Logger::Instance()
            ->p("[I] ")
            .p("ButtonRecorder: ")
            .p(static_cast<int>(m_Frames))
            .p(" frames in ")
            .p(m_Path)
            .pLF();
}

void ButtonRecorder::Append(U32 word)
{
    if (!m_File)
        return;
    std::string line = ButtonScript::FormatLine(word);
    line += '\n';
    std::fputs(line.c_str(), m_File);
    std::fflush(m_File);
    ++m_Frames;
}
} // namespace Velmora
