/*
 * Shows the keys of the correction shortcut as large caps, lets the user record others, and offers
 * a practice button whose card turns into a corrected sentence. The state is the binding, the keys
 * derived from it and whether recording is open; reread fetches the first two again and rebuilds
 * both halves of the step. The halves are built anew rather than updated, and each new widget is
 * given the theme once it has a parent. The practice result goes through the model: its signal,
 * not the click, rebuilds the card.
 */
#include "onboarding/OnboardingShortcutStep.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneMetrics.h"
#include "design/CorvaneOnboardingPalette.h"
#include "design/CorvaneType.h"
#include "design/Gradients.h"
#include "designsystem/AccessibilityRoles.h"
#include "designsystem/ActivationWatch.h"
#include "designsystem/InsideStroke.h"
#include "designsystem/KeyCap.h"
#include "designsystem/SectionLabel.h"
#include "designsystem/WindowTimeline.h"
#include "designsystem/XPChip.h"
#include "kit/onboarding/OnboardingModel.h"
#include "onboarding/OnboardingLook.h"
#include "onboarding/OnboardingPieces.h"
#include "results/ResultBody.h"
#include "results/RunText.h"
#include "settings/ShortcutRecorder.h"
#include "shortcuts/GlobalShortcuts.h"

#include <QEvent>
#include <QPainter>

namespace corvane {

namespace {

// Height of the edge seen below a big key's face, and also the way the face travels when the key
// goes down.
constexpr double bigKeyLip = 3;

ShapeButton* textLink(const QString& title) {
    auto* link = new ShapeButton({std::nullopt, std::nullopt, 1, 4, {0, 0, 0, 0}, 0});
    auto* text = onboardingText(title, 13, QFont::DemiBold, &CorvanePalette::accent);
    text->setSingleLine(true);
    link->row()->addWidget(text, 0, Qt::AlignVCenter);
    link->adopt(text);
    // The title is drawn by a child text and the button's own text stays empty, so the name has to
    // be set here.
    link->setAccessibleName(title);
    return link;
}

RunText* hintText(const QString& text) {
    auto* hint = onboardingText(text, 13, QFont::Normal, &CorvanePalette::textLabel);
    hint->setSingleLine(true);
    return hint;
}

KeyCapView* smallCap(const QString& label, bool onAccent) {
    return new KeyCapView({label, onAccent, 20, 20, 11});
}

// The sample sentence drawn as a selection in another application.
class SelectedSample : public QWidget {
public:
    SelectedSample() {
        m_text = onboardingText(QString::fromUtf8(OnboardingLook::sampleSentence), 20, QFont::DemiBold,
                                &CorvanePalette::textPrimary, 0, this);
        m_text->setSingleLine(true);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(4, 2, 4, 2); // 2 of padding, and the highlight 2 beyond it
        layout->addWidget(m_text);
        // Fixed in both directions, so the highlight hugs the sentence instead of growing with the
        // card.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(rect(), 4),
                         toQColor(ResultBody::themeOf(this).palette.selectionIdle));
    }

private:
    RunText* m_text;
};

// The practice button on the primary gradient.
class PracticeButton : public ShapeButton {
public:
    PracticeButton() : ShapeButton({std::nullopt, std::nullopt, 1, 12, {14, 0, 14, 0}, 38}) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const CorvanePalette& palette = ResultBody::themeOf(this).palette;
        // Only the gradient dims: the title and the key caps are child widgets that paint
        // themselves after this.
        if (isDown())
            painter.setOpacity(0.9);
        painter.fillPath(continuousRoundedRect(rect(), 12),
                         verticalGradient(palette.primaryButtonGradient, rect()));
    }
};

} // namespace

// The factory holds the shortcuts through a guarded pointer, so it may outlive them and then gives
// no recorder. It is called again for each keys row built while recording is open, and every call
// makes a new widget that the caller has to place in a layout.
OnboardingRecorderFactory liveOnboardingRecorder(GlobalShortcuts& shortcuts) {
    QPointer<GlobalShortcuts> live(&shortcuts);
    return [live](std::function<void()> onChanged) -> QWidget* {
        if (!live)
            return nullptr;
        auto* recorder = new ShortcutRecorder(*live, ShortcutName::correct);
        // The step beside it says why the shortcut does not work.
        recorder->setShowsReason(false);
        // Both signals carry the name of the shortcut that changed; a change to another one must
        // not rebuild the step.
        const auto changed = [onChanged = std::move(onChanged)](ShortcutName name) {
            if (name == ShortcutName::correct)
                onChanged();
        };
        // The recorder is the context of both connections, so they end with it and a replaced
        // recorder no longer calls back.
        QObject::connect(live, &GlobalShortcuts::combinationChanged, recorder, changed);
        QObject::connect(live, &GlobalShortcuts::bindingChanged, recorder, changed);
        return recorder;
    };
}

