/*
 * Turns two texts into word changes with their places in both, then into the rectangles an
 * animation draws. Tokens get their offsets, blank ones are dropped, and the remaining texts are
 * aligned by WordDiff::runs. The two sides of a change run are paired by position, and a pair of
 * similar words is cut down to its differing middle. The scene is built from those changes and the
 * caller's frames, matched by index.
 */
#include "kit/diff/ReplacementPlan.h"

#include "kit/diff/WordDiff.h"
#include "kit/text/TextRules.h"

#include <algorithm>

namespace corvane {

namespace {

struct Located {
    QString text;
    ReplacementChange::Range range;
};

QList<Located> located(const QStringList& tokens) {
    QList<Located> out;
    qsizetype offset = 0;
    for (const QString& token : tokens) {
        // A blank token is left out but still advances the offset. The tokens partition the text,
        // so the summed sizes are true UTF-16 positions.
        if (!text::isBlank(token))
            out.append({token, {offset, token.size()}});
        offset += token.size();
    }
    return out;
}

ReplacementChange whole(const Located& o, const Located& n) {
    return {o.text, n.text, o.range, n.range};
}

// Strips the clusters both words share at the start and end: "color" to "colour" shares four and
// one, which leaves an empty old text at offset 4 and the new text "u".
ReplacementChange narrowed(const Located& o, const Located& n) {
    if (!WordDiff::isWord(o.text) || !WordDiff::isWord(n.text))
        return whole(o, n);
    const QList<qsizetype> ob = text::graphemeBoundaries(o.text);
    const QList<qsizetype> nb = text::graphemeBoundaries(n.text);
    const qsizetype oc = ob.size() - 1;
    const qsizetype nc = nb.size() - 1;
    auto cluster = [](const QString& s, const QList<qsizetype>& b, qsizetype i) {
        return QStringView(s).mid(b[i], b[i + 1] - b[i]);
    };
    const qsizetype shorter = std::min(oc, nc);
    qsizetype p = 0;
    while (p < shorter && cluster(o.text, ob, p) == cluster(n.text, nb, p))
        ++p;
    // The suffix may use only what the prefix left of the shorter word, so the two cannot overlap:
    // for "aa" and "aaa" the prefix takes 2 and the suffix 0.
    qsizetype s = 0;
    while (s < shorter - p && cluster(o.text, ob, oc - 1 - s) == cluster(n.text, nb, nc - 1 - s))
        ++s;
    // The shared clusters must make up at least half of the longer word; "cat" to "cut" shares 2
    // of 3 and becomes "a" to "u".
    if (p + s < 1 || 2 * (p + s) < std::max(oc, nc))
        return whole(o, n);
    const qsizetype oStart = ob[p], oEnd = ob[oc - s];
    const qsizetype nStart = nb[p], nEnd = nb[nc - s];
    return {o.text.mid(oStart, oEnd - oStart), n.text.mid(nStart, nEnd - nStart),
            {o.range.location + oStart, oEnd - oStart}, {n.range.location + nStart, nEnd - nStart}};
}

} // namespace

QList<ReplacementChange> ReplacementPlan::changes(const QString& from, const QString& to) {
    const QList<Located> olds = located(WordDiff::tokenize(from));
    const QList<Located> news = located(WordDiff::tokenize(to));
    QStringList oldTexts, newTexts;
    for (const Located& l : olds)
        oldTexts.append(l.text);
    for (const Located& l : news)
        newTexts.append(l.text);

    QList<ReplacementChange> out;
    // u and v are the positions in olds and news where the current run starts; the runs hold texts
    // only, so the ranges are looked up through them.
    qsizetype u = 0, v = 0;
    for (const WordDiff::Run& run : WordDiff::runs(oldTexts, newTexts)) {
        if (!run.equal.isEmpty()) {
            u += run.equal.size();
            v += run.equal.size();
            continue;
        }
        const qsizetype d = run.deleted.size();
        const qsizetype i = run.inserted.size();
        // An insertion with no old partner sits after the run's last deleted word, else before the
        // next old word, else at the end. For "a c" to "a b c" the anchor is 2, the start of "c".
        const qsizetype oldAnchor = d > 0               ? olds[u + d - 1].range.location + olds[u + d - 1].range.length
                                    : u < olds.size()   ? olds[u].range.location
                                                        : from.size();
        const qsizetype newAnchor = i > 0               ? news[v + i - 1].range.location + news[v + i - 1].range.length
                                    : v < news.size()   ? news[v].range.location
                                                        : to.size();
        for (qsizetype j = 0; j < std::max(d, i); ++j) {
            if (j < d && j < i)
                out.append(narrowed(olds[u + j], news[v + j]));
            else if (j < d)
                out.append({olds[u + j].text, QString(), olds[u + j].range, {newAnchor, 0}});
            else
                out.append({QString(), news[v + j].text, {oldAnchor, 0}, news[v + j].range});
        }
        u += d;
        v += i;
    }
    return out;
}

ReplacementScene::ReplacementScene(const QList<ReplacementChange>& changes,
                                   const QList<std::optional<QRectF>>& oldFrames,
                                   const QList<std::optional<QRectF>>& newFrames) {
    for (qsizetype i = 0; i < changes.size(); ++i) {
        const ReplacementChange& change = changes[i];
        // Pure insertions leave no ghost, and a change without a frame is skipped.
        if (!change.old.isEmpty() && i < oldFrames.size() && oldFrames[i])
            ghosts.append({change.old, *oldFrames[i], change.new_.isEmpty()});
        if (!change.new_.isEmpty() && i < newFrames.size() && newFrames[i])
            arrivals.append(*newFrames[i]);
    }
}

QRectF ReplacementScene::bounds() const {
    // A zero-sized frame still counts, unlike in QRectF::united.
    std::optional<QRectF> out;
    auto add = [&](const QRectF& r) {
        const QRectF n = r.normalized();
        out = out ? QRectF(QPointF(std::min(out->left(), n.left()), std::min(out->top(), n.top())),
                           QPointF(std::max(out->right(), n.right()), std::max(out->bottom(), n.bottom())))
                  : n;
    };
    for (const Ghost& ghost : ghosts)
        add(ghost.frame);
    for (const QRectF& arrival : arrivals)
        add(arrival);
    // The optional tells "no frame yet" from a real empty rectangle, which must still widen the
    // bounds.
    return out.value_or(QRectF());
}

} // namespace corvane
