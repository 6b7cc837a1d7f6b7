/*
 * Pins how CapturedSelection compares, and what two SelectionService implementations answer: a
 * bare subclass that overrides four methods and leaves the rest to the base, and the in-memory one
 * whose answers can be scripted. Each test builds its own objects, so no state passes between them
 * and their order does not matter.
 */
#include "kit/session/InMemorySelectionService.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(CapturedSelection, EqualityTakesEveryFieldAndCanonicalText) {
    const CapturedSelection base{QUuid::createUuid(),
                                 QStringLiteral("café"),
                                 QStringLiteral("Éditeur"),
                                 QStringLiteral("editor"),
                                 QRectF(1, 2, 3, 4),
                                 true,
                                 false};
    EXPECT_EQ(base, base);
    CapturedSelection decomposed = base;
    // An e followed by U+0301 reads like the single character é but has other code units, so
    // QString's own comparison would find a difference. Equality has to bring both texts to one
    // canonical form first.
    decomposed.text = QStringLiteral("cafe\u0301");
    EXPECT_EQ(decomposed, base);

    // Each entry alters one field of a fresh copy, so a field left out of the comparison makes its
    // entry fail. The anchor has two entries: one loses the rectangle, the other keeps one of
    // height 5 instead of 4.
    const std::function<void(CapturedSelection&)> changes[] = {
        [](CapturedSelection& s) { s.id = QUuid::createUuid(); },
        [](CapturedSelection& s) { s.text = QStringLiteral("Café"); },
        [](CapturedSelection& s) { s.appName.reset(); },
        [](CapturedSelection& s) { s.bundleID = QStringLiteral("other"); },
        [](CapturedSelection& s) { s.anchor.reset(); },
        [](CapturedSelection& s) { s.anchor = QRectF(1, 2, 3, 5); },
        [](CapturedSelection& s) { s.isEditable = false; },
        [](CapturedSelection& s) { s.isExpandedFromCaret = true; },
    };
    for (const auto& change : changes) {
        CapturedSelection changed = base;
        change(changed);
        EXPECT_NE(changed, base);
    }
}

namespace {
// A service that keeps the contract's defaults for peek and frames.
class MinimalService : public SelectionService {
public:
    QCoro::Task<CapturedSelection> capture(bool, bool) override { co_return CapturedSelection{}; }
    CapturedSelection adopt(const QString& text) override {
        return CapturedSelection{QUuid::createUuid(), text};
    }
    QCoro::Task<void> replace(CapturedSelection, QString) override { co_return; }
    void copy(const QString&) override {}
};
} // namespace

TEST(SelectionService, PeekAndFramesAnswerNothingByDefault) {
    MinimalService service;
    EXPECT_EQ(service.peek(QPointF(1, 1), true), std::nullopt);
    EXPECT_EQ(service.frames({TextRange{0, 1}}, service.adopt(QStringLiteral("x"))), std::nullopt);
}

TEST(InMemorySelectionService, RecordsWritesAndScriptsAnswers) {
    InMemorySelectionService service;
    const CapturedSelection adopted = service.adopt(QStringLiteral("texte"));
    // Adopting the same text twice gives two ids. As equality takes the id into account, the two
    // selections also compare unequal.
    EXPECT_NE(adopted.id, service.adopt(QStringLiteral("texte")).id);
    service.copy(QStringLiteral("copié"));
    EXPECT_EQ(service.copies(), QStringList{QStringLiteral("copié")});
    service.framesAnswer = QList<std::optional<QRectF>>{QRectF(0, 0, 1, 1), std::nullopt};
    // The scripted list comes back whole, its nullopt entry included, and both ranges count as one
    // recorded call.
    EXPECT_EQ(service.frames({TextRange{0, 1}, TextRange{1, 1}}, adopted), service.framesAnswer);
    EXPECT_EQ(service.framesCalls().size(), 1);
}
