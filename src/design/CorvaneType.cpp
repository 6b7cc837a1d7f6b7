/*
 * Builds fonts from the design sizes: the section label font starts from the general one, so it
 * shares its family fallback and scaling.
 */
#include "design/CorvaneType.h"

#include <QStringList>

namespace corvane {

QFont CorvaneType::font(double pointSize, QFont::Weight weight) {
    QFont f;
    f.setFamilies(QStringList{QString::fromLatin1(systemFamily), QString::fromLatin1(emojiFamily)});
    // A design size of 11 is set as 8.25.
    f.setPointSizeF(pointSize * 0.75);
    f.setWeight(weight);
    return f;
}

QFont CorvaneType::sectionLabelFont() {
    QFont f = font(label, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, labelTracking);
    return f;
}

QString CorvaneType::sectionLabelText(const QString& text) {
    return text.toUpper();
}

} // namespace corvane