BigKey::BigKey(QString label, bool isWide, QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_isWide(isWide) {
    hideFromAccessibility(this);
    // paintEvent stops asking for frames while the window is inactive, so a repaint on each change
    // of activation is what brings the key to rest and sets it moving again.
    new ActivationWatch(this, [this](bool) { update(); });
}

QSize BigKey::sizeHint() const {
    // The sizes 20 and 24 are the ones paintEvent draws with, and have to change together with
    // them.
    const QFontMetricsF metrics(CorvaneType::font(m_isWide ? 20 : 24, QFont::DemiBold));
    // Grows with the label, with 18 of room on either side: a wide key's label of 150.4 needs
    // 186.4 and gets 187, while a shorter one keeps the minimum of 180.
    const double width = std::max(m_isWide ? 180.0 : CorvaneMetrics::onboardingBigKey,
                                  metrics.horizontalAdvance(m_label) + 36);
    return {int(std::ceil(width)), int(CorvaneMetrics::onboardingBigKey + bigKeyLip)};
}

// 0 is the key up and 1 the key fully down. The value depends on the clock alone, with no state in
// the key, so the keys of a row go down together. Without animation, or in an inactive window, the
// key rests up.
double BigKey::pressed() const {
    const ThemeEnvironment& env = ResultBody::themeOf(this);
    if (!env.animates() || !window()->isActiveWindow())
        return 0;
    return OnboardingLook::keyPress(env.now());
}

void BigKey::paintEvent(QPaintEvent*) {
    const double p = pressed();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The cap leaves out the lip's height at the bottom, so the face at its lowest still ends
    // inside the widget.
    const QRectF cap(0, 0, width(), height() - bigKeyLip);
    // The lip stays where it is; the face comes down onto it.
    painter.fillPath(continuousRoundedRect(cap.translated(0, bigKeyLip), 16),
                     toQColor(CorvaneOnboardingPalette::bigKeyEdge));
    // Halfway down the face lies 1.5 lower and half of the lip shows; at 1 it has moved by 3 and
    // covers the lip.
    const QRectF face = cap.translated(0, bigKeyLip * p);
    painter.fillPath(continuousRoundedRect(face, 16), toQColor(CorvaneOnboardingPalette::bigKeyFill));
    strokeInside(painter, face, 16, toQColor(CorvaneOnboardingPalette::bigKeyStroke), 1);
    painter.setFont(CorvaneType::font(m_isWide ? 20 : 24, QFont::DemiBold));
    painter.setPen(toQColor(CorvaneOnboardingPalette::bigKeyText));
    painter.drawText(face, Qt::AlignCenter, m_label);
    const ThemeEnvironment& env = ResultBody::themeOf(this);
    // The same condition as in pressed(): a key at rest asks for no frames. The press repeats
    // without end, so frames come at the loop's own interval.
    if (env.animates() && window()->isActiveWindow())
        WindowTimeline::of(this)->requestFrame(this, WindowTimeline::loopInterval);
}

OnboardingShortcutStep::OnboardingShortcutStep(OnboardingModel& model, OnboardingShortcuts shortcuts,
                                               OnboardingRecorderFactory recorder, QWidget* parent)
    : QWidget(parent), m_model(model), m_shortcuts(std::move(shortcuts)), m_recorder(std::move(recorder)) {
    auto* frame = new OnboardingStepLayout(OnboardingStep::shortcut, QStringLiteral("Ton raccourci magique"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    m_keysHolder = vbox(0);
    frame->content()->addSpacing(24);
    frame->content()->addLayout(m_keysHolder);

    Card* card = onboardingCard(18, {20, 18, 20, 18});
    card->stack()->addWidget(new SectionLabel(QStringLiteral("Essaie maintenant")), 0, Qt::AlignLeft);
    // The body is added to the card's own stack, below the label, which stays when rebuildCard
    // replaces the body.
    m_cardHolder = card->stack();
    frame->add(card, 26);

    // Entering the step: the keys that work, and the recorder at once when there are none.
    m_binding = m_shortcuts.correct ? m_shortcuts.correct() : ShortcutBinding{};
    m_keys = ShortcutKeys::ofBound(m_binding);
    // Derived from the keys only here. reread leaves it alone, so recording stays open after the
    // first working keys arrive and ends with the OK link.
    m_isRecording = !m_keys;
    rebuildKeys();
    rebuildCard();
    connect(&model, &OnboardingModel::hasTriedShortcutChanged, this, &OnboardingShortcutStep::rebuildCard);
    // A desktop may answer later, or change the keys in its own settings.
    if (m_shortcuts.watch)
        m_shortcuts.watch(this, [this] { reread(); });
}

QString OnboardingShortcutStep::title() const {
    return m_title ? m_title->text() : QString();
}

// Empty while the heading gives no reason, as rebuildKeys then clears m_reason.
QString OnboardingShortcutStep::reason() const {
    return m_reason ? m_reason->text() : QString();
}

// Runs when the recorder reports a change and when the watch does. Both halves are rebuilt because
// the practice button also shows the keys. Without a callback the binding is a default one.
void OnboardingShortcutStep::reread() {
    m_binding = m_shortcuts.correct ? m_shortcuts.correct() : ShortcutBinding{};
    m_keys = ShortcutKeys::ofBound(m_binding);
    rebuildKeys();
    rebuildCard();
}

void OnboardingShortcutStep::setRecording(bool recording) {
    m_isRecording = recording;
    // The card does not depend on recording, so it is left as it is.
    rebuildKeys();
}

void OnboardingShortcutStep::rebuildKeys() {
    // The recorder in the old row may be the one whose change brought us here, still in its own event:
    // it goes once that event is over.
    if (m_keysRow) {
        // Deletion is put off, so the old row is hidden at once; otherwise it would share the
        // holder with the new row until then.
        m_keysRow->hide();
        m_keysRow->deleteLater();
    }
    auto* row = new QWidget;
    auto* layout = hbox(14);
    row->setLayout(layout);
    // A floor for the height, so a row without big keys does not shrink to the height of its text.
    row->setMinimumHeight(67);
    if (m_keys) {
        auto* modifiers = hbox(8);
        for (const QString& modifier : m_keys->modifiers)
            modifiers->addWidget(new BigKey(modifier, false));
        layout->addLayout(modifiers);
        // The desktop's own words for its keys come as one cap, with nothing to join.
        if (!m_keys->modifiers.isEmpty()) {
            auto* plus = onboardingText(QStringLiteral("+"), 22, QFont::Normal, &CorvanePalette::textLabel);
            plus->setSingleLine(true);
            hideFromAccessibility(plus);
            layout->addWidget(plus, 0, Qt::AlignVCenter);
        }
        layout->addWidget(new BigKey(m_keys->key, OnboardingLook::isWideKey(m_keys->key)));
    }

    auto* column = vbox(2);
    // The gap separates the text from the caps; without keys the text starts at the left edge of
    // the content.
    column->setContentsMargins(m_keys ? 12 : 0, 0, 0, 0);
    // The heading is made from the whole binding and not just from its keys, so it can also carry
    // a reason and the invitation to record.
    const OnboardingLook::PracticeHeading heading = OnboardingLook::practiceHeading(m_binding);
    auto* title = onboardingText(heading.title, 15, QFont::DemiBold, &CorvanePalette::textPrimary);
    title->setSingleLine(true);
    column->addWidget(title);
    m_title = title;
    m_reason = nullptr;
    if (!heading.reason.isEmpty()) {
        // A long reason wraps: it is read whole.
        auto* reason = onboardingText(heading.reason, 13, QFont::Normal, &CorvanePalette::textSecondary);
        column->addWidget(reason);
        column->addSpacing(4);
        m_reason = reason;
    }
    auto* hint = hbox(5);
    // Cleared before the branches, which set at most one of the two; the other would still point
    // to a link in the old row.
    m_modify = nullptr;
    m_ok = nullptr;
    const bool still = ResultBody::themeOf(this).usesStaticBackdrop;
    // A still picture gets the other branch even when no keys work, so the code there has to cope
    // with empty keys.
    if (m_isRecording && !still) {
        hint->setSpacing(8);
        if (!m_keys)
            hint->addWidget(hintText(heading.invite), 0, Qt::AlignVCenter);
        // Both the factory and its result may be missing; the row then shows the invitation or the
        // OK link alone. A change in the recorder runs reread, which replaces the very row being
        // built here.
        if (m_recorder)
            if (QWidget* recorder = m_recorder([this] { reread(); }))
                hint->addWidget(recorder, 0, Qt::AlignVCenter);
        // Without working keys there is no OK link, so recording cannot be closed before a
        // combination works.
        if (m_keys) {
            auto* ok = textLink(QStringLiteral("OK"));
            connect(ok, &QAbstractButton::clicked, this, [this] { setRecording(false); });
            hint->addWidget(ok, 0, Qt::AlignVCenter);
            m_ok = ok;
        }
    } else {
        const auto translate = OnboardingShortcuts::workingKeys(m_shortcuts.translate);
        // Gives nothing when there is no relation to show, and the row then has just the link.
        // With a cap X it reads "Ajoute X pour traduire." if X is added to the keys above, and "X
        // pour traduire." if the caps stand for themselves.
        if (const auto relation = OnboardingLook::translateHint(m_keys, translate)) {
            if (relation->addsModifier)
                hint->addWidget(hintText(QStringLiteral("Ajoute")), 0, Qt::AlignVCenter);
            for (const QString& cap : relation->caps)
                hint->addWidget(smallCap(cap, false), 0, Qt::AlignVCenter);
            hint->addWidget(hintText(QStringLiteral("pour traduire.")), 0, Qt::AlignVCenter);
        }
        auto* modify = textLink(QStringLiteral("Modifier"));
        connect(modify, &QAbstractButton::clicked, this, [this] { setRecording(true); });
        hint->addWidget(modify, 0, Qt::AlignVCenter);
        m_modify = modify;
    }
    hint->addStretch(1);
    column->addLayout(hint);
    auto* columnHolder = new QWidget;
    columnHolder->setLayout(column);
    layout->addWidget(columnHolder, 1, Qt::AlignVCenter);
    m_keysHolder->addWidget(row);
    // Has to follow addWidget, which gives the row the parent whose theme is handed down. The row
    // is complete by now, so the widgets in it are there to receive it.
    adoptTheme(row);
    m_keysRow = row;
}

void OnboardingShortcutStep::rebuildCard() {
    // Read before the pointers are cleared below; it tells a first success from a later rebuild.
    const bool wasTried = m_tried != nullptr;
    delete m_cardBody.data();
    m_practice = nullptr;
    m_tried = nullptr;
    auto* body = new QWidget;
    auto* stack = vbox(0);
    stack->setContentsMargins(0, 10, 0, 0);
    body->setLayout(stack);
    // Until the shortcut has been tried the card holds the sample and the practice button;
    // afterwards it holds the corrected sentence, the rule and the reward.
    if (!m_model.hasTriedShortcut()) {
        stack->setSpacing(14);
        stack->addWidget(new SelectedSample, 0, Qt::AlignLeft);
        auto* button = new PracticeButton;
        auto* title = onboardingText(OnboardingLook::practiceTitle(m_keys), 13, QFont::Bold,
                                     &CorvanePalette::primaryButtonText);
        title->setSingleLine(true);
        button->row()->setSpacing(8);
        button->row()->addWidget(title, 0, Qt::AlignVCenter);
        button->adopt(title);
        // Without working keys the button shows its title alone, and both the title and the
        // accessible name are chosen for that case.
        if (m_keys)
            for (const QString& key : OnboardingLook::allKeys(*m_keys)) {
                KeyCapView* cap = smallCap(key, true);
                button->row()->addWidget(cap, 0, Qt::AlignVCenter);
                button->adopt(cap);
            }
        button->setFixedHeight(38);
        button->setAccessibleName(OnboardingLook::practiceAccessibleName(m_keys));
        // The click does not change the card from here: the model's hasTriedShortcutChanged signal
        // does, by calling rebuildCard.
        connect(button, &QAbstractButton::clicked, this, [this] { m_model.tryShortcut(); });
        stack->addWidget(button, 0, Qt::AlignLeft);
        m_practice = button;
    } else {
        // The result is a prepared sentence, with no correction run for it. Its styled runs are
        // flattened to plain text for the spoken version.
        auto* sentence = new RunText(OnboardingLook::correctedSentence(),
                                     CorvaneType::font(20, QFont::DemiBold), &CorvanePalette::textPrimary);
        sentence->setSpoken(plainText(OnboardingLook::correctedSentence()));
        stack->addWidget(sentence);

        auto* rule = hbox(6);
        auto* tag = new RoleChip(QStringLiteral("Règle"), &CorvanePalette::accentTintText,
                                 &CorvanePalette::accentTintFill, 10.5);
        rule->addWidget(tag, 0, Qt::AlignTop);
        rule->addWidget(
            onboardingText(
                QStringLiteral("Avec « I », toujours have. Tu la retrouveras sous chaque correction."), 13,
                QFont::Normal, &CorvanePalette::textMuted),
            1);
        stack->addSpacing(6);
        stack->addLayout(rule);

        auto* reward = hbox(10);
        reward->addWidget(new XPChipView(10, false), 0, Qt::AlignVCenter);
        reward->addWidget(onboardingText(QStringLiteral("Ta première correction. C'est aussi simple que ça."),
                                         13, QFont::Normal, &CorvanePalette::textSecondary),
                          1, Qt::AlignVCenter);
        stack->addSpacing(14);
        stack->addLayout(reward);
        // Marks the card as showing the result, which the next rebuild reads as wasTried.
        m_tried = body;
    }
    m_cardHolder->addWidget(body);
    // Comes before stepIn, which reads the body's theme to decide whether the entrance plays.
    adoptTheme(body);
    m_cardBody = body;
    // The entrance plays when the result replaces the practice view. If the keys change
    // afterwards, the body is rebuilt with wasTried set and appears without moving.
    if (m_tried && !wasTried)
        stepIn(body, 1);
}

} // namespace corvane
