/*
 * Passes each fuzzer input as an uncopied byte view to the shared reply-parsing exercise.
 */
#include "support/ReplyFuzzing.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    corvane::testing::exerciseReplyParsing(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
