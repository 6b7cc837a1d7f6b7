/*
 * Builds the quick menu, replacement, popover, settings and progress views and passes each to the
 * writer as a function, which the writer calls with its frozen environment. The builders tie
 * whatever a view refers to, and nobody else holds, to the widget they return, because the picture
 * is drawn after the builder has ended. Settings and progress are framed at their exact size with
 * rounded corners, while the others get the writer's padding. The review is started last, once the
 * popover has read the shared progress.
 */
#include "snapshot/SnapshotWindows.h"

#include "design/CorvanePalette.h"
#include "kit/demo/DemoProvisioner.h"
#include "menubar/MenuPopoverView.h"
#include "progress/ProgressWindowView.h"
#include "quickmenu/QuickMenuView.h"
#include "settings/SettingsView.h"
#include "snapshot/PopoverBackdrop.h"
#include "snapshot/ReplacementDemo.h"
#include "snapshot/RoundedClip.h"
#include "snapshot/SnapshotDemos.h"
#include "snapshot/SnapshotFixtures.h"
#include "snapshot/SnapshotWriter.h"

namespace corvane {

namespace {

// The corner radius the settings and progress windows are cut to.
constexpr double windowRadius = 26;

// The quick menu over its own model: the view owns the model it shows.
std::unique_ptr<QWidget> quickMenuView(bool languagesOpen, const CorvanePalette& palette,
                                       ThemeEnvironment environment) {
    // The view is constructed on a reference to the model, so the model comes first. It is
    // released to the view only once the view exists; if that constructor throws, the unique_ptr
    // still frees the model.
    auto model = SnapshotDemos::quickMenu(languagesOpen);
    auto view = std::make_unique<QuickMenuView>(*model);
    model.release()->setParent(view.get());
    // The environment came in by value, so setting the palette changes this picture's copy alone.
    environment.palette = palette;
    view->setEnvironment(environment);
    return view;
}

// What one settings picture's view reads besides the shared settings and catalog; lives with the picture.
struct SettingsInputs : QObject {
    SettingsRoute route;
    UpdateStatus updates;
    TelemetryJournal journal; // in memory only: empty

