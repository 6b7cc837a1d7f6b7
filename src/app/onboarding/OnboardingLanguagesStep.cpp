/*
 * Shows two grids of language chips and a level picker, all driven by the model. A click changes
 * nothing here directly: it calls the model, whose change signals run refresh, and refresh
 * recomputes every chip, the level row and the selection. The two maps hold one chip for each
 * language and must be filled before the grids are built and before the first refresh. What a chip
 * says and whether it is enabled is decided in OnboardingLook; this code only applies it.
 */
#include "onboarding/OnboardingLanguagesStep.h"

#include "designsystem/SectionLabel.h"
#include "designsystem/SegmentedTrack.h"
#include "kit/models/CEFRLevel.h"
#include "kit/onboarding/OnboardingModel.h"
#include "results/RunText.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>

namespace corvane {

namespace {

// The layout returned has no parent yet; the layout the caller adds it to becomes its owner. Both
// texts align to the bottom, since their sizes may differ.
QLayout* groupHeader(const QString& title, const QString& hint) {
    auto* row = hbox(8);
    row->addWidget(new SectionLabel(title), 0, Qt::AlignBottom);
    row->addStretch(1);
    auto* hintText = onboardingText(hint, 12, QFont::Normal, &CorvanePalette::textLabel);
    hintText->setSingleLine(true);
    row->addWidget(hintText, 0, Qt::AlignBottom);
    return row;
}

// Places the chips in the order of allCases, three to a row, and makes the holder their parent.
// The map must have an entry for every language, because at() throws on a missing one.
QWidget* grid(const std::map<Language, LanguageChip*>& chips) {
    auto* holder = new QWidget;
    auto* layout = new QGridLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(8);
    int index = 0;
    for (const Language language : allCases<Language>()) {
        // Index 4, for example, lands in row 1, column 1, both counted from 0.
        layout->addWidget(chips.at(language), index / 3, index % 3);
        ++index;
    }
    // Equal shares keep the columns the same width whatever the length of the names.
    for (int column = 0; column < 3; ++column)
        layout->setColumnStretch(column, 1);
    return holder;
}

} // namespace

// Starts with empty texts; apply gives the chip its name, mark and state.
LanguageChip::LanguageChip(QWidget* parent) : ChoiceButton(14, false, QBoxLayout::LeftToRight, parent) {
    stack()->setContentsMargins(14, 0, 14, 0);
    m_name = onboardingText({}, 14, QFont::DemiBold, &CorvanePalette::textSecondary);
    m_name->setSingleLine(true);
    m_mark = onboardingText({}, 12, QFont::Bold, &CorvanePalette::textSecondary);
    m_mark->setSingleLine(true);
    stack()->addWidget(m_name, 0, Qt::AlignVCenter);
    stack()->addStretch(1);
    stack()->addSpacing(4);
    stack()->addWidget(m_mark, 0, Qt::AlignVCenter);
    adopt(m_name);
    adopt(m_mark);
    setFixedHeight(42);
}

// Takes over a whole look at once. Its opacity is only stored here: the step's refresh applies it,
// through a graphics effect.
void LanguageChip::apply(const OnboardingLook::Chip& look) {
    m_look = look;
    m_name->setPlain(look.name);
    m_mark->setPlain(look.mark);
    const Role ink = look.isOn ? &CorvanePalette::textStrong : &CorvanePalette::textSecondary;
    m_name->setDefaultInk(ink);
    m_mark->setDefaultInk(ink);
    setEnabled(look.isEnabled);
    // A "+" or an empty mark says nothing useful aloud, so the name stands alone; other marks
    // follow it, as in "name, Choisi".
    setAccessibleName(look.mark.isEmpty() || look.mark == QLatin1String("+")
                          ? look.name
                          : look.name + QStringLiteral(", ") + look.mark);
    setOn(look.isOn);
    update();
}

OnboardingLanguagesStep::OnboardingLanguagesStep(OnboardingModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    auto* frame =
        new OnboardingStepLayout(OnboardingStep::languages, QStringLiteral("Quelles langues parles-tu ?"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    // The chips are created without a parent; grid gives them one further down. The handlers
    // capture the language by value, since the loop variable is gone by the time of a click.
    for (const Language language : allCases<Language>()) {
        auto* native = new LanguageChip;
        connect(native, &QAbstractButton::clicked, this, [this, language] { m_model.pickNative(language); });
        m_native[language] = native;
        auto* learned = new LanguageChip;
        connect(learned, &QAbstractButton::clicked, this,
                [this, language] { m_model.toggleLearned(language); });
        m_learned[language] = learned;
    }

    frame->content()->addSpacing(18);
    frame->content()->addLayout(
        groupHeader(QStringLiteral("J'écris surtout en"), QStringLiteral("Un seul choix")));
    QWidget* nativeGrid = grid(m_native);
    nativeGrid->setAccessibleName(QStringLiteral("Langue principale"));
    frame->add(nativeGrid, 8);
    frame->content()->addSpacing(18);
    frame->content()->addLayout(
        groupHeader(QStringLiteral("J'apprends"), QStringLiteral("Plusieurs choix possibles")));
    frame->add(grid(m_learned), 8);

    // A widget rather than a bare layout, so that refresh can hide the row as a whole.
    m_levelRow = new QWidget;
    auto* row = hbox(16);
    row->setContentsMargins(0, 0, 0, 0);
    m_levelRow->setLayout(row);
    auto* texts = vbox(2);
    m_levelTitle = onboardingText({}, 15, QFont::DemiBold, &CorvanePalette::textPrimary);
    texts->addWidget(m_levelTitle);
    texts->addWidget(
        onboardingText(QStringLiteral("Il ajuste la profondeur des explications. Il évoluera avec toi."), 13,
                       QFont::Normal, &CorvanePalette::textLabel));
    row->addLayout(texts, 1);
    row->addSpacing(12);
    SegmentedTrackSpec spec;
    spec.label = QStringLiteral("Niveau");
    spec.height = 32;
    spec.fontSize = 13;
    spec.inset = 3;
    spec.plateRadius = 9; // so the track's radius is 12
    spec.segmentPadding = 0;
    spec.minimumSegmentWidth = 44;
    spec.titleWeight = QFont::Bold;
    spec.unselectedText = &CorvanePalette::textSecondary;
    spec.plateShadow = false;
    // Each segment carries its level as an int. The click handler casts it back and refresh
    // selects by the same int, so the three must use the same form.
    for (const CEFRLevel level : OnboardingModel::levels())
        spec.segments.append({QVariant(int(level)), label(level)});
    m_levels = new SegmentedTrack(spec);
    connect(m_levels, &SegmentedTrack::segmentClicked, this,
            [this](const QVariant& value) { m_model.setLevel(CEFRLevel(value.toInt())); });
    row->addWidget(m_levels, 0, Qt::AlignVCenter);
    frame->add(m_levelRow, 18);

    // The loop works because the three signals share one signature. Should one click emit several
    // of them, refresh just runs again and reaches the same result.
    for (auto signal : {&OnboardingModel::nativeLanguageChanged, &OnboardingModel::learnedLanguagesChanged,
                        &OnboardingModel::levelChanged})
        connect(&model, signal, this, &OnboardingLanguagesStep::refresh);
    refresh();
}

// Rewrites everything from the model rather than tracking what changed: a new main language alters
// chips in both grids.
void OnboardingLanguagesStep::refresh() {
    const Language native = m_model.nativeLanguage();
    for (const Language language : allCases<Language>()) {
        m_native[language]->apply(OnboardingLook::nativeChip(language, native));
        const OnboardingLook::Chip learned =
            OnboardingLook::learnedChip(language, native, m_model.isLearned(language));
        LanguageChip* chip = m_learned[language];
        chip->apply(learned);
        // An effect already on the chip is reused. When the main language moves from one to
        // another, the new one's learned chip is dimmed to 0.4 and the former one's loses its
        // effect.
        if (learned.opacity < 1) {
            auto* dim = qobject_cast<QGraphicsOpacityEffect*>(chip->graphicsEffect());
            if (!dim)
                chip->setGraphicsEffect(dim = new QGraphicsOpacityEffect(chip));
            dim->setOpacity(learned.opacity);
        } else {
            // Qt deletes the installed effect here, so there is nothing else to free.
            chip->setGraphicsEffect(nullptr);
        }
    }
    // Without a title the row is hidden and its old text stays in place, unseen, until a title
    // comes back.
    const auto title = m_model.levelTitle();
    m_levelRow->setVisible(title.has_value());
    if (title)
        m_levelTitle->setPlain(*title);
    // Set even while the row is hidden, so that the right level is selected when it reappears.
    m_levels->setSelection(QVariant(int(m_model.level())));
}

} // namespace corvane
