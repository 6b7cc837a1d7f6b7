// The cost of asking whether the model is installed, which the active engine does before every request:
// the catalog's eight files in place, model.safetensors with a header the size of the real checkpoint's
// (about 2,400 tensors), tokenizer.json of 30 MB.
#include "inference/FileFetching.h"
#include "inference/LocalModelProvisioner.h"
#include "lm/testing/FixtureWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace corvane;

// Fills the fetcher argument of the provisioner's constructor. Its task finishes at once, without
// writing to the file or calling the callback.
class NoFetcher final : public FileFetching {
public:
    QCoro::Task<void> fetch(QUrl, DownloadFile&, BytesCallback, std::stop_token) override { co_return; }
};

// A temporary folder laid out as an installed model. Member order matters: `paths` is built from
// `root`, so `root` comes first; it is also destroyed last, which deletes the folder and its
// files.
struct InstalledFixture {
    QTemporaryDir root;
    CorvanePaths paths{root.path()};
    LLMModel model = LLMModelCatalog::main();

    InstalledFixture() {
        const QDir folder(paths.directory(model));
        QDir().mkpath(folder.path());
        // Small placeholders: an empty object for JSON names, one byte for the others. This must
        // run before the larger files are written below, or it would cut back those that the
        // catalog lists.
        for (const QString& name : model.files) {
            QFile file(folder.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write(name.endsWith(QLatin1String(".json")) ? "{}" : "x");
        }
        // 42 layers of 20 modules with 3 parts give 2,520 tensors of 4 bytes each. With only
        // 10,080 bytes of data, the file is nearly all header.
        std::vector<lm::testing::RawTensor> tensors;
        for (int layer = 0; layer < 42; ++layer) {
            for (const char* module : {"self_attn.q_proj",
                                       "self_attn.k_proj",
                                       "self_attn.v_proj",
                                       "self_attn.o_proj",
                                       "mlp.gate_proj",
                                       "mlp.up_proj",
                                       "mlp.down_proj",
                                       "per_layer_input_gate",
                                       "per_layer_projection",
                                       "self_attn.q_norm",
                                       "self_attn.k_norm",
                                       "input_layernorm",
                                       "post_attention_layernorm",
                                       "pre_feedforward_layernorm",
                                       "post_feedforward_layernorm",
                                       "post_per_layer_input_norm",
                                       "layer_scalar",
                                       "altup",
                                       "laurel",
                                       "extra"}) {
                for (const char* part : {"weight", "scales", "biases"}) {
                    tensors.push_back(
                        {"language_model.model.layers." + std::to_string(layer) + "." + module + "." + part,
                         "U8",
                         {4},
                         {1, 2, 3, 4},
                         {}});
                }
            }
        }
        lm::testing::writeSafetensors(QFile::encodeName(folder.filePath("model.safetensors")).toStdString(),
                                      tensors);
        QFile tokenizer(folder.filePath("tokenizer.json"));
        tokenizer.open(QIODevice::WriteOnly);
        // A single string value, 30,000,013 bytes with the JSON around it. The local QFile closes
        // when the constructor ends, so the text is flushed before a benchmark asks for the state.
        tokenizer.write("{\"vocab\": \"" + QByteArray(30'000'000, 'a') + "\"}");
    }
};

void BM_InstallState_Ready(benchmark::State& state) {
    // The library may call this function several times while it settles the iteration count; the
    // fixture is rebuilt each time, outside the timed loop.
    InstalledFixture fixture;
    LocalModelProvisioner provisioner(fixture.paths, std::make_shared<NoFetcher>());
    // Besides checking the fixture, this asks the first question, so the loop times only repeated
    // ones to the same provisioner.
    if (!provisioner.state(fixture.model).isReady()) {
        state.SkipWithError("fixture not ready");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(provisioner.state(fixture.model));
    }
    // The size of the whole file, so it includes the few bytes of data behind the header.
    state.counters["header_bytes"] =
        double(QFileInfo(QDir(fixture.paths.directory(fixture.model)).filePath("model.safetensors")).size());
}

// The first question of a process, which parses the weights header.
void BM_InstallState_FirstCheck(benchmark::State& state) {
    InstalledFixture fixture;
    for (auto _ : state) {
        // A new provisioner for each iteration, so nothing held in the object carries over from
        // the previous question. Its construction and destruction are timed too.
        LocalModelProvisioner provisioner(fixture.paths, std::make_shared<NoFetcher>());
        benchmark::DoNotOptimize(provisioner.state(fixture.model));
    }
}

BENCHMARK(BM_InstallState_Ready)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InstallState_FirstCheck)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
