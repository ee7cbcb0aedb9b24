#pragma once
// The player's settings kept between runs: a small text file of "key = value"
// lines ('#' starts a comment line), read whole when the program starts and
// written crash-safely (DurableFile) when a value changed. Any part of the
// game may keep a value under a key of its own; keys it does not know are
// kept as they are. A file that cannot be read, or holds a line that is not a
// setting, is reported with a warning: what cannot be read is ignored, and
// the defaults stand.
#include <string>
#include <utility>
#include <vector>

class Settings
{
public:
    // A settings file is a few lines; anything larger is not one.
    static constexpr long MaxFileSize = 64 * 1024;

    // Reads `path` and remembers it for Save. A missing file is no error (the
    // first run): true with no values. False (with a warning, no values) when
    // the file exists but cannot be read, is too large or holds a NUL byte.
    bool Load(std::string const& path);
    // Takes the text of a settings file; lines that are not "key = value"
    // are skipped with a warning naming `source` and the line.
    void Parse(std::string const& text, std::string const& source);
    // Writes every value to the file of the last Load (its folders made), when
    // one changed since; true when nothing had to be written or it was.
    bool Save();

    // The value of `key`, or `fallback` when it is not set or not of the
    // type asked for (a number outside [min, max] counts as not set).
    std::string GetString(std::string const& key, std::string const& fallback) const;
    int GetInt(std::string const& key, int fallback, int min, int max) const;
    bool GetBool(std::string const& key, bool fallback) const;

    // Sets a value; line breaks and leading or trailing blanks cannot be kept
    // in the file and are dropped. A key is letters, digits, '_', '.', '-'.
    void Set(std::string const& key, std::string const& value);
    void SetInt(std::string const& key, int value);
    void SetBool(std::string const& key, bool value);

    bool IsSet(std::string const& key) const;
    bool IsChanged() const { return m_Changed; }
    std::string const& GetPath() const { return m_Path; }
    // The file's text as Save writes it.
    std::string ToText() const;

    static bool IsKey(std::string const& key);

private:
    std::string const* Find(std::string const& key) const;

    std::string m_Path;
    std::vector<std::pair<std::string, std::string>> m_Values;
    bool m_Changed = false;
};
