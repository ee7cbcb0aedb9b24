#pragma once
// The process-wide log. One line is one chain of calls:
//   Logger::Instance()->p("[E] ").p("DrawTree::Draw: SceneRoot must NOT be 0.").pLF();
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
