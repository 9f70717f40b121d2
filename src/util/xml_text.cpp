#include "util/xml_text.h"

#include <algorithm>
#include <cctype>

namespace bw {

namespace {

// Attribute white space is not turned into spaces: texts keep their line breaks.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol;

// The offset of the node's name in the parsed text (the '<' is one byte before it).
std::ptrdiff_t tagOffset(pugi::xml_node node) {
    std::ptrdiff_t offset = node.offset_debug();
    return offset > 0 ? offset - 1 : offset;
}

}  // namespace

bool XmlText::parse(std::string_view text) {
    error_.clear();
    size_ = text.size();
    lineStarts_.assign(1, 0);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') lineStarts_.push_back(i + 1);

    const pugi::xml_parse_result result =
        document_.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
    if (result) return true;

    // Stopped at the last byte with elements still open: the document element is one of them,
    // so name it where it starts rather than pointing at the end of the text.
    const pugi::xml_node open = document_.document_element();
    if (result.status == pugi::status_end_element_mismatch &&
        static_cast<std::size_t>(result.offset) + 1 >= text.size() && open) {
        error_ = place(tagOffset(open)) + ": element <" + open.name() + "> is never closed";
    } else {
        std::string what = result.description();
        if (!what.empty()) what[0] = static_cast<char>(std::tolower(what[0]));
        error_ = place(result.offset) + ": " + what;
    }
    document_.reset();
    return false;
}

std::size_t XmlText::lineIndex(std::ptrdiff_t offset) const {
    const auto at = static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0));
    auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), at);
    return static_cast<std::size_t>(it - lineStarts_.begin()) - 1;
}

std::string XmlText::place(std::ptrdiff_t offset) const {
    const std::size_t index = lineIndex(offset);
    const auto at = static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0));
    return "line " + std::to_string(index + 1) + ", column " +
           std::to_string(at - lineStarts_[index] + 1);
}

int XmlText::line(pugi::xml_node node) const {
    const std::ptrdiff_t offset = tagOffset(node);
    if (offset < 0 || static_cast<std::size_t>(offset) > size_) return 0;
    return static_cast<int>(lineIndex(offset)) + 1;
}

int XmlText::column(pugi::xml_node node) const {
    const std::ptrdiff_t offset = tagOffset(node);
    if (offset < 0 || static_cast<std::size_t>(offset) > size_) return 0;
    return static_cast<int>(static_cast<std::size_t>(offset) - lineStarts_[lineIndex(offset)]) + 1;
}

std::string directText(pugi::xml_node element) {
    std::string text;
    for (pugi::xml_node child : element.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    return text;
}

std::string innerMarkup(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace bw
