#include "kit/models/LLMModel.h"

namespace corvane {

namespace {

std::optional<QUrl> hubURL(const QString& path) {
    QUrl url(QString::fromLatin1(LLMModelCatalog::hubBaseAddress) + path, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

std::optional<QUrl> LLMModel::remoteURL(const QString& fileName, const QString& atRevision) const {
    return hubURL(huggingFaceRepo + QStringLiteral("/resolve/") + atRevision + QLatin1Char('/') + fileName);
}

std::optional<QUrl> LLMModel::apiURL(const QString& path) const {
    return hubURL(QStringLiteral("api/models/") + huggingFaceRepo + QLatin1Char('/') + path);
}

QString LLMModel::downloadSizeLabel() const {
    return gigabytesLabel(static_cast<double>(downloadSizeBytes));
}

QString gigabytesLabel(double bytes) {
    // QString::asprintf ignores the locale, so the point is always the one replaced.
    return QString::asprintf("%.1f Go", bytes / 1'000'000'000.0).replace(QLatin1Char('.'), QLatin1Char(','));
}

const LLMModel& LLMModelCatalog::main() {
    static const LLMModel model = [] {
        LLMModel m;
        m.id = QStringLiteral("gemma-4-e4b");
        m.displayName = QStringLiteral("Gemma 4 E4B");
        m.huggingFaceRepo = QStringLiteral("mlx-community/gemma-4-e4b-it-4bit");
        // No revision or digests pinned here: the install resolves the hub's main branch to a commit and
        // verifies every file against the digests the hub lists for that commit.
        m.revision = QString();
        m.files = {QStringLiteral("chat_template.jinja"),
                   QStringLiteral("config.json"),
                   QStringLiteral("generation_config.json"),
                   QStringLiteral("model.safetensors"),
                   QStringLiteral("model.safetensors.index.json"),
                   QStringLiteral("processor_config.json"),
                   QStringLiteral("tokenizer.json"),
                   QStringLiteral("tokenizer_config.json")};
        for (const QString& file : m.files)
            m.digests.insert(file, QString());
        m.downloadSizeBytes = 4'200'000'000;
        m.ramRequirementGB = 8.0;
        m.summary =
            QStringLiteral("Corrige, traduit, reformule et explique, entièrement sur ton ordinateur.");
        return m;
    }();
    return model;
}

} // namespace corvane
