/*
 * Turns UTF-8 text into a tree of XmlElement and answers a small subset of XPath on it. Text from
 * memory or a file has its line ends normalised and goes to a Parser, which checks every character
 * first and then walks the text once with a single cursor. Syntax errors travel inside the parser
 * as exceptions carrying a byte offset, and its run method turns them into a line, a column and a
 * message in the result. Queries are compiled into steps and then applied level by level. They
 * return pointers into the tree, so the tree must stay alive and unchanged while these are used.
 */
#include "engine/xml/xml.h"

#include "engine/core/utf8.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unordered_map>

namespace bw {

namespace {

// Exactly the four characters XML counts as white space. std::isspace would depend on the locale
// and also take form feeds and vertical tabs.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Any non-ASCII byte may be part of a name: the text is checked as UTF-8 up front.
bool isNameStart(char c) {
    return isAsciiLetter(c) || c == '_' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
}
// Digits, '-' and '.' may continue a name but not begin one: "a-1" is a name, "1a" is not.
bool isNameChar(char c) {
    return isNameStart(c) || isDigit(c) || c == '-' || c == '.';
}

// The XML 1.0 character range: of the control characters below 0x20 only tab, line feed and
// carriage return pass, and surrogates, 0xFFFE and 0xFFFF are refused. It applies to raw text and
// to character references alike.
bool isXmlChar(std::uint32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Thrown by Parser::fail and caught in run, so it does not leave the parser. It carries a byte
// offset; line and column are worked out once, when it is caught.
struct ParseFailure {
    std::size_t offset;
    std::string message;
};

std::string quoteName(std::string_view name) {
    return "<" + std::string(name) + ">";
}

// Good for one run over one text. The parse and skip methods start with i_ at the construct they
// read and leave it just past the end, or throw.
class Parser {
  public:
    explicit Parser(std::string text) : s_(std::move(text)) {
        // Entry k is the offset where line k + 1 begins: "a\nbc" gives 0 and 2.
        lineStarts_.push_back(0);
        for (std::size_t i = 0; i < s_.size(); ++i)
            if (s_[i] == '\n') lineStarts_.push_back(i + 1);
    }

    XmlResult run() {
        XmlResult result;
        try {
            // Runs over the whole text before any parsing, so later code may copy bytes of 0x80
            // and above without checking them. A bad character near the end is therefore reported
            // ahead of a syntax error near the start.
            checkCharacters();
            result.root = parseDocument();
        } catch (const ParseFailure& failure) {
            result.root.reset();
            auto [line, column] = position(failure.offset);
            result.error = {line, column, failure.message};
        }
        return result;
    }

  private:
    std::string s_;
    std::size_t i_ = 0;
    std::vector<std::size_t> lineStarts_;
    // The last position worked out, with line and column counted from 1.
    struct Cursor {
        std::size_t offset = 0;
        int line = 1;
        int column = 1;
    };
    // Mutable because position() is const but remembers where it stopped. Without that, each
    // element would count again from the start of its line or of the text.
    mutable Cursor cursor_;

    // Elements are met in text order, so positions are counted on from the previous one; only
    // an error pointing back starts again from its line.
    std::pair<int, int> position(std::size_t offset) const {
        // An error at the end of the text has an offset equal to the size; anything beyond is
        // pulled back to it.
        offset = std::min(offset, s_.size());
        if (offset < cursor_.offset) {
            auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
            std::size_t lineIndex = static_cast<std::size_t>(it - lineStarts_.begin()) - 1;
            cursor_ = {lineStarts_[lineIndex], static_cast<int>(lineIndex) + 1, 1};
        }
        for (std::size_t k = cursor_.offset; k < offset; ++k) {
            if (s_[k] == '\n') {
                ++cursor_.line;
                cursor_.column = 1;
            } else if ((static_cast<unsigned char>(s_[k]) & 0xC0) != 0x80) {
                // UTF-8 continuation bytes (10xxxxxx) do not get here, so columns count
                // characters: a two-byte letter moves the column by 1.
                ++cursor_.column;
            }
        }
        cursor_.offset = offset;
        return {cursor_.line, cursor_.column};
    }

    std::string where(std::size_t offset) const {
        auto [line, column] = position(offset);
        return "line " + std::to_string(line) + ", column " + std::to_string(column);
    }

    // Being noreturn, it can end a branch that would otherwise have to produce a value, such as
    // the digit `v` in parseReference.
    [[noreturn]] void fail(std::size_t offset, std::string message) const {
        throw ParseFailure{offset, std::move(message)};
    }

    void checkCharacters() const {
        for (std::size_t k = 0; k < s_.size();) {
            char32_t cp = 0;
            std::size_t len = decodeUtf8At(s_, k, cp);
            // A length of 0 means the bytes at k do not decode; without this exit the loop would
            // also stop advancing.
            if (len == 0) fail(k, "the text is not valid UTF-8");
            if (!isXmlChar(cp)) fail(k, "control character " + std::to_string(cp) + " in the text");
            k += len;
        }
    }

    bool atEnd() const { return i_ >= s_.size(); }
    bool startsWith(std::string_view prefix) const {
        return std::string_view(s_).substr(i_).starts_with(prefix);
    }
    // Tells whether anything was skipped, which lets callers insist on white space between
    // attributes.
    bool skipSpace() {
        std::size_t start = i_;
        while (!atEnd() && isSpace(s_[i_]))
            ++i_;
        return i_ != start;
    }
    // A printable description of what stands at the cursor, for messages.
    std::string found() const {
        if (atEnd()) return "the end of the text";
        char32_t cp = 0;
        std::size_t len = decodeUtf8At(s_, i_, cp);
        // Takes the whole character and not just its first byte, so the message stays valid UTF-8.
        return "'" + s_.substr(i_, len == 0 ? 1 : len) + "'";
    }

    // Returns an empty string and leaves the cursor alone when no name starts here; each caller
    // turns that into its own error.
    std::string parseName() {
        std::size_t start = i_;
        if (atEnd() || !isNameStart(s_[i_])) return {};
        while (!atEnd() && isNameChar(s_[i_]))
            ++i_;
        return s_.substr(start, i_ - start);
    }

    // At '&': appends the decoded reference and moves past its ';'.
    void parseReference(std::string& out) {
        std::size_t start = i_;
        std::size_t semi = s_.find(';', i_);
        // The ';' must come within 11 bytes of the '&', which leaves 10 for the body. The longest
        // code point, &#x10FFFF;, needs 8. A stray '&' thus gets its own message and is not paired
        // with a ';' far down the text.
        std::size_t limit = std::min(s_.size(), i_ + 12);
        if (semi == std::string::npos || semi >= limit)
            fail(start, "'&' must start an entity such as &amp; or &#38;");
        std::string body = s_.substr(i_ + 1, semi - i_ - 1);
        std::string reference = "&" + body + ";";
        if (body == "amp") {
            out += '&';
        } else if (body == "lt") {
            out += '<';
        } else if (body == "gt") {
            out += '>';
        } else if (body == "quot") {
            out += '"';
        } else if (body == "apos") {
            out += '\'';
        } else if (body.starts_with('#')) {
            // Only a lower-case x marks hexadecimal; with "&#X41;" the X is read as a decimal
            // digit and refused.
            bool hex = body.size() > 1 && body[1] == 'x';
            std::string digits = body.substr(hex ? 2 : 1);
            if (digits.empty()) fail(start, "bad character reference '" + reference + "'");
            std::uint32_t cp = 0;
            for (char c : digits) {
                int v;
                if (isDigit(c)) {
                    v = c - '0';
                } else if (hex && c >= 'a' && c <= 'f') {
                    v = c - 'a' + 10;
                } else if (hex && c >= 'A' && c <= 'F') {
                    v = c - 'A' + 10;
                } else {
                    fail(start, "bad character reference '" + reference + "'");
                }
                cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
                // Testing after each digit keeps cp from overflowing: it is at most 0x10FFFF
                // before the next multiplication. For "&#x41;" it goes 4, then 4 * 16 + 1 = 65,
                // the letter A.
                if (cp > 0x10FFFF) fail(start, "bad character reference '" + reference + "'");
            }
            // In range is not enough: &#0; and the surrogate &#xD800; stop here.
            if (!isXmlChar(cp))
                fail(start, "character reference '" + reference + "' is not an XML character");
            appendUtf8(out, cp);
        } else {
            fail(start, "unknown entity '" + reference + "'");
        }
        i_ = semi + 1;
    }

    void skipComment() {
        std::size_t start = i_;
        // The search starts after the four characters of the opening, so its own dashes cannot
        // serve as part of the closing mark.
        std::size_t end = s_.find("-->", i_ + 4);
        if (end == std::string::npos) fail(start, "comment is never closed");
        i_ = end + 3;
    }

    void skipProcessingInstruction() {
        std::size_t start = i_;
        i_ += 2;
        std::string target = parseName();
        if (target.empty()) fail(start, "processing instruction without a name");
        std::string lower = target;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The target "xml" is reserved in any letter case. A declaration at the very start is
        // taken by parseDocument, so one that gets here has something before it, even if only a
        // blank.
        if (lower == "xml") fail(start, "the XML declaration must come first in the text");
        std::size_t end = s_.find("?>", i_);
        if (end == std::string::npos) fail(start, "processing instruction is never closed");
        i_ = end + 2;
    }

    // <?xml version="1.0" encoding="UTF-8" standalone="yes"?>
    void parseDeclaration() {
        std::size_t start = i_;
        i_ += 5;
        // A throwaway element, so that parseAttribute can do the quoting, reference and duplicate
        // checks here too. Its name appears in the messages.
        XmlElement pseudo;
        pseudo.name = "?xml";
        while (true) {
            bool spaced = skipSpace();
            if (startsWith("?>")) {
                i_ += 2;
                break;
            }
            if (atEnd()) fail(start, "XML declaration is never closed");
            // White space is required before each attribute but not before the closing "?>", which
            // is tested first.
            if (!spaced) fail(i_, "expected white space in the XML declaration, found " + found());
            parseAttribute(pseudo);
        }
        if (!pseudo.hasAttribute("version")) fail(start, "XML declaration without a version");
        if (const std::string* encoding = pseudo.attribute("encoding")) {
            std::string lower = *encoding;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // The comparison ignores case. The declaration converts nothing: the bytes were
            // already checked as UTF-8, so any other encoding name is refused.
            if (lower != "utf-8" && lower != "utf8")
                fail(start, "unsupported encoding '" + *encoding + "' (only UTF-8 is read)");
        }
    }

    // Reads name, '=' and quoted value and appends them to the element, keeping the order of the
    // text. White space around the '=' is allowed.
    void parseAttribute(XmlElement& element) {
        std::size_t nameAt = i_;
        std::string name = parseName();
        if (name.empty())
            fail(i_, "bad attribute syntax in " + quoteName(element.name) + ": found " + found());
        skipSpace();
        if (atEnd() || s_[i_] != '=')
            fail(nameAt, "attribute '" + name + "' in " + quoteName(element.name) +
                             " needs '=' and a quoted value");
        ++i_;
        skipSpace();
        if (atEnd() || (s_[i_] != '"' && s_[i_] != '\''))
            fail(i_, "value of attribute '" + name + "' in " + quoteName(element.name) +
                         " must be in quotes");
        // The value ends at the same kind of quote that opened it, so the other kind may stand
        // inside, as in a="it's".
        char quote = s_[i_++];
        std::string value;
        while (true) {
            if (atEnd())
                fail(nameAt, "value of attribute '" + name + "' in " + quoteName(element.name) +
                                 " is never closed");
            char c = s_[i_];
            if (c == quote) {
                ++i_;
                break;
            }
            // Applies to a raw '<' only. One written as a reference is decoded by parseReference
            // and not looked at again.
            if (c == '<')
                fail(i_, "'<' in the value of attribute '" + name + "' must be written &lt;");
            if (c == '&') {
                parseReference(value);
            } else {
                value += c;
                ++i_;
            }
        }
        // Tested once the value has been read, but the error still points at the second
        // attribute's name.
        if (element.hasAttribute(name))
            fail(nameAt, "duplicate attribute '" + name + "' in " + quoteName(element.name));
        element.attributes.push_back({std::move(name), std::move(value)});
    }

    // At '<' of a start tag. Returns true for a self-closing tag.
    bool parseStartTag(XmlElement& element) {
        std::size_t start = i_;
        ++i_;
        element.name = parseName();
        if (element.name.empty()) fail(start, "expected an element name after '<'");
        std::tie(element.line, element.column) = position(start);
        while (true) {
            // Remembered so that attributes run together, as in a="1"b="2", are refused, while the
            // end of the tag may follow with or without a blank.
            bool spaced = skipSpace();
            if (startsWith("/>")) {
                i_ += 2;
                return true;
            }
            if (!atEnd() && s_[i_] == '>') {
                ++i_;
                return false;
            }
            if (atEnd()) fail(start, "start tag " + quoteName(element.name) + " is never closed");
            if (!spaced)
                fail(i_, "bad attribute syntax in " + quoteName(element.name) + ": found " +
                             found() + " where white space or '>' should be");
            parseAttribute(element);
        }
    }

    // Character data up to the next markup, appended to `text`.
    void parseCharData(std::string& run) {
        while (!atEnd() && s_[i_] != '<') {
            if (s_[i_] == '&') {
                parseReference(run);
            } else {
                // Only the literal sequence is refused; written with a reference for its last
                // character it passes, because parseReference consumes that part.
                if (startsWith("]]>")) fail(i_, "']]>' is not allowed in text");
                run += s_[i_++];
            }
        }
    }

    // Drops a run that is white space throughout, such as the indentation between child elements,
    // but keeps any other run whole, with its leading and trailing blanks. A blank written as a
    // character reference counts as white space too.
    static void addRun(XmlElement& element, const std::string& run) {
        bool blank = std::all_of(run.begin(), run.end(), isSpace);
        if (!blank) element.text += run;
    }

    // Skips comments, processing instructions and white space outside the root element.
    // Stops at the next element, or at the end. `afterRoot` only changes the messages.
    void skipMisc(bool afterRoot) {
        while (true) {
            skipSpace();
            if (atEnd()) return;
            if (startsWith("<!--")) {
                skipComment();
            } else if (startsWith("<?")) {
                skipProcessingInstruction();
            } else if (startsWith("<!DOCTYPE")) {
                // Must be tested before the general "<!" case below, or the message would not say
                // what is unsupported.
                fail(i_, "document type declarations are not supported");
            } else if (s_[i_] == '<') {
                // Whatever else begins with '<' is left for the caller to read as a start tag; end
                // tags and "<!" markup, CDATA included, have no place outside the root.
                if (startsWith("</") || startsWith("<!"))
                    fail(i_, afterRoot ? "markup " + found() + " after the root element"
                                       : "markup " + found() + " before the root element");
                return;
            } else {
                fail(i_,
                     afterRoot ? "text after the root element" : "text before the root element");
            }
        }
    }

    XmlElement parseDocument() {
        // Skips a UTF-8 byte order mark, which would otherwise count as text before the root
        // element.
        if (startsWith("\xEF\xBB\xBF")) i_ = 3;
        // The character after "<?xml" decides: a blank or "?>" makes it the declaration, while a
        // longer name such as xml-stylesheet is an ordinary processing instruction left to
        // skipMisc.
        if (startsWith("<?xml") && i_ + 5 < s_.size() &&
            (isSpace(s_[i_ + 5]) || s_.compare(i_ + 5, 2, "?>") == 0))
            parseDeclaration();
        skipMisc(false);
        if (atEnd()) fail(i_, "the document has no root element");

        // An explicit stack, so deep nesting cannot exhaust the call stack.
        std::vector<XmlElement> open;
        std::vector<std::size_t> openedAt;  // offsets of the open start tags
        // Text gathered for each open element since its last child or CDATA section. The three
        // stacks grow and shrink together, so their tops belong to the same element.
        std::vector<std::string> runs;
        XmlElement root;
        {
            XmlElement element;
            std::size_t start = i_;
            // A self-closing root leaves the stack empty, so the loop below is skipped.
            if (parseStartTag(element)) {
                root = std::move(element);
            } else {
                open.push_back(std::move(element));
                openedAt.push_back(start);
                runs.emplace_back();
            }
        }
        while (!open.empty()) {
            if (atEnd()) {
                fail(openedAt.back(),
                     "element " + quoteName(open.back().name) + " is never closed");
            }
            if (s_[i_] != '<') {
                parseCharData(runs.back());
                continue;
            }
            if (startsWith("<!--")) {
                // Comments and processing instructions do not end the run: the text on both sides
                // is joined and judged blank or not as one piece.
                skipComment();
            } else if (startsWith("<![CDATA[")) {
                std::size_t start = i_;
                std::size_t end = s_.find("]]>", i_ + 9);
                if (end == std::string::npos) fail(start, "CDATA section is never closed");
                // The pending run goes in first to keep the text in order. The CDATA content then
                // bypasses addRun, so it is kept even if it is only white space.
                addRun(open.back(), runs.back());
                runs.back().clear();
                open.back().text += s_.substr(i_ + 9, end - i_ - 9);
                i_ = end + 3;
            } else if (startsWith("<?")) {
                skipProcessingInstruction();
            } else if (startsWith("</")) {
                std::size_t start = i_;
                i_ += 2;
                std::string name = parseName();
                skipSpace();
                if (name.empty() || atEnd() || s_[i_] != '>')
                    fail(start, "bad end tag, expected </" + open.back().name + ">");
                ++i_;
                // Names are compared byte for byte, so letter case matters. The message also gives
                // the place of the start tag.
                if (name != open.back().name)
                    fail(start, "end tag </" + name + "> does not match " +
                                    quoteName(open.back().name) + " (" + where(openedAt.back()) +
                                    ")");
                addRun(open.back(), runs.back());
                // An element joins its parent only when it is complete, so nothing has to point
                // into a children vector that may still reallocate. Siblings end up in text order.
                XmlElement done = std::move(open.back());
                open.pop_back();
                openedAt.pop_back();
                runs.pop_back();
                if (open.empty()) {
                    root = std::move(done);
                } else {
                    open.back().children.push_back(std::move(done));
                }
            } else if (startsWith("<!")) {
                fail(i_, "unexpected markup " + found() + " inside " + quoteName(open.back().name));
            } else {
                // A child ends the text run before it, so the white space on each side of a child
                // is judged separately.
                addRun(open.back(), runs.back());
                runs.back().clear();
                XmlElement element;
                std::size_t start = i_;
                if (parseStartTag(element)) {
                    open.back().children.push_back(std::move(element));
                } else {
                    // Tested before pushing, so at most kXmlMaxDepth elements are open at once.
                    // The loop does not recurse, but destroying nested children does, and this
                    // bounds that too.
                    if (open.size() >= static_cast<std::size_t>(kXmlMaxDepth))
                        fail(start, "elements nested deeper than " + std::to_string(kXmlMaxDepth) +
                                        " levels");
                    open.push_back(std::move(element));
                    openedAt.push_back(start);
                    runs.emplace_back();
                }
            }
        }
        skipMisc(true);
        // skipMisc returns before the end only at another start tag, and a document has just one
        // root.
        if (!atEnd()) fail(i_, "a second root element after " + quoteName(root.name));
        return root;
    }
};

// XML reads every line end as a single line feed.
std::string normaliseLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\r') {
            out += '\n';
            // The line feed of a pair is skipped, so "a\r\nb\rc" becomes "a\nb\nc". The parser
            // counts lines by '\n' alone and depends on this. A carriage return written as &#13;
            // is decoded later and stays.
            if (k + 1 < text.size() && text[k + 1] == '\n') ++k;
        } else {
            out += text[k];
        }
    }
    return out;
}

}  // namespace

