#pragma once
// The process-wide log. One line is one chain of calls:
//   Logger::Instance()->p("[E] ").p("DrawTree::Draw: SceneRoot must NOT be 0.").pLF();
// Only pLF (and pTime's own line end) end a line: control bytes in a text
// (a path or a name read from a file) are written escaped, see Escape.
#include <cstddef>
#include <cstdio>
#include <string>

namespace Velmora
{
class Logger
{
public:
    // ">console" logs to the standard error stream; anything else is a file name.
    static void Init(const char* target);
    static Logger* Instance() { return s_Instance; }
    static void Exit();

    // `text` with every control byte (below 0x20, and 0x7F) written out:
    // "\n", "\r", "\t", else "\x" and two lower-case hex digits. Every other
    // byte, a backslash and UTF-8 included, stays as it is.
    static std::string Escape(char const* text, std::size_t size);
    static std::string Escape(std::string const& text) { return Escape(text.data(), text.size()); }

    Logger& p(const char* text);
    Logger& p(std::string const& text);
    Logger& p(int value);
    Logger& p(unsigned int value);
    Logger& p(float value);
    Logger& px(unsigned int value);
    Logger& pLF();
    Logger& pTime();

private:
    explicit Logger(FILE* stream) : m_Stream(stream) {}
    Logger(Logger const&) = delete;
    Logger& operator=(Logger const&) = delete;

    FILE* m_Stream;
    static Logger* s_Instance;
};
} // namespace Velmora
