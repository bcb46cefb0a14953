/*
 * Parses INI text into non-empty lines held as offset ranges into one buffer, text_, while runs of
 * empty lines are only counted, then answers lookups, rewrites keys and writes the text back out.
 * Section names are stored once in sections_, and each line keeps only the index of its section.
 * Set never edits text_ in place: it appends the new line's text and points the line at it, so
 * text_ only grows. DecodeIniValue works apart from the class and turns one raw value into text,
 * nothing or another kind.
 */
#include "settings/ini_text.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>

namespace vistrel {
namespace {

// isspace gets the byte as unsigned char, so bytes above 127 are never passed as negative values.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// A name of "" matches "General", and letters compare by ASCII lower case: "" and "general" match.
bool SameSection(std::string_view a, std::string_view b) {
    // The keys before any section line belong to "General".
    auto norm = [](std::string_view s) { return s.empty() ? std::string_view("General") : s; };
    a = norm(a), b = norm(b);
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// One escape after a backslash at s[i]; appends its character, returns the index
// after it.
std::size_t Unescape(std::string_view s, std::size_t i, std::string& out) {
    // A lone backslash at the end adds nothing and ends the value.
    if (i + 1 >= s.size()) return s.size();
    const char c = s[i + 1];
    switch (c) {
        case 'a':
            out += '\a';
            return i + 2;
        case 'b':
            out += '\b';
            return i + 2;
        case 'f':
            out += '\f';
            return i + 2;
        case 'n':
            out += '\n';
            return i + 2;
        case 'r':
            out += '\r';
            return i + 2;
        case 't':
            out += '\t';
            return i + 2;
        case 'v':
            out += '\v';
            return i + 2;
        case 'x': {
            unsigned value = 0;
            std::size_t j = i + 2;
            // Any number of hex digits is read, and only the low 8 bits are kept: "\x141" gives
            // 0x141 & 0xff = 0x41.
            for (; j < s.size() && HexDigit(s[j]) >= 0; ++j) value = value * 16 + HexDigit(s[j]);
            out += static_cast<char>(value & 0xff);
            return j;
        }
        default:
            if (c >= '0' && c <= '7') {
                unsigned value = 0;
                std::size_t j = i + 1;
                // j starts at the first digit, and at most three octal digits are read: "\101"
                // gives 65, "\1018" gives 65 followed by '8'.
                for (; j < s.size() && j < i + 4 && s[j] >= '0' && s[j] <= '7'; ++j)
                    value = value * 8 + (s[j] - '0');
                out += static_cast<char>(value & 0xff);
                return j;
            }
            out += c;  // \\ \" \' \? and any other character stands for itself
            return i + 2;
    }
}

}  // namespace

// The comparison here is exact and keeps case, unlike SameSection, so "[general]" and "[General]"
// get two indexes that still match in lookups.
std::uint32_t IniText::SectionIndex(std::string_view name) {
    for (std::size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i] == name) return static_cast<std::uint32_t>(i);
    sections_.emplace_back(name);
    return static_cast<std::uint32_t>(sections_.size() - 1);
}

IniText::Line IniText::MakeLine(std::string_view text, std::uint32_t section, bool parseKey) {
    Line line;
    line.section = section;
    line.begin = static_cast<std::uint32_t>(text_.size());
    text_.append(text);
    line.end = static_cast<std::uint32_t>(text_.size());
    // Header lines keep keyBegin == keyEnd == 0, so they hold an empty key.
    if (!parseKey) return line;
    const std::string_view t = Trim(text);
    if (t.empty() || t.front() == ';' || t.front() == '#') return line;
    const std::size_t eq = t.find('=');
    // Blank lines, comments, lines without '=' and lines starting with '=' also keep the empty
    // key.
    if (eq == std::string_view::npos || eq == 0) return line;
    // Offsets within text_: t lies inside the text just added.
    const std::uint32_t at = line.begin + static_cast<std::uint32_t>(t.data() - text.data());
    const std::string_view key = Trim(t.substr(0, eq)), value = Trim(t.substr(eq + 1));
    line.keyBegin = at + static_cast<std::uint32_t>(key.data() - t.data());
    line.keyEnd = line.keyBegin + static_cast<std::uint32_t>(key.size());
    line.valueBegin = at + static_cast<std::uint32_t>(value.data() - t.data());
    line.valueEnd = line.valueBegin + static_cast<std::uint32_t>(value.size());
    return line;
}

IniText::IniText(std::string_view text) {
    text_.reserve(text.size());
    // Index 0 is the "" section, which holds the lines before any header.
    sections_.emplace_back();
    std::uint32_t section = 0, empty = 0;
    while (!text.empty()) {
        std::size_t end = text.find_first_of("\r\n");
        const std::string_view content = text.substr(0, end);
        if (end == std::string_view::npos) {
            text = {};
        } else {
            // "\r\n" is one line end, and a lone '\r' or '\n' is one each.
            if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
            text.remove_prefix(end + 1);
        }
        // Only lines with no characters at all are counted; a line of blanks becomes a Line, so
        // its blanks are written back.
        if (content.empty()) {
            ++empty;
            continue;
        }
        const std::string_view t = Trim(content);
        const bool header = !t.empty() && t.front() == '[';
        if (header) {
            const std::size_t close = t.find(']');
            section = SectionIndex(
                t.substr(1, close == std::string_view::npos ? t.size() - 1 : close - 1));
        }
        lines_.push_back(MakeLine(content, section, !header));
        // The empty lines counted since the last line are attached to this line, and the counter
        // starts again from zero.
        lines_.back().emptyBefore = std::exchange(empty, 0);
    }
    // Round trip: "a\n" gives one line and emptyAtEnd_ 0; "a\n\n" gives emptyAtEnd_ 1, and Text
    // returns "a\n\n".
    emptyAtEnd_ = empty;
}

std::optional<std::string> IniText::Raw(std::string_view section, std::string_view key) const {
    // The search runs backward, so a key's last line in the section wins. The empty key never
    // matches, which skips headers and comments.
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it)
        if (Part(it->keyBegin, it->keyEnd) == key && !key.empty() &&
            SameSection(sections_[it->section], section))
            return std::string(Part(it->valueBegin, it->valueEnd));
    return std::nullopt;
}

