/*
 * Turns a system and a user text into the token ids of a prompt that ends in an open model turn,
 * and checks a chat template for the same format. The constructor resolves the marker ids once,
 * and encode places them as numbers between separately tokenised pieces of text. Both encode and
 * render pass the texts through trimWhitespace, which works directly on UTF-8 bytes.
 */
#include "lm/ChatInput.h"

#include "lm/LmError.h"

namespace corvane::lm {

namespace {

// Length of the white-space character starting at text[i], or 0.
size_t whitespaceAt(std::string_view t, size_t i) {
    // Unsigned, as bytes from 0x80 up would compare as negative where char is signed.
    const auto c = static_cast<unsigned char>(t[i]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F))
        return 1;
    // substr stops at the end of the text, so a character cut short there does not match.
    auto starts = [&](std::string_view s) { return t.substr(i, s.size()) == s; };
    for (std::string_view s : {"\xC2\x85", "\xC2\xA0"})
        if (starts(s))
            return 2;
    for (std::string_view s :
         {"\xE1\x9A\x80", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"})
        if (starts(s))
            return 3;
    if (c == 0xE2 && i + 2 < t.size() && static_cast<unsigned char>(t[i + 1]) == 0x80 &&
        static_cast<unsigned char>(t[i + 2]) >= 0x80 && static_cast<unsigned char>(t[i + 2]) <= 0x8A)
        return 3; // U+2000..U+200A
    return 0;
}

// Start of the white-space character that ends at t[end - 1], or npos.
size_t whitespaceEndingAt(std::string_view t, size_t end) {
    // The length must match exactly, so the character ends at `end`: for E2 80 83, lengths 1 and 2
    // find nothing and length 3 matches.
    for (size_t len = 1; len <= 3 && len <= end; ++len)
        if (whitespaceAt(t, end - len) == len)
            return end - len;
    return std::string_view::npos;
}

int32_t requireId(const Tokenizer& tokenizer, std::string_view piece) {
    auto id = tokenizer.idOf(piece);
    if (!id)
        throw LmError("tokenizer.json has no " + std::string(piece) + " token");
    return *id;
}

} // namespace

// The result is a view into `text`, which must outlive it. Text that is all white space leaves b
// at the end and gives an empty view.
std::string_view trimWhitespace(std::string_view text) {
    size_t b = 0;
    while (b < text.size()) {
        size_t n = whitespaceAt(text, b);
        if (!n)
            break;
        b += n;
    }
    size_t e = text.size();
    while (e > b) {
        size_t s = whitespaceEndingAt(text, e);
        if (s == std::string_view::npos || s < b)
            break;
        e = s;
    }
    return text.substr(b, e - b);
}

// The newline's id is looked up only so that a tokenizer without it fails here; encode gets it by
// tokenising text.
ChatInput::ChatInput(const Tokenizer& tokenizer) : tokenizer_(tokenizer) {
    bos_ = requireId(tokenizer, "<bos>");
    turnOpen_ = requireId(tokenizer, "<|turn>");
    turnClose_ = requireId(tokenizer, "<turn|>");
    (void)requireId(tokenizer, "\n");
}

// A marker typed inside either text looks the same here as a real one, so this string cannot stand
// in for encode's ids.
std::string ChatInput::render(std::string_view system, std::string_view user) {
    return "<bos><|turn>system\n" + std::string(trimWhitespace(system)) + "<turn|>\n<|turn>user\n" +
           std::string(trimWhitespace(user)) + "<turn|>\n<|turn>model\n";
}

std::vector<int32_t> ChatInput::encode(std::string_view system, std::string_view user) const {
    std::vector<int32_t> ids{bos_};
    auto append = [&](std::string_view text, AddedTokenMatching matching) {
        auto part = tokenizer_.encode(text, matching);
        ids.insert(ids.end(), part.begin(), part.end());
    };
    // Role line, content and closing newline are tokenised apart, so no token spans two of them.
    auto turn = [&](std::string_view role, std::string_view content) {
        ids.push_back(turnOpen_);
        append(std::string(role) + "\n", AddedTokenMatching::All);
        append(trimWhitespace(content), AddedTokenMatching::NonSpecial);
        ids.push_back(turnClose_);
        append("\n", AddedTokenMatching::All);
    };
    turn("system", system);
    turn("user", user);
    // The last turn stays open: what the model generates is its content.
    ids.push_back(turnOpen_);
    append("model\n", AddedTokenMatching::All);
    return ids;
}

// Searches for substrings and does not render the template.
void ChatInput::checkTemplate(const std::string& text) {
    auto fail = [](const std::string& why) { throw LmError("chat_template.jinja: " + why); };
    for (const char* marker : {"<|turn>", "<turn|>", "bos_token", "system", "trim"})
        if (text.find(marker) == std::string::npos)
            fail(std::string("expected the turn format, but \"") + marker + "\" is missing");
    // The last mention counts, so a thought channel named earlier in the template, as for past
    // turns, does not fail the check.
    const size_t gen = text.rfind("add_generation_prompt");
    if (gen == std::string::npos)
        fail("no generation prompt");
    const std::string tail = text.substr(gen);
    if (tail.find("<|turn>model") == std::string::npos)
        fail("the generation prompt does not open a model turn");
    // Larger variants open an empty thought block when thinking is off; this runtime renders none.
    if (tail.find("<|channel>") != std::string::npos)
        fail("the generation prompt opens a thought channel, which this runtime does not render");
}

} // namespace corvane::lm
