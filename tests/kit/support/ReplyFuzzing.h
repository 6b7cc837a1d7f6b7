#pragma once

#include <QByteArrayView>

namespace corvane::testing {

// Runs every tolerant reader and every parser operation over one arbitrary input. They may only return or
// throw CorvaneError::malformedResponse; anything else aborts (so that a fuzzer reports it).
void exerciseReplyParsing(QByteArrayView bytes);

} // namespace corvane::testing
