/*
 * Wires a model to an engine holder through two callbacks, one asking the provisioner whether the
 * model is ready and one building a CPU engine over the model's folder.
 */
#include "inference/LiveInference.h"

#include "inference/CorvaneLmRuntime.h"
#include "inference/CpuTextEngine.h"

#include <QFile>

namespace corvane::LiveInference {

std::shared_ptr<ActiveModelEngine> engine(const CorvanePaths& paths,
                                          std::shared_ptr<ModelProvisioning> provisioner,
                                          const LLMModel& model, std::shared_ptr<ModelRuntime> runtime) {
    // The runtime is chosen once, so every engine built by makeEngine shares it.
    if (!runtime) {
        runtime = std::make_shared<CorvaneLmRuntime>();
    }
    // The state is asked for at each call, not fixed here.
    auto isInstalled = [provisioner, model] { return provisioner->state(model).isReady(); };
    auto makeEngine = [folder = paths.directory(model), id = model.id,
                       runtime]() -> std::shared_ptr<TextGenerationEngine> {
        return std::make_shared<CpuTextEngine>(std::filesystem::path(QFile::encodeName(folder).toStdString()),
                                               id, runtime);
    };
    return std::make_shared<ActiveModelEngine>(model, std::move(isInstalled), std::move(makeEngine));
}

} // namespace corvane::LiveInference
