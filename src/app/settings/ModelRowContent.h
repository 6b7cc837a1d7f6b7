#pragma once

#include "kit/models/LLMModel.h"
#include "kit/models/ModelInstallState.h"

#include <QString>
#include <optional>

namespace corvane {

// The texts of the model row of the privacy pane and of the notes under its group, for one install
// state. Display-free; the pane draws them and runs `action` on the button.
struct ModelRowContent {
    enum class Action { download, cancel, remove };

    QString hint;
    QString buttonTitle;
    bool isDestructive = false; // the button is drawn in the danger colour
    Action action = Action::download;
    std::optional<QString> stateNote; // warning note under the group; none once ready

    static ModelRowContent make(const ModelInstallState& state, const LLMModel& model);

    // The removal alert: the question, then what removing costs.
    static QString removalQuestion();
    static QString removalDetail(const QString& sizeLabel);
};

} // namespace corvane
