/*
 * Builds the whole step once in the constructor, with empty texts, and lets refresh fill it from
 * the model. Refresh runs at the end of construction, on catalogChanged, on each show and when the
 * theme environment changes; it copies the download state and the three summaries into the
 * widgets. m_shownReady holds the readiness last drawn: when it flips, the bar and icon are
 * replaced under a cross-fade, and when it has been reset they are replaced without one. The
 * button only asks the model to download again, and the result comes back through the signal.
 */
#include "onboarding/OnboardingDownloadStep.h"

#include "design/CorvaneMetrics.h"
#include "design/CorvaneType.h"
#include "designsystem/AccessibilityRoles.h"
#include "designsystem/KeyCap.h"
#include "designsystem/LogoTileView.h"
#include "designsystem/PopIn.h"
#include "designsystem/SectionLabel.h"
#include "designsystem/TabularText.h"
#include "designsystem/ThemedWidget.h"
#include "kit/onboarding/OnboardingModel.h"
#include "kit/onboarding/OnboardingSteps.h"
#include "menubar/GaugeWidgets.h"
#include "onboarding/FadeGhost.h"
#include "onboarding/OnboardingLook.h"
#include "onboarding/OnboardingPieces.h"
#include "results/ResultBody.h"
#include "results/RunText.h"

#include <QEvent>
#include <QPainter>
#include <functional>

