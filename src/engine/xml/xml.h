// Our XML reader for the game's data files (texts, content tables): a small DOM of elements with
// their attributes and text, plus a subset of XPath for picking elements relative to a node.
// UTF-8 only (a BOM is allowed). Comments and processing instructions are skipped; document type
// declarations are refused. Errors carry the line and column; the caller adds the file name.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

// Deeper documents are refused, so neither parsing nor freeing a tree can exhaust the stack.
inline constexpr int kXmlMaxDepth = 256;

struct XmlAttribute {
    std::string name;
    std::string value;  // entity references decoded; white space and line breaks kept as written
};

struct XmlElement {
    std::string name;
    std::vector<XmlAttribute> attributes;  // in document order
    std::vector<XmlElement> children;      // child elements in document order
    // Character data directly inside this element, entities decoded, CDATA included. Runs that
    // are only white space between tags are dropped; other runs are kept exactly.
    std::string text;
    int line = 0;  // where the start tag begins, 1-based
    int column = 0;

    // Null when the attribute is absent.
    const std::string* attribute(std::string_view attributeName) const;
    bool hasAttribute(std::string_view attributeName) const {
        return attribute(attributeName) != nullptr;
    }
    // The first child element with that name, or null.
    const XmlElement* child(std::string_view childName) const;

    // Elements matched by an XPath subset (see XmlPath), in document order. Throws
    // std::invalid_argument naming the expression when it cannot be read.
    std::vector<const XmlElement*> select(std::string_view path) const;
    const XmlElement* selectFirst(std::string_view path) const;
};

// A compiled selection, always relative to a context element. Supported: steps by name, `*` or
// `.`, separated by `/`; `//` for descendants (a leading `//` searches below the context);
// predicates `[@attr]`, `[@attr='value']` (or double quotes) and `[n]` (1-based, counted among
// the step's matches per parent, after earlier predicates). Predicates may be chained.
class XmlPath {
  public:
    // Nullopt with a message in `error` (when given) for an expression outside the subset.
    static std::optional<XmlPath> compile(std::string_view expression,
                                          std::string* error = nullptr);

    std::vector<const XmlElement*> select(const XmlElement& context) const;
    const std::string& expression() const { return expression_; }

  private:
    struct Predicate {
        enum class Kind { HasAttribute, AttributeEquals, Position } kind;
        std::string name;
        std::string value;
        std::size_t position = 0;
    };
    struct Step {
        bool descendants = false;  // reached through `//`
        bool self = false;         // `.`
        std::string name;          // empty for `*`
        std::vector<Predicate> predicates;
    };

    std::string expression_;
    std::vector<Step> steps_;
};

struct XmlError {
    int line = 0;  // 1-based; 0 when the error has no place in the text (an unreadable file)
    int column = 0;
    std::string message;

    // "line 3, column 7: end tag </b> does not match <a> (line 2, column 1)"
    std::string toString() const;
};

// Either a root element or one error.
struct XmlResult {
    std::optional<XmlElement> root;
    XmlError error;

    bool ok() const { return root.has_value(); }
};

XmlResult parseXml(std::string_view text);
XmlResult readXmlFile(const std::filesystem::path& file);

// A decoded value written back as markup: "&", "<" and ">" become "&amp;", "&lt;" and "&gt;";
// every other character (quotes and line breaks included) stays as it is. The text source
// reads its texts in this form.
std::string innerMarkup(std::string_view value);

}  // namespace bw