    explicit SettingsInputs(UpdateStatus::State state) : updates(state) {}
};

// The settings window's content on a section, cut to the window's corners; it brings its own light
// environment, still when the picture is.
std::unique_ptr<QWidget> settingsWindow(SnapshotFixtures& fixtures, ModelCatalogModel& catalog,
                                        SettingsSection section, UpdateStatus::State updates,
                                        const ThemeEnvironment& environment) {
    // The view is given references into this object, so it must stay at one address and outlast
    // this function. It lives on the heap for that reason and becomes a child of the clip, the
    // widget the caller keeps.
    auto inputs = std::make_unique<SettingsInputs>(updates);
    inputs->route.setSection(section);
    auto view = std::make_unique<SettingsView>(SettingsView::Inputs{*fixtures.settings, inputs->route,
                                                                    catalog, inputs->updates, inputs->journal,
                                                                    SettingsActions{}, QStringLiteral("1.0")},
                                               environment.usesStaticBackdrop);
    auto clip = std::make_unique<RoundedClip>(std::move(view), SettingsView::size, windowRadius);
    inputs.release()->setParent(clip.get());
    return clip;
}

} // namespace

// The palette is givre whatever the environment carries, which goes with the light wallpaper that
// both popover pictures ask for. Without a version, the empty optional is passed on as the
// reminder.
std::unique_ptr<QWidget> menuPopover(SnapshotFixtures& fixtures, std::optional<QString> updateVersion,
                                     ThemeEnvironment environment) {
    auto view = std::make_unique<MenuPopoverView>(*fixtures.settings, MenuActions{});
    view->setSnapshot(fixtures.progress->snapshot());
    view->setUpdateReminder(updateVersion);
    environment.palette = CorvanePalette::givre();
    view->setEnvironment(environment);
    view->setPaintsSurface(false); // the backdrop stands for the desktop's popover surface
    return std::make_unique<PopoverBackdrop>(std::move(view));
}

void renderMenuAndWindows(SnapshotFixtures& fixtures, SnapshotWriter& writer) {
    const struct {
        const char* name;
        const CorvanePalette& palette;
    } menus[] = {{"graphite", CorvanePalette::graphite()}, {"givre", CorvanePalette::givre()}};
    // The lambdas here capture loop variables and locals by reference. That holds because save
    // calls the function before it returns and does not keep it.
    for (const auto& menu : menus)
        writer.save(QStringLiteral("quick-menu-") + QLatin1String(menu.name), menu.palette.isDark,
                    std::nullopt, [&](const ThemeEnvironment& environment) {
                        return quickMenuView(false, menu.palette, environment);
                    });
    writer.save(QStringLiteral("quick-menu-languages"), CorvanePalette::graphite().isDark, std::nullopt,
                [](const ThemeEnvironment& environment) {
                    return quickMenuView(true, CorvanePalette::graphite(), environment);
                });

    const struct {
        const char* name;
        double time;
    } instants[] = {{"leaving", 0.14}, {"settled", 1.2}};
    // The instant goes in through the demo's constructor. The environment's clock reads 0 in both
    // pictures, so it could not tell one from the other.
    for (const auto& instant : instants)
        writer.save(QStringLiteral("replace-") + QLatin1String(instant.name), false, std::nullopt,
                    [&](const ThemeEnvironment& environment) {
                        auto demo = std::make_unique<ReplacementDemo>(instant.time);
                        setThemeEnvironment(demo.get(), environment);
                        return demo;
                    });

    writer.save(QStringLiteral("menu"), false, std::nullopt, [&](const ThemeEnvironment& environment) {
        return menuPopover(fixtures, std::nullopt, environment);
    });
    writer.save(QStringLiteral("menu-update"), false, std::nullopt, [&](const ThemeEnvironment& environment) {
        return menuPopover(fixtures, QStringLiteral("0.3.0"), environment);
    });

    // One catalog serves all the settings pictures. The views are handed a plain reference to it,
    // so this pointer has to stay in scope until the loop below is done.
    const std::shared_ptr<ModelCatalogModel> catalog = ModelCatalogModel::create(
        std::make_shared<DemoProvisioner>(ModelInstallState::ready()), LLMModelCatalog::main());
    const struct {
        const char* name;
        SettingsSection section;
        UpdateStatus::State updates;
    } panes[] = {
        {"settings-general", SettingsSection::general, UpdateStatus::State::unavailable()},
        {"settings-shortcuts", SettingsSection::shortcuts, UpdateStatus::State::unavailable()},
        {"settings-languages", SettingsSection::languages, UpdateStatus::State::unavailable()},
        {"settings-learning", SettingsSection::learning, UpdateStatus::State::unavailable()},
        {"settings-model", SettingsSection::model, UpdateStatus::State::unavailable()},
        {"settings-general-updates", SettingsSection::general, UpdateStatus::State::idle()},
    };
    // Passing the view's own size as the frame leaves out the padding, so the canvas is as large
    // as the clipped window.
    for (const auto& pane : panes)
        writer.save(QLatin1String(pane.name), false, QSizeF(SettingsView::size),
                    [&](const ThemeEnvironment& environment) {
                        return settingsWindow(fixtures, *catalog, pane.section, pane.updates, environment);
                    });

    // This changes the progress held by the shared fixtures, and nothing here undoes it. Moved
    // above the popover pictures, it would alter the progress they take their snapshot from.
    fixtures.progress->startReview();
    writer.save(QStringLiteral("progress"), false, QSizeF(ProgressWindowView::fixedSize),
                [&](const ThemeEnvironment& environment) {
                    auto view = std::make_unique<ProgressWindowView>(*fixtures.progress);
                    view->setEnvironment(environment);
                    return std::make_unique<RoundedClip>(std::move(view), ProgressWindowView::fixedSize,
                                                         windowRadius);
                });
}

} // namespace corvane