namespace corvane {

namespace {

// Hears the environment handed down to the step, so that a picture never shown draws with it too.
class EnvironmentFollower : public ThemedWidget {
public:
    // Explicitly hidden, so showing the parent does not show it: it sits in no layout and only
    // listens.
    EnvironmentFollower(std::function<void(const ThemeEnvironment&)> onChange, QWidget* parent)
        : ThemedWidget(parent), m_onChange(std::move(onChange)) {
        hide();
    }

protected:
    // Passes on environment(), the value this widget now holds, and ignores the argument.
    void environmentChanged(const ThemeEnvironment&) override { m_onChange(environment()); }

private:
    std::function<void(const ThemeEnvironment&)> m_onChange;
};

// A recap tile: its caption over its content, on a soft card, the three sharing the row.
QWidget* summaryTile(const QString& caption, QWidget* content, QWidget* note = nullptr) {
    auto* tile = new Card(Card::soft(), 6);
    tile->stack()->setContentsMargins(16, 14, 16, 14);
    tile->stack()->addWidget(new SectionLabel(caption), 0, Qt::AlignLeft);
    tile->stack()->addWidget(content);
    if (note) {
        tile->stack()->addSpacing(-6); // the value above keeps room under its line
        tile->stack()->addWidget(note);
    }
    // Takes the spare height, so that caption and value stay at the top when a neighbouring tile
    // is taller.
    tile->stack()->addStretch(1);
    tile->setMinimumHeight(44);
    return tile;
}

RunText* value(const QString& text) {
    return onboardingText(text, 15, QFont::Bold, &CorvanePalette::textPrimary);
}

// Returns the tile's main content. *note is written only when no keys work, so the caller must
// have set it to null beforehand; the member passed here starts as nullptr.
QWidget* shortcutContent(const ShortcutBinding& shortcut, RunText** note) {
    const auto keys = ShortcutKeys::ofBound(shortcut);
    if (!keys) {
        *note = onboardingText(OnboardingLook::shortcutRecapNote(shortcut), 11.5, QFont::Normal,
                               &CorvanePalette::textSecondary);
        return value(OnboardingLook::shortcutRecap(shortcut));
    }
    auto* caps = new QWidget;
    auto* row = hbox(4);
    caps->setLayout(row);
    for (const QString& key : OnboardingLook::allKeys(*keys))
        row->addWidget(new KeyCapView({key, false, 20, 20, 11}), 0, Qt::AlignVCenter);
    row->addStretch(1);
    // Gives the row of separate caps one text for assistive tools, the keys joined by "+", as in
    // "Ctrl+Alt+Space".
    speakAs(caps, OnboardingLook::shortcutRecap(shortcut));
    return caps;
}

} // namespace

// Builds the column from top to bottom. Most widget pointers have no initial value, so they must
// all be set before the refresh at the end, which writes to them. The shortcut is read here only,
// while the model is kept by reference and must outlive the step.
OnboardingDownloadStep::OnboardingDownloadStep(OnboardingModel& model, const ShortcutBinding& shortcut,
                                               QWidget* parent)
    : QWidget(parent), m_model(model) {
    auto* stack = vbox(0);
    setLayout(stack);
    stack->setContentsMargins(56, 20, 56, 0);

    auto* logo = new LogoTileView(CorvaneMetrics::onboardingLogo);
    stack->addWidget(logo, 0, Qt::AlignHCenter);
    popIn(logo, 0);
    // A step without a caption gets neither the label nor the space above it.
    if (const auto text = caption(OnboardingStep::download)) {
        stack->addSpacing(16);
        stack->addWidget(new SectionLabel(*text), 0, Qt::AlignHCenter);
    }
    m_headline = onboardingText({}, 34, QFont::ExtraBold, &CorvanePalette::textPrimary, -0.85);
    m_headline->setAlignment(Qt::AlignHCenter);
    m_headline->setAccessibleDescription(QStringLiteral("heading"));
    addWithTopPadding(stack, m_headline, 6);
    m_message = onboardingText({}, 15, QFont::Normal, &CorvanePalette::textSecondary);
    m_message->setLineSpacing(5);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setFixedWidth(500);
    // Centred in a row of its own: the column then asks its height at its own width, not the column's, and
    // a wrapped message keeps all its lines.
    auto* messageRow = hbox(0);
    messageRow->addStretch(1);
    messageRow->addWidget(m_message);
    messageRow->addStretch(1);
    stack->addSpacing(8);
    stack->addLayout(messageRow);

    Card* card = onboardingCard(16, {16, 14, 16, 14});
    card->setAccessibleName(QStringLiteral("Téléchargement du modèle de langue"));
    auto* titleRow = hbox(12);
    // A row of its own, so that refresh can insert the icon at index 0, in front of the title,
    // without counting the other items of the line.
    m_titleGroup = hbox(8);
    m_title = onboardingText({}, 14, QFont::DemiBold, &CorvanePalette::textPrimary);
    m_title->setSingleLine(true);
    m_titleGroup->addWidget(m_title, 0, Qt::AlignVCenter);
    titleRow->addLayout(m_titleGroup);
    titleRow->addStretch(1);
    // The stretch can shrink to nothing; this fixed space still keeps the title and the figure
    // apart.
    titleRow->addSpacing(12);
    // Sizes and percentage with tabular digits, so the figure does not jitter as it counts.
    m_trailing = new TabularText({}, CorvaneType::font(13, QFont::DemiBold), &CorvanePalette::textSecondary);
    titleRow->addWidget(m_trailing, 0, Qt::AlignVCenter);
    card->stack()->addLayout(titleRow);
    card->stack()->addSpacing(10);
    // Left empty here: refresh creates the bar inside it, and can replace it later without
    // touching its place in the card.
    m_barHolder = vbox(0);
    card->stack()->addLayout(m_barHolder);
    auto* noteRow = hbox(12);
    m_note = onboardingText({}, 12, QFont::Normal, &CorvanePalette::textLabel);
    m_note->setLineSpacing(3);
    noteRow->addWidget(m_note, 1, Qt::AlignTop);
    auto* retry = new ShapeButton({std::nullopt, std::nullopt, 1, 4, {0, 0, 0, 0}, 0});
    auto* retryTitle =
        onboardingText(QStringLiteral("Télécharger"), 13, QFont::DemiBold, &CorvanePalette::accent);
    retryTitle->setSingleLine(true);
    retry->row()->addWidget(retryTitle, 0, Qt::AlignVCenter);
    retry->adopt(retryTitle);
    retry->setAccessibleName(QStringLiteral("Télécharger"));
    connect(retry, &QAbstractButton::clicked, this, [this] { m_model.retryDownload(); });
    noteRow->addWidget(retry, 0, Qt::AlignTop);
    m_retry = retry;
    card->stack()->addSpacing(8);
    card->stack()->addLayout(noteRow);
    addWithTopPadding(stack, card, 16);

    auto* recap = new QWidget;
    auto* recapRow = hbox(10);
    recap->setLayout(recapRow);
    m_languages = value({});
    m_goal = value({});
    // A shortcut that does not work says why and what to do: its tile takes more of the row for it.
    const int shortcutShare = shortcut.isBound() ? 2 : 3;
    // The numbers are stretch shares: 2:2:2 when the shortcut works, so a third each, and 2:3:2
    // when it does not, which gives the middle tile three sevenths.
    recapRow->addWidget(summaryTile(QStringLiteral("Langues"), m_languages), 2);
    // Kept as a statement of its own because it also sets m_shortcutNote, which the next call
    // reads. C++ does not fix the order in which arguments are evaluated, so merging the two could
    // pass the note before it is set.
    QWidget* shortcutValue = shortcutContent(shortcut, &m_shortcutNote);
    recapRow->addWidget(summaryTile(QStringLiteral("Raccourci"), shortcutValue, m_shortcutNote),
                        shortcutShare);
    recapRow->addWidget(summaryTile(QStringLiteral("Objectif"), m_goal), 2);
    addWithTopPadding(stack, recap, 12);
    popIn(recap, 2);

    m_sharing = onboardingText({}, 12.5, QFont::Normal, &CorvanePalette::textLabel);
    addWithTopPadding(stack, m_sharing, 10);
    popIn(m_sharing, 2);
    stack->addStretch(1);

    connect(&model, &OnboardingModel::catalogChanged, this, [this] { refresh(); });
    // Owned by the step as its child, so no pointer to it is kept.
    new EnvironmentFollower(
        [this](const ThemeEnvironment& environment) {
            // The bar takes its colours when it is created, so a new palette needs a new bar;
            // forgetting the readiness forces that.
            m_shownReady.reset();
            refresh(environment);
        },
        this);
    // First pass: m_shownReady is still empty, so the bar and the icon are created and nothing
    // fades.
    refresh();
}

void OnboardingDownloadStep::showEvent(QShowEvent* event) {
    // Shown, the step knows its window's palette and clock: the bar is made again with them.
    m_shownReady.reset();
    refresh();
    QWidget::showEvent(event);
}

// For callers that have no environment at hand: it looks up the one that applies to this widget.
void OnboardingDownloadStep::refresh() {
    refresh(ResultBody::themeOf(this));
}

// Brings every widget in line with the model. The order matters: the old look is pictured first,
// then the texts change, then the bar and icon are replaced if needed, and the fraction is set
// last on whichever bar is now in place.
void OnboardingDownloadStep::refresh(const ThemeEnvironment& environment) {
    // One copy serves the whole pass, so texts, bar and icon all describe the same state.
    const OnboardingDownload d = m_model.download();
    // The switch to ready cross-fades what it changes: pictures of the old look fade out as the new fades in.
    const bool switches = m_shownReady && *m_shownReady != d.isReady;
    // Stays empty unless readiness really flipped. From false to true gives the 0.25 s ease-out,
    // but under reduced motion or on a static backdrop the new look simply replaces the old.
    const auto fade = switches ? OnboardingLook::readySwitchTiming(environment.reducesMotion,
                                                                   environment.usesStaticBackdrop)
                               : std::nullopt;
    const auto crossFade = [&fade](QWidget* from, QWidget* to) {
        if (FadeGhost* ghost = fade ? FadeGhost::leave(from, *fade) : nullptr)
            ghost->bringIn(to);
    };
    // Each text is both what leaves and what comes in: the ghost keeps the old words while the
    // same widget returns with the new ones. This has to run before the setters below, or the
    // ghost would show the new text.
    for (QWidget* text : std::initializer_list<QWidget*>{m_headline, m_message, m_title, m_trailing, m_note})
        crossFade(text, text);

    m_headline->setPlain(d.headline);
    m_message->setPlain(d.message);
    m_title->setPlain(d.title);
    m_trailing->setText(d.trailing);
    m_note->setPlain(d.note);
    m_retry->setVisible(d.canRetry);

    // An empty optional is unequal to both true and false, so this branch runs on the first pass
    // and after each reset as well as on a flip.
    if (m_shownReady != d.isReady) {
        // The bar's colours and the icon follow readiness.
        m_shownReady = d.isReady;
        const CorvanePalette& palette = environment.palette;
        ProgressBar* oldBar = m_bar;
        m_bar = new ProgressBar(OnboardingLook::barGradient(palette, d.isReady), 8);
        m_barHolder->addWidget(m_bar);
        // A bar that replaces another shows its fraction at once rather than growing from empty again:
        // the cross-fade is the change.
        m_barJumps = switches;
        // The old bar must live until its ghost is made. After a reset there is no fade, and it is
        // just deleted, which also takes it out of the layout.
        if (oldBar) {
            crossFade(oldBar, m_bar);
            delete oldBar;
        }
        QWidget* oldIcon = m_icon;
        m_icon =
            new SymbolView(d.isReady ? QStringLiteral("checkmark") : QStringLiteral("arrow.down.to.line"), 12,
                           QFont::ExtraBold,
                           d.isReady ? &CorvanePalette::successText : &CorvanePalette::accent, QSize(16, 16));
        hideFromAccessibility(m_icon);
        // Goes in at the front while the old icon may still be there; deleting that one below
        // leaves the new icon next to the title.
        m_titleGroup->insertWidget(0, m_icon, 0, Qt::AlignVCenter);
        if (oldIcon) {
            crossFade(oldIcon, m_icon);
            delete oldIcon;
        }
    }
    // A copy, so that only the bar is told to skip its motion. m_barJumps keeps its value until
    // the next rebuild, so later passes treat this bar the same way.
    ThemeEnvironment barEnvironment = environment;
    barEnvironment.reducesMotion = barEnvironment.reducesMotion || m_barJumps;
    // Comes before the fraction, so that the bar already knows whether to move when it receives
    // its new value.
    m_bar->setEnvironment(barEnvironment);
    m_bar->setFraction(OnboardingLook::barFraction(d.fraction));

    // No signal about these choices is connected here; the refresh in showEvent picks up what was
    // changed on other steps.
    m_languages->setPlain(m_model.languagesSummary());
    m_goal->setPlain(m_model.goalSummary());
    m_sharing->setPlain(m_model.sharingSummary());
}

} // namespace corvane
