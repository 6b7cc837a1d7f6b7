/*
 * Supplies an in-memory world for the settings tests and the means to draw and search what they
 * build. SettingsWorld owns the store, settings, route, catalog and journal; inputs() bundles them
 * for a view, with callbacks that count in the world's own fields. A test changes the world or
 * clicks a widget, then reads the effect on the other side. StubProvisioner stands behind the
 * catalog, so installing and removing a model touches no disk or network.
 */
#pragma once

#include "kit/settings/InMemorySettingsStore.h"
#include "settings/SettingsView.h"
#include "support/RenderOutput.h"

#include <QCoreApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QWidget>
#include <memory>

namespace corvane::test {

// A provisioner that is ready or not as the test says, and counts removals.
class StubProvisioner final : public ModelProvisioning {
public:
    bool isInstalled = false;
    int removals = 0;
    std::exception_ptr installFailure; // what install() throws, if anything

    ModelInstallState state(const LLMModel&) const override {
        return isInstalled ? ModelInstallState::ready() : ModelInstallState::notInstalled();
    }
    QCoro::Task<void> install(const LLMModel&, ProgressCallback, std::stop_token) override {
        // Being in a coroutine, the throw does not leave the call itself: the task holds the
        // exception and raises it where it is awaited. Success leaves isInstalled as it was.
        if (installFailure)
            std::rethrow_exception(installFailure);
        co_return;
    }
    void remove(const LLMModel&) override {
        ++removals;
        // Clearing the flag makes the next state() answer "not installed", as after a real
        // removal.
        isInstalled = false;
    }
};

// Everything a settings view takes, in memory.
struct SettingsWorld {
    std::shared_ptr<InMemorySettingsStore> store = std::make_shared<InMemorySettingsStore>();
    AppSettings settings{store};
    SettingsRoute route;
    std::shared_ptr<StubProvisioner> provisioner = std::make_shared<StubProvisioner>();
    // Members are initialised in declaration order, so the provisioner must stay above the
    // catalog, as the store must stay above the settings.
    std::shared_ptr<ModelCatalogModel> catalog = ModelCatalogModel::create(provisioner, sizedModel());
    UpdateStatus updates{UpdateStatus::State::idle()};
    TelemetryJournal journal;
    int confirmations = 0;
    bool confirms = false;
    int historyClears = 0;

    static LLMModel sizedModel() {
        LLMModel model;
        model.id = QStringLiteral("test-model");
        model.downloadSizeBytes = 4'200'000'000;
        return model;
    }

    SettingsView::Inputs inputs() {
        SettingsActions actions;
        // This callback and the confirmation below capture `this`: the world must outlive, and not
        // move under, whatever holds the inputs.
        actions.clearHistory = [this] { ++historyClears; };
        return {settings,
                route,
                *catalog,
                updates,
                journal,
                actions,
                QStringLiteral("1.4"),
                nullptr,
                [this](const QString&) {
                    ++confirmations;
                    return confirms;
                }};
    }
};

// A widget drawn offscreen at pixel ratio 2, kept for a person to look at.
inline QImage renderAt2x(QWidget& widget, const QString& name) {
    // Wrapped texts settle their heights over a few layout passes.
    for (int pass = 0; pass < 3; ++pass) {
        if (widget.hasHeightForWidth() && widget.width() > 0)
            widget.resize(widget.width(), widget.heightForWidth(widget.width()));
        else
            widget.adjustSize();
        widget.ensurePolished();
        if (QLayout* layout = widget.layout())
            layout->activate();
        QCoreApplication::sendPostedEvents();
    }
    // The image has twice the widget's size in device pixels. The ratio must be set before
    // rendering so that painting in logical coordinates fills it; the fill is needed because a new
    // QImage holds undefined pixels.
    QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    widget.render(&image);
    keepRender(image, name);
    return image;
}

template <typename T> T* findNamed(QWidget& root, const QString& accessibleName) {
    for (T* child : root.findChildren<T*>())
        if (child->accessibleName() == accessibleName)
            return child;
    return nullptr;
}

} // namespace corvane::test
