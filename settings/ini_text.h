// The settings file's text in the INI form that QSettings reads and writes:
// sections of "key=value" lines. Lines this program does not change are kept as
// they are, so other sections and keys survive a save.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

class IniText {
  public:
    // Costs the text and a few words for each line that is not empty: empty lines
    // are only counted. Lines are kept as they are (line ends become "\n").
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
    // A line that is not empty. Its text, key and raw value are ranges of text_.
    struct Line {
        std::uint32_t emptyBefore = 0;  // the empty lines between it and the line before
        std::uint32_t section = 0;      // its section: an index into sections_
        std::uint32_t begin = 0, end = 0;
        std::uint32_t keyBegin = 0, keyEnd = 0;  // an empty key: the line holds none
        std::uint32_t valueBegin = 0, valueEnd = 0;
    };
    std::string_view Part(std::uint32_t begin, std::uint32_t end) const {
        return std::string_view(text_).substr(begin, end - begin);
    }
    // A line of `text` in `section`, its text added to text_.
    Line MakeLine(std::string_view text, std::uint32_t section, bool parseKey);
    std::uint32_t SectionIndex(std::string_view name);

    std::string text_;                   // every line's text; rewritten lines are added
    std::vector<std::string> sections_;  // section names, "" (before any section) first
    std::vector<Line> lines_;
    std::uint32_t emptyAtEnd_ = 0;  // the empty lines after the last line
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
