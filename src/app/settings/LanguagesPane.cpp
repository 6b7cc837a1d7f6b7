/*
 * Edits the native language, the default target and the languages being learned. Most controls are
 * bound once to AppSettings, but two parts depend on other settings and are rebuilt: the target
 * picker, whose choices leave out the native language, and the chips, one for each learned
 * language plus a menu to add another. The menu actions do not touch the chips: they write to the
 * settings, whose change signals start the rebuild, so the widgets follow the stored list.
 */
#include "settings/LanguagesPane.h"

#include "design/ContinuousCorners.h"
#include "design/CorvanePalette.h"
#include "designsystem/CorvaneMenu.h"
#include "results/WrappingRow.h"
#include "settings/DestructiveMenuItem.h"
#include "settings/PaneBindings.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

using namespace PaneBindings;
using A = AppSettings;

namespace {

constexpr RGBA chipText = RGBA::hex(0x3730A3);

// The face of a learned-language chip: name and level badge on the accent tint capsule.
class ChipFace : public QWidget {
public:
    explicit ChipFace(const LearnedLanguage& learned) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 6, 12, 6);
        layout->setSpacing(8);
        layout->addWidget(settingsLabel(displayName(learned.language), 13, QFont::DemiBold, chipText, this));
        QLabel* badge = settingsLabel(label(learned.level), 11, QFont::DemiBold, chipText, this);
        // The margins make the label larger than its text, which gives the capsule painted behind
        // it some room around the letters.
        badge->setContentsMargins(6, 1, 6, 1);
        // The white capsule is painted by the face, underneath the label, so the label must not
        // fill its own background over it.
        badge->setAutoFillBackground(false);
        badge->setObjectName(QStringLiteral("badge"));
        layout->addWidget(badge);
        m_badge = badge;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        // A radius of half the height gives fully round ends: a face 30 high gets a radius of 15.
        painter.fillPath(continuousRoundedRect(r, r.height() / 2),
                         toQColor(CorvanePalette::givre().accentTintFill));
        // Read at each paint, since the layout decides where the badge sits and how large it is.
        const QRectF b = m_badge->geometry();
        painter.fillPath(continuousRoundedRect(b, b.height() / 2), Qt::white);
    }

private:
    QLabel* m_badge;
};

} // namespace

LanguagesPane::LanguagesPane(AppSettings& s, QWidget* parent) : QWidget(parent), m_settings(s) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    auto* main = new SettingsGroup(std::nullopt, this);
    main->addRow(new SettingsRow(QStringLiteral("Ma langue"), std::nullopt,
                                 picker<Language>(s, QStringLiteral("Ma langue"),
                                                  optionsOf<Language>(&displayName), &A::nativeLanguage,
                                                  &A::setNativeLanguage, &A::nativeLanguageChanged)));
    // Starts without a control. rebuildTarget supplies one now and again after each change of
    // native language, while the row itself keeps its place in the group.
    m_targetRow = new SettingsRow(QStringLiteral("Traduire par défaut vers"), std::nullopt, nullptr);
    main->addRow(m_targetRow);
    main->addRow(new SettingsRow(
        QStringLiteral("Variante d'anglais"), QStringLiteral("Orthographe et vocabulaire (color / colour)."),
        segmented<EnglishVariant>(s, QStringLiteral("Variante d'anglais"), &title, &A::englishVariant,
                                  &A::setEnglishVariant, &A::englishVariantChanged)));
    main->addRow(
        new SettingsRow(QStringLiteral("Détecter la langue automatiquement"),
                        QStringLiteral("Désactivé : le modèle la devine lui-même, un peu plus lentement."),
                        toggle(s, QStringLiteral("Détection automatique"), &A::detectsLanguage,
                               &A::setDetectsLanguage, &A::detectsLanguageChanged)));
    layout->addWidget(main);

    auto* learned = new SettingsGroup(QStringLiteral("Langues que j'apprends"), this);
    auto* padded = new QWidget;
    auto* padding = new QVBoxLayout(padded);
    padding->setContentsMargins(16, 14, 16, 14);
    // The chips have an area of their own, so that emptying its layout leaves the padding around
    // it in place.
    m_chipArea = new QWidget(padded);
    // Given a parent, the layout installs itself on the chip area, where rebuildChips finds it
    // again through layout().
    new WrappingRow(8, m_chipArea);
    padding->addWidget(m_chipArea);
    learned->addRow(padded);
    layout->addWidget(learned);

    layout->addWidget(paneNote(
        QStringLiteral("Ton niveau ajuste la profondeur des explications. Il évolue avec ta précision."),
        CorvanePalette::givre().textLabel, 12, QFont::Normal, this));

    // Both calls need the target row and the chip area created above.
    rebuildTarget();
    rebuildChips();
    // The native language shapes both parts: it is left out of the target choices, and rebuilding
    // the chips asks the settings again which languages can be learned. A change in the learned
    // languages concerns the chips alone.
    connect(&s, &AppSettings::nativeLanguageChanged, this, [this] {
        rebuildTarget();
        rebuildChips();
    });
    connect(&s, &AppSettings::learnedLanguagesChanged, this, &LanguagesPane::rebuildChips);
}

