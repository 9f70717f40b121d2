// One XML text read with pugixml, keeping its bytes so that any node can be placed by line and
// column for error lines, and a parse error reads "line 3, column 7: <what went wrong>".
// Attribute values keep their white space and line breaks as written; comments, processing
// instructions and the document type are skipped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace bw {

class XmlText {
  public:
    // False on a parse error (see error()); the text needs no terminating zero.
    bool parse(std::string_view text);

    const pugi::xml_document& document() const { return document_; }
    // The document element, empty before a successful parse.
    pugi::xml_node root() const { return document_.document_element(); }
    const std::string& error() const { return error_; }

    // Where the node's start tag begins, 1-based; 0 for a node without a place in the text.
    int line(pugi::xml_node node) const;
    int column(pugi::xml_node node) const;

    // "line 3, column 7" of a byte offset into the text.
    std::string place(std::ptrdiff_t offset) const;

  private:
    std::size_t lineIndex(std::ptrdiff_t offset) const;

    pugi::xml_document document_;
    std::vector<std::size_t> lineStarts_;  // byte offset of every line's first character
    std::size_t size_ = 0;
    std::string error_;
};

// Character data directly inside the element (CDATA included); runs of white space only
// between tags are not kept.
std::string directText(pugi::xml_node element);

// A value written back as markup: "&", "<" and ">" become "&amp;", "&lt;" and "&gt;"; every
// other character (quotes and line breaks included) stays as it is.
std::string innerMarkup(std::string_view value);

}  // namespace bw
