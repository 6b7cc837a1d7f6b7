/*
 * Recursive-descent JSON reading into a tree of Json values, plus key lookup in the finished tree.
 * Json::parse runs a short-lived parser whose single cursor moves forward over the text; each
 * parse step leaves it just past what it consumed. Any error throws at once, so a caller gets
 * either a whole document or none. Strings are copied out with escapes resolved, so the tree does
 * not depend on the input text afterwards.
 */
#include "lm/Json.h"

#include "lm/LmError.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace corvane::lm {

// Holds only a view of the text and a reference to the caller's label, so both must outlive it;
// parse() uses it as a temporary for this reason. Json names it as a friend so that it can fill
// the private fields directly.
class JsonParser {
public:
    JsonParser(std::string_view text, const std::string& what) : s_(text), what_(what) {}

    Json parseDocument() {
        Json v = parseValue(0);
        skipSpace();
        // Only whitespace may follow the top-level value: "1 2" is rejected here.
        if (pos_ != s_.size())
            fail("trailing characters");
        return v;
    }

private:
    std::string_view s_;
    const std::string& what_;
    size_t pos_ = 0;

    // Reports the cursor's position, which may already be past the offending character, since some
    // callers advance before they check.
    [[noreturn]] void fail(const char* why) {
        throw LmError(what_ + ": malformed JSON at byte " + std::to_string(pos_) + ": " + why);
    }

