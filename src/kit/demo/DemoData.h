#pragma once

#include "kit/learning/LearningStore.h"
#include "kit/models/Explanation.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

namespace corvane {

// Fixed demo content for the snapshot run: the texts the panels show, the answers the demo assistant gives
// for them, and a learning history to seed an empty store with. Every member is built once on first use
// (thread-safe static initialisation) and never changes.
namespace DemoData {

const QString& sentence();
const QString& sentenceCorrected();
const QString& paragraph();
const QString& paragraphCorrected();
const QString& frenchSentence();
const QString& frenchSentenceTranslation();

const QString& longText();
const QString& longTextCorrected();
const QString& longFrenchText();
const QString& longFrenchTranslation();

// Text to its corrected text: the sentence, the paragraph and the long text.
const QHash<QString, QString>& corrections();
// French text to its English translation: the French sentence and the long French text.
const QHash<QString, QString>& translations();

const QList<Explanation>& sentenceExplanations();
const QList<Explanation>& paragraphExplanations();
const QList<Explanation>& longTextExplanations();
// Original text of a correction to its explanations.
const QHash<QString, QList<Explanation>>& explanations();

// Writes 78 uses (52 days back), their 46 mistakes and 3 due cards into the store, one awaited call after
// another. The first failing call ends the seed and is rethrown; what was written before it stays.
// Offsets are counted in elapsed minutes and seconds from `now`, so no calendar is involved.
QCoro::Task<void> seed(LearningStore& store, QDateTime now);

} // namespace DemoData

} // namespace corvane
