// The settings file's text in the INI form that QSettings reads and writes:
// sections of "key=value" lines. Lines this program does not change are kept as
// they are, so other sections and keys survive a save.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

class IniText {
  public:
    explicit IniText(std::string_view text = {});

    // The raw text after '=' of the key's last line in the section (the section
    // named "General" holds the keys before any section line, too); nullopt when
    // there is none. Section names match without regard to case.
    std::optional<std::string> Raw(std::string_view section, std::string_view key) const;
    // Gives the key this raw value: every line of it in the section is rewritten;
    // a new key goes at the end of the section, a new section at the start.
    void Set(std::string_view section, std::string_view key, std::string_view raw);
    std::string Text() const;

  private:
    struct Line {
        std::string text;     // as read, without its line end
        std::string section;  // the section it lies in ("" before any section line)
        std::string key;      // empty for a line that holds no key
        std::string value;    // the raw value after '=', for a key line
    };
    std::vector<Line> lines_;
};

// What a raw value holds, as QSettings would read it.
struct IniValue {
    enum Kind {
        Text,     // a string: `text`
        Nothing,  // no value (@Invalid())
        Other,    // a list or a value of another type (@Point(...), @ByteArray(...), ...)
    } kind;
    std::string text;
};
IniValue DecodeIniValue(std::string_view raw);

}  // namespace vistrel