void IniText::Set(std::string_view section, std::string_view key, std::string_view raw) {
    std::string text(key);
    text.append(1, '=').append(raw);
    bool found = false;
    std::size_t lastInSection = lines_.size();
    // Every duplicate of the key in the section is rewritten, so Raw's last-line rule gives the
    // new value.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        Line& line = lines_[i];
        if (!SameSection(sections_[line.section], section)) continue;
        // Lines of only blanks do not move lastInSection, so a new key goes right after the
        // section's last line that has text.
        if (!Trim(Part(line.begin, line.end)).empty()) lastInSection = i;
        if (Part(line.keyBegin, line.keyEnd) == key) {
            const std::uint32_t empty = line.emptyBefore;
            // The line keeps the section index it had and the empty lines before it.
            line = MakeLine(text, line.section, true);
            line.emptyBefore = empty;
            found = true;
        }
    }
    if (found) return;
    const std::uint32_t index = SectionIndex(section);
    if (lastInSection < lines_.size()) {
        // The new line takes the index the file already uses, which may be "" or a different case,
        // so it joins the existing section.
        const Line line = MakeLine(text, lines_[lastInSection].section, true);
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastInSection) + 1, line);
        return;
    }
    // A new section, first in the file, with an empty line before what follows.
    std::string header(1, '[');
    header.append(section).push_back(']');
    // The new section goes first in the file, so the empty line that divides it from the old text
    // is counted on the old first line.
    if (!lines_.empty())
        ++lines_.front().emptyBefore;
    else if (emptyAtEnd_ > 0)
        ++emptyAtEnd_;
    const Line head[] = {MakeLine(header, index, false), MakeLine(text, index, true)};
    lines_.insert(lines_.begin(), std::begin(head), std::end(head));
}

std::string IniText::Text() const {
    std::string out;
    for (const Line& l : lines_) {
        // Every line ends in "\n" whatever ending it had when read.
        out.append(l.emptyBefore, '\n');
        out.append(Part(l.begin, l.end)).push_back('\n');
    }
    out.append(emptyAtEnd_, '\n');
    return out;
}

IniValue DecodeIniValue(std::string_view raw) {
    std::string text;
    std::size_t kept = 0;  // the text up to its last character that is no unquoted blank
    bool list = false, quoted = false;
    for (std::size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (c == '"') {
            quoted = !quoted;
            ++i;
        } else if (c == '\\') {
            i = Unescape(raw, i, text);
        } else if (!quoted && c == ',') {
            list = true;  // unquoted commas separate the items of a list
            ++i;
        } else if (!quoted && c == ';') {
            break;  // a comment to the end of the line
        } else {
            text += c;
            ++i;
            if (!quoted && (c == ' ' || c == '\t')) continue;
        }
        kept = text.size();
    }
    text.resize(kept);  // the blanks before a comment are no part of the value
    // Any unquoted comma makes the value Other, whatever its items: "a,b" is no text.
    if (list) return {IniValue::Other, {}};
    if (text.empty() || text.front() != '@') return {IniValue::Text, text};
    // "@@x" gives "@x", "@String(abc)" gives "abc", and an '@' text with no known prefix is
    // returned as it is.
    if (text.rfind("@@", 0) == 0) return {IniValue::Text, text.substr(1)};
    if (text == "@Invalid()") return {IniValue::Nothing, {}};
    if (text.rfind("@String(", 0) == 0 && text.back() == ')')
        return {IniValue::Text, text.substr(8, text.size() - 9)};
    for (const char* other :
         {"@ByteArray(", "@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("})
        if (text.rfind(other, 0) == 0) return {IniValue::Other, {}};
    return {IniValue::Text, text};
}

}  // namespace vistrel
