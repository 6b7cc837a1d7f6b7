#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::lm {

// A small strict JSON reader for the model folder's files (config, index, safetensors headers,
// tokenizer.json). Immutable once parsed; safe to read from any thread.
class Json {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };
    using Member = std::pair<std::string, Json>;

    Json() = default;

    // Throws LmError naming `what` and the byte offset on malformed input.
    static Json parse(std::string_view text, const std::string& what);

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isBool() const { return kind_ == Kind::Bool; }
    bool isNumber() const { return kind_ == Kind::Number; }
    bool isString() const { return kind_ == Kind::String; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isObject() const { return kind_ == Kind::Object; }
    // True for a number that is an exact integer within int64.
    bool isInteger() const { return kind_ == Kind::Number && isInt_; }

    bool boolean() const { return bool_; }
    double number() const { return number_; }
    int64_t integer() const { return int_; }
    const std::string& string() const { return string_; }
    const std::vector<Json>& items() const { return items_; }
    const std::vector<Member>& members() const { return members_; }

    // Object member by key, or nullptr. Linear for small objects, indexed for large ones.
    const Json* find(std::string_view key) const;

private:
    friend class JsonParser;
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    bool isInt_ = false;
    double number_ = 0;
    int64_t int_ = 0;
    std::string string_;
    std::vector<Json> items_;
    std::vector<Member> members_;
    // Owning keys: a copied or moved Json must never point into another one's strings.
    std::shared_ptr<const std::map<std::string, size_t, std::less<>>> index_;
};

} // namespace corvane::lm
