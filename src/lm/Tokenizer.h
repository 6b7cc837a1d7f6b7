#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane::lm {

class Json;

// Which added tokens the encoder recognises in raw text.
enum class AddedTokenMatching {
    All,        // every added token, special or not, as the reference tokenizer does
    NonSpecial, // only non-special ones (newline runs, space runs, ...): marker text stays plain text
};

// A byte-fallback BPE tokenizer read from tokenizer.json (Gemma family): added tokens are split out first
// (leftmost, longest), each remaining run has " " replaced by "▁" and is one BPE word, merged by merge
// rank. Immutable after loading; any thread may use it.
class Tokenizer {
public:
    static std::unique_ptr<Tokenizer> load(const std::filesystem::path& file); // throws LmError
    static std::unique_ptr<Tokenizer> fromJson(std::string_view text);

    std::vector<int32_t> encode(std::string_view text,
                                AddedTokenMatching matching = AddedTokenMatching::All) const;
    // Text of `ids`: byte tokens become raw bytes (invalid UTF-8 becomes U+FFFD per byte), "▁" a space.
    // Special tokens are left out.
    std::string decode(std::span<const int32_t> ids) const;

    std::optional<int32_t> idOf(std::string_view piece) const;
    const std::string& piece(int32_t id) const;
    bool isSpecial(int32_t id) const {
        return id >= 0 && size_t(id) < special_.size() && special_[size_t(id)];
    }
    // The raw byte of a <0xNN> token, or -1.
    int byteOf(int32_t id) const { return id >= 0 && size_t(id) < byteOf_.size() ? byteOf_[size_t(id)] : -1; }
    int32_t size() const { return int32_t(pieces_.size()); }

    // Appends the bytes that `id` contributes to decoded text (no UTF-8 repair).
    void appendBytes(int32_t id, std::string& out) const;

private:
    Tokenizer() = default;
    void parse(const Json& root);
    void encodeWord(std::string_view word, std::vector<int32_t>& out) const;
    void encodeRun(std::string_view run, std::vector<int32_t>& out) const;
    size_t matchAdded(std::string_view text, size_t pos, AddedTokenMatching matching, int32_t& id) const;

    struct Merge {
        int32_t rank;
        int32_t result;
    };
    std::vector<std::string> pieces_;
    std::unordered_map<std::string, int32_t> vocab_;
    std::unordered_map<uint64_t, Merge> merges_;
    std::vector<bool> special_;
    std::vector<int16_t> byteOf_;
    std::array<int32_t, 256> byteIds_{};
    int32_t unkId_ = -1;
    // Normaliser: ordered (from, to) replacements, and an optional prefix.
    std::vector<std::pair<std::string, std::string>> replacements_;
    std::string prepend_;
    // Added tokens as a byte trie: child (node << 8 | byte) -> node; terminal token per node.
    std::unordered_map<uint64_t, int32_t> trie_;
    std::vector<int32_t> terminal_;
    std::array<bool, 256> addedStarts_{};
};

// Turns ids into text as they arrive, never emitting half a UTF-8 character: bytes of an unfinished
// character are held back (at most 3) until the next token completes them. Owned by one generation.
class StreamingDecoder {
public:
    explicit StreamingDecoder(const Tokenizer& tokenizer) : tokenizer_(tokenizer) {}
    // The text that `id` completes; possibly empty.
    std::string push(int32_t id);
    // Whatever is still held back, as U+FFFD per byte.
    std::string finish();

private:
    const Tokenizer& tokenizer_;
    std::string pending_;
};

// Longest prefix of `bytes` that is complete UTF-8, with invalid bytes replaced by U+FFFD; `consumed` tells
// how many bytes were used (an unfinished but so-far valid character at the end is left).
std::string takeCompleteUtf8(std::string_view bytes, size_t& consumed);

} // namespace corvane::lm
