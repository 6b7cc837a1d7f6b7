/*
 * Follows the menu from its state to what the user sees and hears. The model holds the rows, the
 * open list, the hovered target and the shortcuts, and signals changes; the row looks turn each
 * layout slot plus that state into titles, symbols and colours; the view paints them, plays the
 * entrance and exposes the rows to assistive technologies. Time comes from a manual clock, so
 * animation states are read at exact instants. A new environment is set on the view before the
 * next showing begins, since the entrance is judged from that showing on.
 */
#include "quickmenu/QuickMenuView.h"

#include "quickmenu/QuickMenuModel.h"
#include "quickmenu/QuickMenuRowLook.h"
#include "support/RenderOutput.h"

#include <QAccessible>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace corvane;
using Target = QuickMenuLayout::Target;

namespace {
// Sets every part of the state that the tests vary, so a second call on the same model leaves
// nothing from the first. Without shortcuts it still passes an empty table, which clears earlier
// ones. Only three commands get a shortcut; the other rows have none.
void fill(QuickMenuModel& model, bool open, std::optional<Target> hovered, bool withShortcuts) {
    model.setTarget(Language::english);
    model.setRows(QuickMenu::rows(Language::english));
    model.setLanguageListOpen(open);
    model.setHovered(hovered);
    QHash<QuickCommand, QString> shortcuts;
    if (withShortcuts) {
        shortcuts.insert(QuickCommand::correct(), QStringLiteral("\u2325 Space"));
        shortcuts.insert(QuickCommand::translate(), QStringLiteral("\u2325\u21E7 Space"));
        shortcuts.insert(QuickCommand::rephrase(), QStringLiteral("\u2325 R"));
    }
    model.setShortcuts(shortcuts);
}

// Paints at two pixels per point. The view needs its hinted size first, because the image is sized
// from it. A new QImage holds undefined pixels, hence the transparent fill, and DrawChildren
// without the window background flag keeps the margin around the card clear.
QImage render(QuickMenuView& view) {
    view.resize(view.sizeHint());
    QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    view.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// With a static backdrop the entrance is complete from the start, so a picture taken at clock time
// 0 already shows the full card.
ThemeEnvironment still(const CorvanePalette& palette) {
    ThemeEnvironment e;
    e.palette = palette;
    e.usesStaticBackdrop = true;
    e.clock = std::make_shared<ManualAnimationClock>(0);
    return e;
}
} // namespace

TEST(QuickMenuModel, SettersSignalOnlyRealChangesButToggleAndShowingAlwaysDo) {
    QuickMenuModel model;
    // The spies must be connected before the first setter, or its signal would be missed.
    QSignalSpy changed(&model, &QuickMenuModel::changed);
    QSignalSpy hovered(&model, &QuickMenuModel::hoveredChanged);
    QSignalSpy shows(&model, &QuickMenuModel::showSerialChanged);
    model.setRows(QuickMenu::rows(Language::english));
    model.setRows(QuickMenu::rows(Language::english));
    model.setTarget(Language::english); // the initial value
    model.setHovered(Target::of(QuickCommand::correct()));
    model.setHovered(Target::of(QuickCommand::correct()));
    model.setHovered(Target::of(QuickCommand::translate(Language::german)));
    model.setHovered(Target::of(QuickCommand::translate(Language::spanish)));
    model.toggleLanguageList();
    model.toggleLanguageList();
    model.nextShowing();
    model.nextShowing();
    // One for the first setRows and two for the toggles: repeating the rows or setting the initial
    // language adds nothing. The hover count is 3 because the repeated target is dropped, while
    // German and Spanish count as different targets.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(hovered.count(), 3);
    EXPECT_EQ(shows.count(), 2);
    EXPECT_EQ(model.showSerial(), 2);
}

TEST(QuickMenuRowLook, TitlesSymbolsShortcutsAndTheOneHighlight) {
    QuickMenuModel model;
    fill(model, true, Target::languageList(), false);
    const auto& palette = CorvanePalette::givre();
    std::vector<QuickMenuRowLook> looks;
    const QuickMenuLayout layout = model.layout();
    // Looks are gathered in slot order without the slots that have none, so the indexes below
    // count rows: 0 correct, 1 translate, 2 the language list, 3 to 6 the nested languages.
    for (const auto& slot : layout.slotList())
        if (auto look = QuickMenuRowLook::of(slot.element, model, palette))
            looks.push_back(*look);
    ASSERT_EQ(looks.size(), 10u); // header and separators draw no row
    EXPECT_EQ(looks[1].title, QStringLiteral("Traduire en anglais"));
    EXPECT_EQ(looks[1].symbol, QStringLiteral("translate"));
    EXPECT_EQ(looks[2].title, QStringLiteral("Traduire en\u2026"));
    // The cast wraps the value in the variant type of the field, so that both sides compare as the
    // same type.
    EXPECT_EQ(looks[2].trailing, (decltype(looks[2].trailing))(QuickMenuRowLook::Disclosure{true}));
    for (int i = 3; i < 7; ++i) {
        EXPECT_TRUE(looks[i].isNested);
        EXPECT_TRUE(looks[i].symbol.isEmpty());
        EXPECT_EQ(looks[i].leadingPadding, 32);
    }
    EXPECT_EQ(looks[3].title, QStringLiteral("Français"));
    EXPECT_EQ(looks[4].title, QStringLiteral("Espagnol"));
    // Adding up the flags proves that exactly one row is lit; checking row 2 alone would miss a
    // second one.
    int highlighted = 0;
    for (const auto& look : looks)
        highlighted += look.isHighlighted;
    EXPECT_EQ(highlighted, 1);
    EXPECT_TRUE(looks[2].isHighlighted);
    EXPECT_EQ(looks[2].titleColor, palette.primaryButtonText);
    // Without recorded shortcuts no row has a trailing label.
    for (const auto& look : looks)
        EXPECT_FALSE(std::holds_alternative<QuickMenuRowLook::Shortcut>(look.trailing))
            << look.title.toStdString();

    // The same model is filled again, now folded and with shortcuts. Slot 3 is the translate row,
    // after the header, the separator and the correct row.
    fill(model, false, Target::of(QuickCommand::translate()), true);
    const QuickMenuLayout closed = model.layout();
    const auto translate = QuickMenuRowLook::of(closed.slotList()[3].element, model, palette);
    ASSERT_TRUE(translate);
    EXPECT_EQ(translate->trailing, (decltype(translate->trailing))(QuickMenuRowLook::Shortcut{
                                       QStringLiteral("\u2325\u21E7 Space")}));
    // On the highlighted row the shortcut uses the title's colour at 85% of that colour's own
    // alpha.
    EXPECT_EQ(translate->trailingColor,
              palette.primaryButtonText.opacity(palette.primaryButtonText.alpha * 0.85));
}

TEST(QuickMenuView, EntranceFadesAndScalesOrOnlyFadesUnderReducedMotionAndNeitherWithoutACompositor) {
    QuickMenuModel model;
    fill(model, false, std::nullopt, false);
    // Starting at 5 rather than 0 shows that the entrance is timed from the showing and not from
    // the clock's origin.
    auto clock = std::make_shared<ManualAnimationClock>(5);
    QuickMenuView view(model);
    ThemeEnvironment e;
    e.clock = clock;
    view.setEnvironment(e);
    model.nextShowing();
    EXPECT_EQ(view.entranceOpacity(), 0);
    EXPECT_NEAR(view.entranceScale(), 0.94, 1e-9);
    clock->advance(0.32);
    // An exact comparison: at 0.32 s the animation must have landed on 1, not merely come close.
    EXPECT_EQ(view.entranceOpacity(), 1);
    EXPECT_EQ(view.entranceScale(), 1);

    e.reducesMotion = true;
    view.setEnvironment(e);
    model.nextShowing();
    // Under reduced motion the scale is 1 from the first instant, and the fade takes 0.12 s.
    EXPECT_EQ(view.entranceScale(), 1);
    EXPECT_EQ(view.entranceOpacity(), 0);
    clock->advance(0.12);
    EXPECT_EQ(view.entranceOpacity(), 1);

    e.reducesMotion = false;
    e.usesStaticBackdrop = true;
    view.setEnvironment(e);
    // The clock does not advance after this showing, so full opacity here means that there is no
    // entrance at all.
    model.nextShowing();
    EXPECT_EQ(view.entranceOpacity(), 1);
    EXPECT_EQ(view.entranceScale(), 1);

    // Cut to its card, the window would show black around a smaller or fading card.
    e.usesStaticBackdrop = false;
    view.setEnvironment(e);
    // The static backdrop is off again by now, so only the absent compositor can account for the
    // finished entrance.
    view.setCompositorRunning(false);
    model.nextShowing();
    EXPECT_EQ(view.entranceOpacity(), 1);
    EXPECT_EQ(view.entranceScale(), 1);
}

TEST(QuickMenuView, Renders) {
    struct Case {
        const char* name;
        const CorvanePalette& palette;
        bool open;
        std::optional<Target> hovered;
    };
    const Case cases[] = {
        {"quickmenu-givre", CorvanePalette::givre(), false, Target::of(QuickCommand::correct())},
        {"quickmenu-graphite", CorvanePalette::graphite(), false, Target::of(QuickCommand::translate())},
        {"quickmenu-givre-languages", CorvanePalette::givre(), true,
         Target::of(QuickCommand::translate(Language::german))},
        {"quickmenu-graphite-languages", CorvanePalette::graphite(), true, Target::languageList()},
    };
    for (const Case& c : cases) {
        // Each case gets its own model and view, so no showing or hover carries over. The view is
        // built on the model and is declared after it, so it is destroyed first.
        QuickMenuModel model;
        fill(model, c.open, c.hovered, true);
        QuickMenuView view(model);
        view.setEnvironment(still(c.palette));
        model.nextShowing();
        const QImage image = render(view);
        test::keepRender(image, QString::fromLatin1(c.name));
        // The card has a margin of 28 on each side, hence + 56, and the image holds two pixels per
        // point.
        EXPECT_EQ(image.size(), QSize(256 + 56, (c.open ? 322 : 218) + 56) * 2) << c.name;
        // Outside the card the margin stays clear above it (the shadow falls below).
        EXPECT_EQ(image.pixelColor(4, 4).alpha(), 0) << c.name;
        // The first row (correct) at y 46..72 in the card: highlighted in the first case.
        const QColor rowLeft = image.pixelColor((28 + 8) * 2, (28 + 59) * 2);
        if (std::string(c.name) == "quickmenu-givre")
            EXPECT_GT(rowLeft.blueF(), rowLeft.redF()) << "highlight gradient";
    }
}

TEST(QuickMenuView, AssistiveTechnologiesSeeOneButtonPerRowNamedByItsTitle) {
    QuickMenuModel model;
    fill(model, false, std::nullopt, true);
    QuickMenuView view(model);
    std::vector<Target> activated;
    view.setOnActivate([&](const Target& t) { activated.push_back(t); });
    view.resize(view.sizeHint());
    view.show();
    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->text(QAccessible::Name), QStringLiteral("Corvane"));
    // Only the six pressable rows are children; the header and the separators are not exposed.
    ASSERT_EQ(card->childCount(), 6);
    const QStringList names{"Corriger",
                            "Traduire en anglais",
                            "Traduire en\u2026",
                            "Reformuler, plus pro",
                            "Expliquer mes fautes",
                            "Ajouter aux révisions"};
    for (int i = 0; i < 6; ++i) {
        QAccessibleInterface* row = card->child(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->role(), QAccessible::Button);
        EXPECT_EQ(row->text(QAccessible::Name), names[i]); // the shortcut label is not read
        EXPECT_EQ(card->indexOfChild(row), i);
    }
    // Pressing through the accessibility interface must reach the same callback with the row's
    // target. Row 2 is pressed before row 0 to show that targets arrive in the order of the
    // presses.
    card->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    card->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(activated, (std::vector<Target>{Target::languageList(), Target::of(QuickCommand::correct())}));

    model.setLanguageListOpen(true);
    // The children follow the model without a new query: 6 + 4 nested rows, the first of them
    // right after the list row at index 2.
    EXPECT_EQ(card->childCount(), 10);
    EXPECT_EQ(card->child(3)->text(QAccessible::Name), QStringLiteral("Français"));
}
