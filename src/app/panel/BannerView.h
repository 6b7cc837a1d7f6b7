#pragma once

#include "designsystem/TextBlock.h"
#include "designsystem/ThemedWidget.h"
#include "kit/session/AssistSessionState.h"

namespace corvane {

// The one-line notice above a result (read-only selection, sentence under the caret): its text for the
// mode at 12 semibold on a rounded fill, 12 of space below it. Its colours follow the banner.
//
//   ┌10 Texte sélectionné : tu peux copier la correction.   10┐ 7 above and below, radius 10
//   └──────────────────────────────────────────────────────────┘
//   12
class BannerView : public ThemedWidget {
    Q_OBJECT

public:
    struct Look {
        RGBA text;
        RGBA fill;
    };
    static Look look(SessionBanner banner, const CorvanePalette& palette);

    BannerView(SessionBanner banner, WritingMode mode, QWidget* parent = nullptr);
    SessionBanner banner() const { return m_banner; }
    WritingMode mode() const { return m_mode; }
    QString text() const { return m_text.text(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr double paddingX = 10;
    static constexpr double paddingY = 7;
    static constexpr double below = 12;

    SessionBanner m_banner;
    WritingMode m_mode;
    mutable TextBlock m_text;
};

} // namespace corvane
