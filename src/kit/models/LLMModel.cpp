/*
 * Describes the model on offer and builds the addresses its files are fetched from. The catalogue
 * entry is filled once from a table of names, sizes and digests, and the total download size is
 * summed from the same rows. The address methods join the repository, revision and file name, then
 * validate the outcome in one shared helper.
 */
#include "kit/models/LLMModel.h"

namespace corvane {

namespace {

// The base address ends with a slash, so the path must not begin with one.
std::optional<QUrl> hubURL(const QString& path) {
    // Strict parsing refuses malformed input instead of repairing it; the default mode would
    // quietly encode a stray space.
    QUrl url(QString::fromLatin1(LLMModelCatalog::hubBaseAddress) + path, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

// The revision comes from the argument, not from the member, so files can be fetched at another
// commit without altering the model.
std::optional<QUrl> LLMModel::remoteURL(const QString& fileName, const QString& atRevision) const {
    return hubURL(huggingFaceRepo + QStringLiteral("/resolve/") + atRevision + QLatin1Char('/') + fileName);
}

std::optional<QUrl> LLMModel::apiURL(const QString& path) const {
    return hubURL(QStringLiteral("api/models/") + huggingFaceRepo + QLatin1Char('/') + path);
}

QString LLMModel::downloadSizeLabel() const {
    return gigabytesLabel(static_cast<double>(downloadSizeBytes));
}

// Divides by 10^9, not 2^30: 5'179'239'349 bytes give 5.18, shown as "5,2 Go".
QString gigabytesLabel(double bytes) {
    // QString::asprintf ignores the locale, so the point is always the one replaced.
    return QString::asprintf("%.1f Go", bytes / 1'000'000'000.0).replace(QLatin1Char('.'), QLatin1Char(','));
}

const LLMModel& LLMModelCatalog::main() {
    // Built on the first call, once even when threads race for it; the reference stays valid until
    // the program exits.
    static const LLMModel model = [] {
        LLMModel m;
        m.id = QStringLiteral("gemma-4-e4b");
        m.displayName = QStringLiteral("Gemma 4 E4B");
        m.huggingFaceRepo = QStringLiteral("mlx-community/gemma-4-e4b-it-4bit");
        // Pinned to one commit: the runtime was built for these very files, and a re-quantised or
        // re-sharded upstream branch can never replace them. The install then asks the hub nothing.
        m.revision = QStringLiteral("475b9088d29754a3379866cf5aeb6b41acd313c2");
        // Sizes and digests describe the files of the revision above, so a new revision needs new
        // rows along with it. A size left behind would also distort the total.
        const struct {
            const char* name;
            qint64 size;
            const char* sha256;
        } pinned[] = {
            {"chat_template.jinja", 17'336,
             "2f1b4d75d067bae3fe44e676721c7f077d243bc007156cb9c2f8b5836613d082"},
            {"config.json", 6'628, "780ccb3a514a5f1ced161d383f948fc22eca9b84b752ca19494f625bd9bad7a6"},
            {"generation_config.json", 208,
             "d4226bbe3117d2d253ba4609720ba82c6c4ce4627a9a6ae05387c78983ac03de"},
            {"model.safetensors", 5'146'800'534,
             "932b8271fc3fe65adcc78b96c10c6268bbfb13e8f67d1358727c0d6ee97e1eff"},
            {"model.safetensors.index.json", 240'961,
             "f8accac59ee7efe87e0c298c854610b262c3cadd477407503147c71209ff0093"},
            {"processor_config.json", 1'316,
             "de3e580aebdc98272d4c4547daffe6525fcbae18a83a0e0bcf0d7444d4ee6f37"},
            {"tokenizer.json", 32'169'626,
             "cc8d3a0ce36466ccc1278bf987df5f71db1719b9ca6b4118264f45cb627bfe0f"},
            {"tokenizer_config.json", 2'740,
             "080d9e1aff284e2f6043889cd05367966f7c7b80e025fbc0b06745e218158656"},
        };
        // The file name is the key of both hashes, so each listed file has its digest and size.
        // The list keeps the table's order, which the hashes do not.
        for (const auto& file : pinned) {
            const QString name = QString::fromLatin1(file.name);
            m.files.append(name);
            m.digests.insert(name, QString::fromLatin1(file.sha256));
            m.fileSizes.insert(name, file.size);
            // The real total, so the bar moves until the last byte instead of waiting at 99 %.
            m.downloadSizeBytes += file.size;
        }
        m.ramRequirementGB = 8.0;
        m.summary =
            QStringLiteral("Corrige, traduit, reformule et explique, entièrement sur ton ordinateur.");
        return m;
    }();
    return model;
}

} // namespace corvane
