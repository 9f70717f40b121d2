// A strict little JSON reader for checking the dump: values into a tree, or nothing when the
// text is not well-formed JSON.
#pragma once

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw::app::test {

// One JSON value; kind tells which of the other fields holds it, and those not in use keep their
// defaults.
struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;  // in order

    // Null when the key is missing or the value is not an object, as members is then empty. With a
    // repeated key the first one wins. The pointer is valid only while this value lives unchanged.
    const Json* get(std::string_view key) const {
        for (const auto& [k, v] : members)
            if (k == key) return &v;
        return nullptr;
    }
};

// Reads by recursive descent: value() calls itself for nested items, and the helpers move pos_
// past what they accept. After a failure pos_ may stand in the middle of a value, so a false
// result is passed straight up and nothing is tried again.
class JsonReader {
  public:
    static std::optional<Json> read(std::string_view text) {
        JsonReader r(text);
        Json value;
        if (!r.value(value)) return std::nullopt;
        r.space();
        // Anything but white space after the first value makes the text invalid, so "{} x" gives
        // nothing.
        if (r.pos_ != text.size()) return std::nullopt;
        return value;
    }

  private:
    explicit JsonReader(std::string_view t) : t_(t) {}
    void space() {
        while (pos_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[pos_])))
            ++pos_;
    }
    // Skips white space first, even when the character then does not match; only a match is
    // consumed.
    bool eat(char c) {
        space();
        if (pos_ < t_.size() && t_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Does not skip white space. Near the end substr() gives a shorter piece, which cannot match.
    bool word(std::string_view w) {
        if (t_.substr(pos_, w.size()) != w) return false;
        pos_ += w.size();
        return true;
    }
    bool str(std::string& out) {
        if (!eat('"')) return false;
        while (pos_ < t_.size()) {
            // Bytes outside an escape are copied as they are, so UTF-8 text comes through
            // unchanged.
            const char c = t_[pos_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c == '\\') {
                if (pos_ >= t_.size()) return false;
                const char e = t_[pos_++];
                switch (e) {
                    case 'n':
                        out += '\n';
                        break;
                    case 't':
                        out += '\t';
                        break;
                    case 'r':
                        out += '\r';
                        break;
                    case '"':
                    case '\\':
                    case '/':
                        out += e;
                        break;
                    case 'u':
                        if (pos_ + 4 > t_.size()) return false;
                        out += static_cast<char>(
                            std::strtol(std::string(t_.substr(pos_, 4)).c_str(), nullptr, 16));
                        pos_ += 4;
                        break;
                    default:
                        return false;
                }
            } else {
                out += c;
            }
        }
        // The text ended before the closing quote.
        return false;
    }
    bool value(Json& v) {
        space();
        if (pos_ >= t_.size()) return false;
        const char c = t_[pos_];
        if (c == '{') {
            ++pos_;
            v.kind = Json::Kind::Object;
            // The empty object is handled here because the loop demands a member on each pass. For
            // the same reason a comma before the closing brace is refused, as in {"a":1,}.
            if (eat('}')) return true;
            do {
                std::string key;
                Json member;
                space();
                if (!str(key) || !eat(':') || !value(member)) return false;
                v.members.emplace_back(std::move(key), std::move(member));
            } while (eat(','));
            return eat('}');
        }
        if (c == '[') {
            ++pos_;
            v.kind = Json::Kind::Array;
            if (eat(']')) return true;
            do {
                Json item;
                if (!value(item)) return false;
                v.items.push_back(std::move(item));
            } while (eat(','));
            return eat(']');
        }
        if (c == '"') {
            v.kind = Json::Kind::String;
            return str(v.string);
        }
        // The comma operators set the kind and the flag, then return true. False and null need
        // less, since the defaults already fit.
        if (word("true")) return v.kind = Json::Kind::Bool, v.boolean = true, true;
        if (word("false")) return v.kind = Json::Kind::Bool, true;
        if (word("null")) return true;
        // A number, in JSON's own grammar.
        const std::size_t start = pos_;
        if (t_[pos_] == '-') ++pos_;
        // Consumes a run of digits and tells whether there was at least one, which rules out "-",
        // "1." and "1e".
        auto digits = [&] {
            const std::size_t d = pos_;
            while (pos_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[pos_])))
                ++pos_;
            return pos_ > d;
        };
        if (!digits()) return false;
        if (pos_ < t_.size() && t_[pos_] == '.') {
            ++pos_;
            if (!digits()) return false;
        }
        if (pos_ < t_.size() && (t_[pos_] == 'e' || t_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < t_.size() && (t_[pos_] == '+' || t_[pos_] == '-')) ++pos_;
            if (!digits()) return false;
        }
        v.kind = Json::Kind::Number;
        // strtod() needs a terminating zero, which a view does not promise, so the matched part is
        // copied. "-1.5e3" passes the sign, the 1, the .5 and the e3, and gives -1500.
        v.number = std::strtod(std::string(t_.substr(start, pos_ - start)).c_str(), nullptr);
        return true;
    }

    std::string_view t_;
    std::size_t pos_ = 0;
};

}  // namespace bw::app::test
