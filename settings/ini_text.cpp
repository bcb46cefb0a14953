#include "settings/ini_text.h"

#include <algorithm>
#include <cctype>

namespace vistrel {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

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
            for (; j < s.size() && HexDigit(s[j]) >= 0; ++j) value = value * 16 + HexDigit(s[j]);
            out += static_cast<char>(value & 0xff);
            return j;
        }
        default:
            if (c >= '0' && c <= '7') {
                unsigned value = 0;
                std::size_t j = i + 1;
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

IniText::IniText(std::string_view text) {
    std::string section;
    while (!text.empty()) {
        std::size_t end = text.find_first_of("\r\n");
        Line line{std::string(text.substr(0, end)), {}, {}, {}};
        if (end == std::string_view::npos) {
            text = {};
        } else {
            if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
            text.remove_prefix(end + 1);
        }
        const std::string_view t = Trim(line.text);
        if (!t.empty() && t.front() == '[') {
            const std::size_t close = t.find(']');
            section = std::string(
                t.substr(1, close == std::string_view::npos ? t.size() - 1 : close - 1));
        } else if (!t.empty() && t.front() != ';' && t.front() != '#') {
            const std::size_t eq = t.find('=');
            if (eq != std::string_view::npos && eq > 0) {
                line.key = std::string(Trim(t.substr(0, eq)));
                line.value = std::string(Trim(t.substr(eq + 1)));
            }
        }
        line.section = section;
        lines_.push_back(std::move(line));
    }
}

std::optional<std::string> IniText::Raw(std::string_view section, std::string_view key) const {
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it)
        if (it->key == key && SameSection(it->section, section)) return it->value;
    return std::nullopt;
}

void IniText::Set(std::string_view section, std::string_view key, std::string_view raw) {
    std::string text(key);
    text.append(1, '=').append(raw);
    bool found = false;
    std::size_t lastInSection = lines_.size();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (!SameSection(lines_[i].section, section)) continue;
        if (!lines_[i].key.empty() || Trim(lines_[i].text).size() > 0) lastInSection = i;
        if (lines_[i].key == key) {
            lines_[i].text = text;
            lines_[i].value = std::string(raw);
            found = true;
        }
    }
    if (found) return;
    Line line{text, std::string(section), std::string(key), std::string(raw)};
    if (lastInSection < lines_.size()) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastInSection) + 1, line);
        return;
    }
    // A new section, first in the file, with a blank line before what follows.
    std::string header(1, '[');
    header.append(section).push_back(']');
    std::vector<Line> head{{header, std::string(section), {}, {}}, line};
    if (!lines_.empty()) head.push_back({"", std::string(section), {}, {}});
    lines_.insert(lines_.begin(), head.begin(), head.end());
}

std::string IniText::Text() const {
    std::string out;
    for (const Line& l : lines_) out += l.text + '\n';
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
    if (list) return {IniValue::Other, {}};
    if (text.empty() || text.front() != '@') return {IniValue::Text, text};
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
