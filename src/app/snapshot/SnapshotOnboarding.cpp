/*
 * Takes the onboarding pictures by driving real onboarding models over demo model catalogs. One
 * model, with its download under way, is saved and advanced step by step; a second one is moved
 * ahead to picture the finished download; the tip is built last, without a model. Each picture is
 * made by a callback that receives the writer's environment and replaces its palette with the
 * onboarding's.
 */
#include "snapshot/SnapshotOnboarding.h"

#include "design/CorvaneOnboardingPalette.h"
#include "designsystem/GlassSurface.h"
#include "kit/demo/DemoProvisioner.h"
#include "kit/models/ModelCatalogModel.h"
#include "kit/models/RawEnum.h"
#include "kit/onboarding/OnboardingModel.h"
#include "kit/onboarding/OnboardingSteps.h"
#include "onboarding/OnboardingTipView.h"
#include "onboarding/OnboardingView.h"
#include "shortcuts/ShortcutName.h"
#include "snapshot/SnapshotFixtures.h"
#include "snapshot/SnapshotWriter.h"

namespace corvane {

namespace {

// The tip's glass, as under the tray icon.
constexpr GlassStyle tipGlass{18, 22, 12, std::nullopt};

std::shared_ptr<ModelCatalogModel> catalog(ModelInstallState state) {
    return ModelCatalogModel::create(std::make_shared<DemoProvisioner>(state), LLMModelCatalog::main());
}

// Works on a copy, so the writer's own environment keeps its palette.
ThemeEnvironment onboardingEnvironment(ThemeEnvironment environment) {
    environment.palette = CorvaneOnboardingPalette::look();
    return environment;
}

// The callback holds the model by reference: the picture shows the state the model has when the
// writer builds the view, so the model must not move on before that.
void saveStep(SnapshotWriter& writer, const QString& name, OnboardingModel& model,
              const QString& reminderTitle) {
    writer.save(name, false, std::nullopt, [&](const ThemeEnvironment& environment) {
        return std::make_unique<OnboardingView>(model,
                                                OnboardingView::Inputs{OnboardingShortcuts::defaults(),
                                                                       {},
                                                                       reminderTitle,
                                                                       OnboardingActions{},
                                                                       onboardingEnvironment(environment)});
    });
}

} // namespace

void renderOnboarding(SnapshotFixtures& fixtures, SnapshotWriter& writer) {
    const QString reminderTitle = title(fixtures.settings->reminderTime());

    OnboardingModel first(*fixtures.settings, catalog(ModelInstallState::downloading(0.42)));
    // Unanswered whatever the settings hold, so the sharing step shows its two open questions.
    first.setSharesCrashReports(std::nullopt);
    first.setSharesUsageStatistics(std::nullopt);
    // The file name comes from the loop and the content from the model, so the two agree only
    // while the cases are listed in the order advance() walks them.
    for (const OnboardingStep step : allCases<OnboardingStep>()) {
        const QString name = QStringLiteral("onboarding-%1-%2").arg(int(step)).arg(rawValue(step));
        saveStep(writer, name, first, reminderTitle);
        if (step == OnboardingStep::shortcut) {
            // Changes the model while it is still on this step; the second picture has to be saved
            // before advance() leaves it.
            first.tryShortcut();
            saveStep(writer, name + QStringLiteral("-tried"), first, reminderTitle);
        }
        if (step == OnboardingStep::sharing) {
            // One yes and one no, so that a single picture shows both kinds of answer.
            first.setSharesCrashReports(true);
            first.setSharesUsageStatistics(false);
            saveStep(writer, name + QStringLiteral("-answered"), first, reminderTitle);
        }
        first.advance();
    }

    OnboardingModel ready(*fixtures.settings, catalog(ModelInstallState::ready()));
    ready.setSharesCrashReports(true);
    ready.setSharesUsageStatistics(false);
    // One advance per numbered step brings this fresh model to the download step; the file name
    // below is fixed, so a change in the number of steps would not show in it.
    for (size_t i = 0; i < numberedOnboardingSteps().size(); ++i)
        ready.advance();
    saveStep(writer, QStringLiteral("onboarding-%1-download-ready").arg(int(OnboardingStep::download)), ready,
             reminderTitle);

    writer.save(QStringLiteral("onboarding-tip"), false, std::nullopt,
                [](const ThemeEnvironment& environment) {
                    auto glass = std::make_unique<GlassCard>(tipGlass);
                    // Set before the content goes in, so the tip joins a glass that already has
                    // the onboarding palette.
                    setThemeEnvironment(glass.get(), onboardingEnvironment(environment));
                    glass->setContent(new OnboardingTipView(
                        OnboardingShortcuts::defaults().correct(), [] {}, CorvaneOnboardingPalette::look()));
                    // Set again because the tip was not yet there the first time.
                    setThemeEnvironment(glass.get(), onboardingEnvironment(environment));
                    return glass;
                });
}

} // namespace corvane
