/*
 * A single Logger is made by Init and deleted by Exit. Between those calls, every p call writes
 * directly to the logger's stream, with no buffer of its own, and returns the logger for chaining.
 * When there is no stream, because the target was null or the file would not open, each call still
 * returns the logger and writes nothing. Text goes through WriteEscaped, and numbers go through
 * fprintf.
 */
#include "Velmora/System/Logger.h"

#include <cstring>
#include <ctime>

namespace Velmora
{
Logger* Logger::s_Instance = nullptr;

void Logger::Init(const char* target)
{
    // A second Init keeps the first target.
    if (s_Instance)
        return;
    FILE* stream = nullptr;
    if (target && std::strcmp(target, ">console") == 0)
        stream = stderr;
    else if (target)
        stream = std::fopen(target, "wt");
    s_Instance = new Logger(stream);
    if (stream)
    {
        // "---- START  (BUILD: Mmm dd yyyy / hh:mm:ss) ----\n", 49 bytes.
        static const char banner[] = "---- START  (BUILD: " __DATE__ " / " __TIME__ ") ----\n";
        static_assert(sizeof(banner) - 1 == 49, "banner is one 49-byte block");
        std::fwrite(banner, 1, sizeof(banner) - 1, stream);
    }
}

void Logger::Exit()
{
    if (!s_Instance)
        return;
    // The console stays open for whatever is said after the log ends.
    if (s_Instance->m_Stream == stderr)
        std::fflush(stderr);
    else if (s_Instance->m_Stream)
        std::fclose(s_Instance->m_Stream);
    delete s_Instance;
    s_Instance = nullptr;
}

namespace
{
bool IsControl(char c)
{
    unsigned char const byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// The text as Escape gives it, without a copy when there is nothing to escape.
void WriteEscaped(FILE* stream, char const* text, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
    {
        // Nothing has been written yet when the scan stops, so the whole text goes through Escape
        // exactly once.
        if (IsControl(text[i]))
        {
            std::string const escaped = Logger::Escape(text, size);
            std::fwrite(escaped.data(), 1, escaped.size(), stream);
            return;
        }
    }
    std::fwrite(text, 1, size, stream);
}
} // namespace

std::string Logger::Escape(char const* text, std::size_t size)
{
    std::string out;
    // Reserve the input size: the output is never shorter, and each escaped byte grows it by one
    // or three.
    out.reserve(size);
    for (std::size_t i = 0; i < size; ++i)
    {
        char const c = text[i];
        if (!IsControl(c))
            out += c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
        {
            // For example, byte 0x1B has high nibble 1 and low nibble 11, which give "\x1b".
            static char const digits[] = "0123456789abcdef";
            unsigned char const byte = static_cast<unsigned char>(c);
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    }
    return out;
}

Logger& Logger::p(const char* text)
{
    if (m_Stream && text)
        WriteEscaped(m_Stream, text, std::strlen(text));
    return *this;
}

Logger& Logger::p(std::string const& text)
{
    if (m_Stream)
        WriteEscaped(m_Stream, text.data(), text.size());
    return *this;
}

Logger& Logger::p(int value)
{
    if (m_Stream)
        std::fprintf(m_Stream, "%d", value);
    return *this;
}

// Unsigned values use the signed format too, so 2^31 and up print negative.
Logger& Logger::p(unsigned int value)
{
    if (m_Stream)
        std::fprintf(m_Stream, "%d", static_cast<int>(value));
    return *this;
}

Logger& Logger::p(float value)
{
    if (m_Stream)
        std::fprintf(m_Stream, "%f", static_cast<double>(value));
    return *this;
}

Logger& Logger::px(unsigned int value)
{
    if (m_Stream)
        std::fprintf(m_Stream, "0x%x", value);
    return *this;
}

Logger& Logger::pLF()
{
    if (m_Stream)
        std::fputc('\n', m_Stream);
    return *this;
}

Logger& Logger::pTime()
{
    if (m_Stream)
    {
        std::time_t now = std::time(nullptr);
        std::tm local;
        localtime_r(&now, &local);
        char text[64];
        // asctime_r needs a buffer of at least 26 bytes and ends its text with a newline, which is
        // the line end pTime writes itself; localtime_r and asctime_r are the POSIX reentrant
        // forms.
        std::fputs(asctime_r(&local, text), m_Stream);
    }
    return *this;
}
} // namespace Velmora