    void skipSpace() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t'))
            ++pos_;
    }

    // Skips whitespace first, and leaves it skipped even when the character does not match.
    bool consume(char c) {
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Does not look at what follows the word: in "truex" the x is left for the caller, which finds
    // neither a separator nor the end.
    void expectWord(std::string_view w) {
        if (s_.substr(pos_, w.size()) != w)
            fail("unexpected token");
        pos_ += w.size();
    }

    Json parseValue(int depth) {
        // Bounds the recursion, so deeply nested input ends in an error rather than exhausting the
        // stack. The top-level value has depth 0, so a value at depth 200 is still accepted.
        if (depth > 200)
            fail("nesting too deep");
        skipSpace();
        if (pos_ >= s_.size())
            fail("unexpected end");
        Json v;
        char c = s_[pos_];
        if (c == '{') {
            ++pos_;
            v.kind_ = Json::Kind::Object;
            if (!consume('}')) {
                do {
                    skipSpace();
                    if (pos_ >= s_.size() || s_[pos_] != '"')
                        fail("expected a key");
                    std::string key = parseString();
                    if (!consume(':'))
                        fail("expected ':'");
                    // A comma must be followed by another member, because the loop goes straight
                    // back to expecting a key; a trailing comma therefore fails.
                    v.members_.emplace_back(std::move(key), parseValue(depth + 1));
                } while (consume(','));
                if (!consume('}'))
                    fail("expected '}'");
            }
            // From 17 members on, lookups go through a map. It stores positions instead of
            // pointers, so copies of the object can share it. emplace keeps the first of duplicate
            // keys, which matches the linear scan in find().
            if (v.members_.size() > 16) {
                auto index = std::make_shared<std::map<std::string, size_t, std::less<>>>();
                for (size_t i = 0; i < v.members_.size(); ++i)
                    index->emplace(v.members_[i].first, i);
                v.index_ = std::move(index);
            }
        } else if (c == '[') {
            ++pos_;
            v.kind_ = Json::Kind::Array;
            if (!consume(']')) {
                do {
                    v.items_.push_back(parseValue(depth + 1));
                } while (consume(','));
                if (!consume(']'))
                    fail("expected ']'");
            }
        } else if (c == '"') {
            v.kind_ = Json::Kind::String;
            v.string_ = parseString();
        } else if (c == 't') {
            expectWord("true");
            v.kind_ = Json::Kind::Bool;
            v.bool_ = true;
        } else if (c == 'f') {
            expectWord("false");
            v.kind_ = Json::Kind::Bool;
        } else if (c == 'n') {
            // Kind::Null is the default, so nothing needs setting.
            expectWord("null");
        } else {
            // Anything else must be a number; a stray character such as ']' after a comma ends up
            // here and fails as "expected a value".
            parseNumber(v);
        }
        return v;
    }

    // Checks the syntax by hand first, because strtod accepts more than JSON does, such as hex,
    // "inf" or leading spaces. Every number gets a double; the integer form is added only where it
    // is exact.
    void parseNumber(Json& v) {
        size_t start = pos_;
        if (pos_ < s_.size() && s_[pos_] == '-')
            ++pos_;
        size_t digits = pos_;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')
            ++pos_;
        if (pos_ == digits)
            fail("expected a value");
        bool integral = true;
        if (pos_ < s_.size() && s_[pos_] == '.') {
            integral = false;
            ++pos_;
            size_t f = pos_;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')
                ++pos_;
            if (pos_ == f)
                fail("bad fraction");
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            integral = false;
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-'))
                ++pos_;
            size_t e = pos_;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')
                ++pos_;
            if (pos_ == e)
                fail("bad exponent");
        }
        // strtod and strtoll need a terminated string, which a view into the text does not give.
        std::string text(s_.substr(start, pos_ - start));
        v.kind_ = Json::Kind::Number;
        v.number_ = std::strtod(text.c_str(), nullptr);
        if (integral) {
            errno = 0;
            long long i = std::strtoll(text.c_str(), nullptr, 10);
            // An integer too large for int64 sets errno and stays a plain number, with only its
            // double value.
            if (errno == 0) {
                v.isInt_ = true;
                v.int_ = i;
            }
        } else if (std::isfinite(v.number_) && v.number_ == std::floor(v.number_) &&
                   std::fabs(v.number_) < 9.0e15) {
            // A whole value written with a fraction or exponent also counts as an integer: 1.5e3
            // gives 1500. The limit lies below 2^53, where doubles still represent every integer
            // exactly.
            v.isInt_ = true;
            v.int_ = static_cast<int64_t>(v.number_);
        }
    }

    unsigned hex4() {
        if (pos_ + 4 > s_.size())
            fail("bad \\u escape");
        unsigned u = 0;
        for (int i = 0; i < 4; ++i) {
            char c = s_[pos_++];
            u <<= 4;
            if (c >= '0' && c <= '9')
                u |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                u |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                u |= unsigned(c - 'A' + 10);
            else
                fail("bad \\u escape");
        }
        return u;
    }

    // Splits the code point into six-bit groups behind a lead byte that tells the length: 0x20AC
    // becomes E2 82 AC. Surrogates must be resolved before the call, as they are not checked here.
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    // Expects the cursor on the opening quote and leaves it after the closing one.
    std::string parseString() {
        ++pos_; // opening quote
        std::string out;
        for (;;) {
            size_t run = pos_;
            // Plain stretches are copied in one go. The cast matters where char is signed: bytes
            // of 0x80 and above would be negative and pass for control characters.
            while (pos_ < s_.size() && s_[pos_] != '"' && s_[pos_] != '\\' &&
                   static_cast<unsigned char>(s_[pos_]) >= 0x20)
                ++pos_;
            out.append(s_.data() + run, pos_ - run);
            if (pos_ >= s_.size())
                fail("unterminated string");
            char c = s_[pos_++];
            if (c == '"')
                return out;
            if (c != '\\')
                fail("control character in string");
            if (pos_ >= s_.size())
                fail("unterminated string");
            char e = s_[pos_++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned cp = hex4();
                if (cp >= 0xD800 && cp < 0xDC00) {
                    if (pos_ + 2 <= s_.size() && s_[pos_] == '\\' && s_[pos_ + 1] == 'u') {
                        pos_ += 2;
                        unsigned lo = hex4();
                        if (lo >= 0xDC00 && lo < 0xE000)
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                        else
                            cp = 0xFFFD;
                    } else {
                        cp = 0xFFFD;
                    }
                } else if (cp >= 0xDC00 && cp < 0xE000) {
                    // A low surrogate with no high one before it is replaced too.
                    cp = 0xFFFD;
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                fail("bad escape");
            }
        }
    }
};

Json Json::parse(std::string_view text, const std::string& what) {
    return JsonParser(text, what).parseDocument();
}

// Returns null both for a missing key and for a value that is not an object, so optional settings
// can be probed without checking the kind. The pointer refers into this object's members and is
// valid only as long as they are.
const Json* Json::find(std::string_view key) const {
    if (kind_ != Kind::Object)
        return nullptr;
    if (index_) {
        auto it = index_->find(key);
        return it == index_->end() ? nullptr : &members_[it->second].second;
    }
    for (const auto& m : members_)
        if (m.first == key)
            return &m.second;
    return nullptr;
}

} // namespace corvane::lm