// Null means the attribute is absent; one with an empty value gives a pointer to an empty string.
// The pointer refers into this element.
const std::string* XmlElement::attribute(std::string_view attributeName) const {
    for (const XmlAttribute& a : attributes)
        if (a.name == attributeName) return &a.value;
    return nullptr;
}

// Looks at direct children only and returns the first of that name, or null.
const XmlElement* XmlElement::child(std::string_view childName) const {
    for (const XmlElement& c : children)
        if (c.name == childName) return &c;
    return nullptr;
}

// Compiles the path on every call and throws std::invalid_argument if it is malformed. For a path
// used often, compile an XmlPath once and use its select.
std::vector<const XmlElement*> XmlElement::select(std::string_view path) const {
    std::string error;
    std::optional<XmlPath> compiled = XmlPath::compile(path, &error);
    if (!compiled) throw std::invalid_argument(error);
    return compiled->select(*this);
}

// Runs the whole query and takes the first match in document order, or null when there is none. It
// throws like select.
const XmlElement* XmlElement::selectFirst(std::string_view path) const {
    std::vector<const XmlElement*> found = select(path);
    return found.empty() ? nullptr : found.front();
}

// Reads the expression left to right into steps. "//item[@id='a'][2]/name" gives a descendants
// step "item" with two predicates, then a plain step "name". On failure it returns nullopt and
// fills `error` if given; on success `error` is left alone.
std::optional<XmlPath> XmlPath::compile(std::string_view expression, std::string* error) {
    XmlPath path;
    path.expression_ = std::string(expression);
    std::size_t i = 0;
    // Reports the place where reading stopped, counted from 1.
    auto bad = [&](const std::string& why) -> std::optional<XmlPath> {
        if (error)
            *error = "XPath '" + std::string(expression) + "': " + why + " at position " +
                     std::to_string(i + 1);
        return std::nullopt;
    };
    auto at = [&](char c) { return i < expression.size() && expression[i] == c; };
    auto skipSpaces = [&] {
        while (i < expression.size() && expression[i] == ' ')
            ++i;
    };
    auto readName = [&] {
        std::size_t start = i;
        if (i < expression.size() && isNameStart(expression[i]))
            while (i < expression.size() && isNameChar(expression[i]))
                ++i;
        return std::string(expression.substr(start, i - start));
    };

    if (expression.empty()) return bad("empty expression");
    bool descendants = false;
    if (expression.starts_with("//")) {
        descendants = true;
        i = 2;
    } else if (at('/')) {
        return bad("absolute paths are not supported");
    }
    while (true) {
        Step step;
        step.descendants = descendants;
        // '*' leaves the step's name empty, which select takes as a match for any element.
        if (at('*')) {
            ++i;
        } else if (at('.')) {
            if (i + 1 < expression.size() && expression[i + 1] == '.')
                return bad("'..' is not supported");
            step.self = true;
            ++i;
        } else {
            step.name = readName();
            if (step.name.empty()) return bad("expected a name or '*'");
        }
        while (at('[')) {
            ++i;
            skipSpaces();
            Predicate predicate;
            if (at('@')) {
                ++i;
                predicate.name = readName();
                if (predicate.name.empty()) return bad("expected an attribute name after '@'");
                skipSpaces();
                if (at('=')) {
                    ++i;
                    skipSpaces();
                    if (!at('\'') && !at('"')) return bad("expected a quoted value");
                    char quote = expression[i++];
                    // There are no escapes: the value runs to the next quote of the same kind, so
                    // it cannot contain that quote.
                    std::size_t end = expression.find(quote, i);
                    if (end == std::string_view::npos) return bad("unterminated value");
                    predicate.kind = Predicate::Kind::AttributeEquals;
                    predicate.value = std::string(expression.substr(i, end - i));
                    i = end + 1;
                } else {
                    predicate.kind = Predicate::Kind::HasAttribute;
                }
            } else if (i < expression.size() && isDigit(expression[i])) {
                std::size_t n = 0;
                while (i < expression.size() && isDigit(expression[i])) {
                    n = n * 10 + static_cast<std::size_t>(expression[i] - '0');
                    // Tested after each digit, so a long row of digits is refused early and does
                    // not keep growing.
                    if (n > 1'000'000'000) return bad("position too large");
                    ++i;
                }
                if (n == 0) return bad("positions start at 1");
                predicate.kind = Predicate::Kind::Position;
                predicate.position = n;
            } else {
                return bad("expected '@' or a position in the predicate");
            }
            skipSpaces();
            if (!at(']')) return bad("expected ']'");
            ++i;
            step.predicates.push_back(std::move(predicate));
        }
        if (step.self && !step.predicates.empty()) return bad("'.' takes no predicates");
        path.steps_.push_back(std::move(step));
        if (i == expression.size()) break;
        if (!at('/')) return bad("expected '/' or '['");
        ++i;
        // A second slash marks the step that follows: in "a//b" the flag lands on b. It is set
        // anew at every separator.
        descendants = at('/');
        if (descendants) ++i;
        // Refuses a trailing separator such as "a/", for which the loop would otherwise begin a
        // step with nothing to read.
        if (i == expression.size()) return bad("expected a step after '/'");
    }
    return path;
}

// Starts from the context alone and replaces the current set at each step, so a step that matches
// nothing leaves an empty result.
std::vector<const XmlElement*> XmlPath::select(const XmlElement& context) const {
    auto matches = [](const Step& step, const XmlElement& e) {
        return step.name.empty() || e.name == step.name;
    };
    // Each predicate filters what the one before it left, so order matters: [@a][2] is the second
    // element that has a, while [2][@a] is the second element, provided it has a.
    auto applyPredicates = [](const Step& step, std::vector<const XmlElement*> nodes) {
        for (const Predicate& p : step.predicates) {
            std::vector<const XmlElement*> kept;
            if (p.kind == Predicate::Kind::Position) {
                // A position beyond the last match selects nothing and is no error.
                if (p.position <= nodes.size()) kept.push_back(nodes[p.position - 1]);
            } else {
                for (const XmlElement* e : nodes) {
                    const std::string* value = e->attribute(p.name);
                    if (value && (p.kind == Predicate::Kind::HasAttribute || *value == p.value))
                        kept.push_back(e);
                }
            }
            nodes = std::move(kept);
        }
        return nodes;
    };
    auto addSubtree = [](const XmlElement& top, std::vector<const XmlElement*>& out) {
        std::vector<const XmlElement*> pending{&top};
        while (!pending.empty()) {
            const XmlElement* e = pending.back();
            pending.pop_back();
            out.push_back(e);
            // Children are pushed last to first so that the first is popped first, which gives
            // document order: a holding b and d, with c inside b, comes out as a, b, c, d.
            for (auto it = e->children.rbegin(); it != e->children.rend(); ++it)
                pending.push_back(&*it);
        }
    };

    // Document order of every element under the context, built only when `//` can mix levels.
    std::unordered_map<const XmlElement*, std::size_t> order;
    bool needsOrder =
        std::any_of(steps_.begin(), steps_.end(), [](const Step& s) { return s.descendants; });
    // Covers the context and everything below it, so each element a step can reach has an entry
    // for the sort.
    if (needsOrder) {
        std::vector<const XmlElement*> all;
        addSubtree(context, all);
        for (std::size_t k = 0; k < all.size(); ++k)
            order[all[k]] = k;
    }

    std::vector<const XmlElement*> current{&context};
    for (const Step& step : steps_) {
        std::vector<const XmlElement*> bases;
        // The bases include the current elements themselves, and matching is done on the children
        // of each base. A position therefore counts within one parent: "//b[1]" gives the first b
        // of every parent that has one.
        if (step.descendants) {
            for (const XmlElement* e : current)
                addSubtree(*e, bases);
        } else {
            bases = current;
        }
        std::vector<const XmlElement*> next;
        for (const XmlElement* base : bases) {
            if (step.self) {
                next.push_back(base);
                continue;
            }
            std::vector<const XmlElement*> candidates;
            for (const XmlElement& c : base->children)
                if (matches(step, c)) candidates.push_back(&c);
            for (const XmlElement* e : applyPredicates(step, std::move(candidates)))
                next.push_back(e);
        }
        // Nested bases overlap: with "//a//b" and one a inside another, a b in the inner one is
        // found twice. Sorting puts equal pointers side by side, as std::unique needs. Without
        // "//" each element has a single parent in the set, so neither problem arises.
        if (needsOrder) {
            std::sort(next.begin(), next.end(), [&](const XmlElement* a, const XmlElement* b) {
                return order[a] < order[b];
            });
            next.erase(std::unique(next.begin(), next.end()), next.end());
        }
        current = std::move(next);
    }
    return current;
}

std::string XmlError::toString() const {
    // An error without a line, as readXmlFile reports for a file it cannot read, is shown as the
    // bare message.
    if (line <= 0) return message;
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
}

// The parser owns the normalised copy, so `text` need not outlive the call.
XmlResult parseXml(std::string_view text) {
    return Parser(normaliseLineEnds(text)).run();
}

XmlResult readXmlFile(const std::filesystem::path& file) {
    std::error_code ec;
    // Asked first because some platforms let a folder be opened as a stream and fail only on
    // reading. With the error code this does not throw for a missing file, which the open below
    // then reports.
    if (std::filesystem::is_directory(file, ec)) {
        XmlResult result;
        result.error.message = "is a folder, not a file";
        return result;
    }
    // Binary mode hands the bytes over unchanged; parseXml deals with the line ends itself.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        XmlResult result;
        result.error.message = "cannot be opened";
        return result;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file does not set bad(), only a real read error does. An empty file
    // goes on to the parser, which reports the lack of a root element.
    if (in.bad()) {
        XmlResult result;
        result.error.message = "cannot be read";
        return result;
    }
    return parseXml(bytes);
}

// Escapes text for use as element content in a single pass, so the '&' of an inserted entity is
// not escaped again. Escaping '>' also keeps "]]>" out of the result, which parseCharData would
// refuse. Quotes stay as they are.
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
