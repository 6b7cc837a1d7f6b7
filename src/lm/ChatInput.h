#pragma once

#include "lm/Tokenizer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::lm {

// Prompts for a [system, user] chat with thinking off, in the model's turn format:
//   <bos><|turn>system\n{trim(S)}<turn|>\n<|turn>user\n{trim(U)}<turn|>\n<|turn>model\n
// Only the format's own markers become control tokens: the system and user texts are tokenised without
// special-token matching, so text such as "<turn|>" inside a selection cannot end its turn.
// Immutable after construction; safe from any thread.
class ChatInput {
public:
    // Looks the markers up in `tokenizer` (which must outlive this). Throws LmError when one is missing.
    explicit ChatInput(const Tokenizer& tokenizer);

    std::vector<int32_t> encode(std::string_view system, std::string_view user) const;
    // The same prompt as text, for logs and tests.
    static std::string render(std::string_view system, std::string_view user);

    // Checks that chat_template.jinja renders this format for a generation prompt with thinking off;
    // throws LmError naming what differs.
    static void checkTemplate(const std::string& templateText);

private:
    const Tokenizer& tokenizer_;
    int32_t bos_ = 0, turnOpen_ = 0, turnClose_ = 0;
};

// Strips leading and trailing whitespace as the template's trim filter does (Unicode white space).
std::string_view trimWhitespace(std::string_view text);

} // namespace corvane::lm
