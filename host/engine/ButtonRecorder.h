#pragma once
// Writes a replay script while a session runs: one line per frame, flushed at
// once so that a session that ends abruptly keeps every frame it played.
#include <cstdio>
#include <string>

#include "Velmora/Types.h"

namespace Velmora
{
class ButtonRecorder
{
public:
    ButtonRecorder() : m_File(nullptr), m_Frames(0) {}
    ~ButtonRecorder() { Close(); }
    ButtonRecorder(ButtonRecorder const&) = delete;
    ButtonRecorder& operator=(ButtonRecorder const&) = delete;

    // Creates (or truncates) the file and writes the script's header comment.
    bool Open(std::string const& path);
    void Close();
    bool IsOpen() const { return m_File != nullptr; }
    // One frame's button word.
    void Append(U32 word);
    U32 GetFrameCount() const { return m_Frames; }

private:
    FILE* m_File;
    std::string m_Path;
    U32 m_Frames;
};
} // namespace Velmora