void LanguagesPane::rebuildTarget() {
    SettingsPicker::Options options;
    for (Language language : allCases<Language>())
        if (language != m_settings.nativeLanguage())
            options.append({static_cast<int>(language), displayName(language)});
    // The options are handed over when the picker is made, so a new list means a new picker in the
    // same row.
    m_targetRow->setControl(picker<Language>(m_settings, QStringLiteral("Langue cible"), options,
                                             &A::targetLanguage, &A::setTargetLanguage,
                                             &A::targetLanguageChanged));
}

void LanguagesPane::rebuildChips() {
    QLayout* flow = m_chipArea->layout();
    clearLayout(flow);
    // Reset along with the layout, so that neither the list nor m_addMenu keeps pointing to a
    // widget of the previous build. m_addMenu stays null when no language is left to learn.
    m_chips.clear();
    m_addMenu = nullptr;

    for (const LearnedLanguage& entry : m_settings.learnedLanguages()) {
        auto* chip = new CorvaneMenu(new ChipFace(entry), m_chipArea);
        chip->setAccessibleName(displayName(entry.language) + QStringLiteral(", niveau ") +
                                label(entry.level));
        QMenu* menu = chip->menu();
        menu->addSection(QStringLiteral("Niveau"));
        for (CEFRLevel level : allCases<CEFRLevel>()) {
            QAction* action = menu->addAction(label(level));
            action->setCheckable(true);
            // The tick shows the stored level: for an entry at A2, the A2 line alone is ticked.
            action->setChecked(level == entry.level);
            // Copied out of the entry, because the action runs after the loop has ended and the
            // entry it refers to may be gone.
            const Language language = entry.language;
            connect(action, &QAction::triggered, this,
                    [this, level, language] { m_settings.setLevel(level, language); });
        }
        menu->addSeparator();
        const Language language = entry.language;
        QAction* remove = menu->addAction(QStringLiteral("Ne plus apprendre"));
        markDestructive(*menu, remove);
        connect(remove, &QAction::triggered, this,
                [this, language] { m_settings.removeLearnedLanguage(language); });
        flow->addWidget(chip);
        m_chips.append(chip);
    }

    const std::vector<Language> learnable = m_settings.learnableLanguages();
    if (!learnable.empty()) {
        QLabel* face = settingsLabel(QStringLiteral("+ Ajouter une langue"), 13, QFont::DemiBold,
                                     CorvaneWindowPalette::link);
        // The same 6 above and below as in a chip's face, but nothing at the sides, since this
        // face has no capsule of its own to fill.
        face->setContentsMargins(0, 6, 0, 6);
        m_addMenu = new CorvaneMenu(face, m_chipArea);
        m_addMenu->setAccessibleName(QStringLiteral("Ajouter une langue"));
        // A language is added at level A2, and the menu of its chip then offers the other levels.
        for (Language language : learnable)
            connect(m_addMenu->menu()->addAction(displayName(language)), &QAction::triggered, this,
                    [this, language] { m_settings.addLearnedLanguage(language, CEFRLevel::a2); });
        flow->addWidget(m_addMenu);
    }
}

} // namespace corvane
