// Decode and prefill speed of the runtime on a random-weight model with E4B's real shapes, next to the
// machine's streaming memory bandwidth measured in the same run, turn about with the decoding.
//
// The model (about 4.2 GB) is generated once into $CORVANE_BENCH_MODEL, by default
// ~/.cache/corvane/bench/e4b-random-4bit, and reused by later runs.
#include "lm/Gemma4Model.h"
#include "lm/Kernels.h"
#include "lm/PromptLookup.h"
#include "lm/RowGroups.h"
#include "lm/Tokenizer.h"
#include "lm/ThreadPool.h"
#include "lm/testing/FixtureWriter.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

using namespace corvane::lm;

std::filesystem::path modelFolder() {
    if (const char* dir = std::getenv("CORVANE_BENCH_MODEL"); dir && *dir)
        return dir;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/tmp") / ".cache" / "corvane" / "bench" / "e4b-random-4bit";
}

const std::filesystem::path& ensureModel() {
    static const std::filesystem::path folder = [] {
        const auto dir = modelFolder();
        const auto start = std::chrono::steady_clock::now();
        try {
            if (testing::ensureModelFolder(dir, testing::FixtureSpec::e4b()))
                std::cerr << "Wrote the E4B-shaped random model to " << dir << " in "
                          << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                          << " s (once)\n";
        } catch (const std::exception& e) {
            std::cerr << "CORVANE_BENCH_MODEL: " << e.what() << "\n";
            std::exit(2);
        }
        return dir;
    }();
    return folder;
}

// Minor page faults of the process so far: on some virtual machines each costs tens of microseconds.
double minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt);
}

// Zeroed memory on 2 MB pages where the system grants them, as the model's weights are mapped: a stream
// through small pages runs slower, and would make a bound or a kernel rate that the model does not see.
template <typename T> class LargePages {
public:
    explicit LargePages(size_t count) : count_(count), bytes_(std::max<size_t>(count * sizeof(T), 1)) {
        void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        madvise(p, bytes_, MADV_HUGEPAGE);
        data_ = static_cast<T*>(p);
    }
    ~LargePages() { munmap(data_, bytes_); }
    LargePages(const LargePages&) = delete;
    LargePages& operator=(const LargePages&) = delete;

    T* data() { return data_; }
    const T* data() const { return data_; }
    size_t size() const { return count_; }
    T* begin() { return data_; }
    T* end() { return data_ + count_; }

private:
    size_t count_, bytes_;
    T* data_ = nullptr;
};

double residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb * 1024.0;
        }
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

// Streaming read bandwidth: `threads` threads each sum their share of a buffer far larger than the caches.
// Decode runs take turns with these passes, so both see the same machine load (it is shared and busy), and
// their ratio comes out of one run.
class Bandwidth {
public:
    static Bandwidth& instance() {
        static Bandwidth b;
        return b;
    }
    size_t bufferBytes() const { return buffer_.size() * sizeof(uint64_t); }

    // One pass; returns its seconds. The pool is the caller's, sized like the model's.
    double pass(ThreadPool& pool) {
        // In slices claimed by whichever thread is free, as the model's passes are, so that a thread the
        // system holds back for a while costs both the same.
        constexpr int kSlices = 64;
        sums_.assign(size_t(kSlices) * 8, 0);
        const auto start = std::chrono::steady_clock::now();
        pool.parallelFor(kSlices, [&](int i) {
            const size_t n = buffer_.size() / kSlices;
            const uint64_t* p = buffer_.data() + size_t(i) * n;
            sums_[size_t(i) * 8] = sumSlice(p, n);
        });
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(sums_.data());
        return s;
    }

private:
    Bandwidth() : buffer_((size_t(1) << 30) / sizeof(uint64_t)) {
        std::iota(buffer_.begin(), buffer_.end(), 1);
    }

    // A slice read as four streams side by side with 32-byte loads, as the decode kernel reads its rows:
    // here that reads about a tenth faster than one stream of plain loads, and a bound that a kernel can
    // beat is no bound.
#if defined(__x86_64__)
    __attribute__((target("avx2"))) static uint64_t sumStreams(const uint64_t* p, size_t n) {
        constexpr int kStreams = 4;
        const size_t part = n / kStreams;
        __m256i acc[kStreams];
        for (auto& a : acc)
            a = _mm256_setzero_si256();
        for (size_t k = 0; k + 8 <= part; k += 8)
            for (int s = 0; s < kStreams; ++s) {
                const auto* q = reinterpret_cast<const __m256i*>(p + size_t(s) * part + k);
                acc[s] = _mm256_add_epi64(acc[s],
                                          _mm256_add_epi64(_mm256_loadu_si256(q), _mm256_loadu_si256(q + 1)));
            }
        const __m256i t =
            _mm256_add_epi64(_mm256_add_epi64(acc[0], acc[1]), _mm256_add_epi64(acc[2], acc[3]));
        return uint64_t(_mm256_extract_epi64(t, 0) + _mm256_extract_epi64(t, 1) + _mm256_extract_epi64(t, 2) +
                        _mm256_extract_epi64(t, 3));
    }
#endif
    static uint64_t sumPlain(const uint64_t* p, size_t n) {
        uint64_t a = 0, b = 0, c = 0, d = 0;
        for (size_t k = 0; k + 4 <= n; k += 4) {
            a += p[k];
            b += p[k + 1];
            c += p[k + 2];
            d += p[k + 3];
        }
        return a + b + c + d;
    }
    static uint64_t sumSlice(const uint64_t* p, size_t n) {
#if defined(__x86_64__)
        static const bool vectors = __builtin_cpu_supports("avx2");
        if (vectors)
            return sumStreams(p, n);
#endif
        return sumPlain(p, n);
    }

    LargePages<uint64_t> buffer_;
    std::vector<uint64_t> sums_;
};

struct Loaded {
    int threads = 0;
    // Opening the model (its file already in the page cache), then its first prompt of 64 tokens: with
    // both, the wait for a first token after a start.
    double loadSeconds = 0, firstPromptSeconds = 0;
    std::unique_ptr<Gemma4Model> model;
    KvCaches prompt; // the caches after a short prompt
};

// One model at a time, so the resident size is that of one mapping of the file.
Loaded& loadedModel(int threads) {
    static Loaded current;
    if (current.model && current.threads == threads)
        return current;
    Bandwidth::instance(); // allocated first, so that it never lands in the model's pages
    current = Loaded{};
    current.threads = threads;
    const auto& folder = ensureModel();
    const auto start = std::chrono::steady_clock::now();
    current.model = Gemma4Model::load(folder, {.threads = threads});
    current.loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    current.prompt = current.model->newCaches();
    std::vector<int32_t> ids;
    for (int i = 0; i < 64; ++i)
        ids.push_back(int32_t(1000 + 37 * i));
    const auto prompt = std::chrono::steady_clock::now();
    current.model->forward(ids, current.prompt);
    current.firstPromptSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - prompt).count();
    return current;
}

void setMemoryCounters(benchmark::State& state, Loaded& l) {
    state.counters["file_GB"] = double(l.model->fileBytes()) / 1e9;
    state.counters["load_s"] = l.loadSeconds;
    state.counters["first_prompt_s"] = l.firstPromptSeconds;
    // Resident memory with the model loaded and used (the bandwidth buffer left out), against the budget
    // of file size + 10% + caches.
    const double rss = residentBytes() - double(Bandwidth::instance().bufferBytes());
    const double kv = double(l.prompt.byteSize());
    state.counters["rss_GB"] = rss / 1e9;
    state.counters["rss_budget_GB"] = (1.1 * double(l.model->fileBytes()) + kv) / 1e9;
}

// Each iteration is a bandwidth pass, 16 decoded tokens, and another pass. The ratio to the bound is
// (decoded tokens / decode seconds) / (bytes read / read seconds / weight bytes per token), both summed
// over the same stretch of time. The machine is shared, and other work takes bandwidth and cores in bursts
// that the mean carries: the best ratio compares the fastest stretch of 16 tokens with the fastest pass.
void BM_Decode(benchmark::State& state) {
    const int threads = int(state.range(0));
    Loaded& l = loadedModel(threads);
    Bandwidth& bw = Bandwidth::instance();
    // On the model's own threads: a pool of other threads can sit on other cores, and which two cores two
    // threads run on moves the machine's rate between about 35 and 60 GB/s here.
    ThreadPool& pool = l.model->pool();
    bw.pass(pool); // page in the buffer and wake the pool
    {
        // The first token after a load maps in the output head, which the prompt's pass never reads: a cost
        // of the first request, not of decoding (first_prompt_s and the faults counters show the cold side).
        KvCaches warm = l.prompt.copy();
        const int32_t id = 2000;
        benchmark::DoNotOptimize(l.model->forwardLogits(std::span<const int32_t>(&id, 1), warm).data());
    }
    int64_t tokens = 0;
    double seconds = 0, readBytes = 0, readSeconds = 0, bestTps = 0, bestBandwidth = 0, faults = 0,
           leastFaults = 1e300;
    // The pool that ran last spins for a few milliseconds before it sleeps: let it settle, so that the
    // decode and the bandwidth pass never share the cores with the other's idle workers.
    auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    auto measureRead = [&] {
        settle();
        const double s = bw.pass(pool);
        readSeconds += s;
        readBytes += double(bw.bufferBytes());
        bestBandwidth = std::max(bestBandwidth, double(bw.bufferBytes()) / s);
    };
    for (auto _ : state) {
        state.PauseTiming();
        KvCaches caches = l.prompt.copy();
        // Room for the stretch, as a request's caches have between their rare growths: a copy has none,
        // and growing it would move every layer's rows at the stretch's first token.
        for (int i = 0; i < caches.layerCount(); ++i)
            caches.layer(i).reserve(caches.position() + 16);
        measureRead();
        settle();
        state.ResumeTiming();
        const double faultsBefore = minorFaults();
        const auto start = std::chrono::steady_clock::now();
        int32_t id = 2000;
        for (int i = 0; i < 16; ++i) {
            auto logits = l.model->forwardLogits(std::span<const int32_t>(&id, 1), caches);
            id = int32_t(std::max_element(logits.begin(), logits.end()) - logits.begin());
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double stretchFaults = minorFaults() - faultsBefore;
        faults += stretchFaults;
        leastFaults = std::min(leastFaults, stretchFaults);
        seconds += s;
        tokens += 16;
        bestTps = std::max(bestTps, 16 / s);
        state.PauseTiming();
        measureRead();
        state.ResumeTiming();
    }
    const double tps = double(tokens) / seconds;
    const double bandwidth = readBytes / readSeconds;
    const double bytesPerToken = double(l.model->weightBytesPerToken());
    state.counters["tok/s"] = tps;
    state.counters["bandwidth_GB/s"] = bandwidth / 1e9;
    state.counters["weights_GB/token"] = bytesPerToken / 1e9;
    state.counters["bound_tok/s"] = bandwidth / bytesPerToken;
    state.counters["ratio_to_bound"] = tps * bytesPerToken / bandwidth;
    state.counters["best_tok/s"] = bestTps;
    state.counters["best_bandwidth_GB/s"] = bestBandwidth / 1e9;
    state.counters["best_ratio"] = bestTps * bytesPerToken / bestBandwidth;
    state.counters["kv_MB"] = double(l.prompt.byteSize()) / 1e6;
    // Page faults in the timed stretches, whose caches have their room beforehand.
    state.counters["faults/token"] = faults / double(tokens);
    state.counters["least_faults/token"] = leastFaults / 16;
    setMemoryCounters(state, l);
}

void BM_Prefill512(benchmark::State& state) {
    const int threads = int(state.range(0));
    Loaded& l = loadedModel(threads);
    std::vector<int32_t> ids;
    for (int i = 0; i < 512; ++i)
        ids.push_back(int32_t((7919 * i) % 262000 + 3));
    int64_t tokens = 0;
    double seconds = 0;
    for (auto _ : state) {
        KvCaches caches = l.model->newCaches();
        const auto start = std::chrono::steady_clock::now();
        auto logits = l.model->forwardLogits(ids, caches);
        benchmark::DoNotOptimize(logits.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        tokens += 512;
    }
    state.counters["tok/s"] = double(tokens) / seconds;
    setMemoryCounters(state, l);
}

// A pass over n tokens that scores every one of them (the verification of n - 1 drafts) against a one-token
// step, at a depth of 510 tokens, taking turns within each iteration so that both see the same load.
// Counters: the median milliseconds of each and their ratio to the one-token step.
void BM_ForwardBatch(benchmark::State& state) {
    const int threads = int(state.range(0));
    Loaded& l = loadedModel(threads);
    static std::map<int, KvCaches> deep; // per thread count: filling 510 positions takes seconds
    if (!deep.count(threads)) {
        KvCaches c = l.model->newCaches();
        std::vector<int32_t> ids;
        for (int i = 0; i < 510; ++i)
            ids.push_back(int32_t((7919 * i) % 262000 + 3));
        l.model->forward(ids, c);
        deep[threads] = std::move(c);
    }
    const int sizes[] = {1, 2, 4, 9, 16};
    std::map<int, std::vector<double>> ms;
    std::map<int, std::vector<float>> last; // handed back, as the engine hands back its last verification's
    for (auto _ : state) {
        for (int n : sizes) {
            state.PauseTiming();
            KvCaches c = deep[threads].copy();
            for (int i = 0; i < c.layerCount(); ++i)
                c.layer(i).reserve(c.position() + 16);
            std::vector<int32_t> ids;
            for (int i = 0; i < n; ++i)
                ids.push_back(int32_t(2000 + 131 * i));
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            last[n] = n == 1 ? l.model->forwardLogits(ids, c)
                             : l.model->forwardEvery(ids, c, std::move(last[n]));
            benchmark::DoNotOptimize(last[n].data());
            ms[n].push_back(1e3 * std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double one = median(ms[1]);
    for (int n : sizes) {
        state.counters["n" + std::to_string(n) + "_ms"] = median(ms[n]);
        if (n > 1)
            state.counters["n" + std::to_string(n) + "_ratio"] = median(ms[n]) / one;
    }
}

// Learner texts and their corrections, as a correction reply carries them.
struct Correction {
    const char* text;
    const char* corrected;
};
const Correction kCorrections[] = {
    {"Yesterday I goed to the market and buyed some apples.",
     "Yesterday I went to the market and bought some apples."},
    {"She don't like when peoples talks loud in the library, because she need silence for study.",
     "She doesn't like it when people talk loudly in the library, because she needs silence to study."},
    {"I am living in London since three years and I have never saw so much rain like this winter. My "
     "colleagues says it is normal, but for me it is very depressing and I miss the sun of my country.",
     "I have been living in London for three years and I have never seen as much rain as this winter. My "
     "colleagues say it is normal, but for me it is very depressing and I miss the sun of my country."},
    {"Dear Mr Smith, I write you for inform that I will not can come to the meeting of tomorrow, because "
     "my daughter is sick. I am agree to move it to the next week if it is possible for you. Best regards.",
     "Dear Mr Smith, I am writing to inform you that I will not be able to come to tomorrow's meeting, "
     "because my daughter is sick. I agree to move it to next week if that is possible for you. Best regards."},
    {"Hier, je suis allé au cinéma avec mes amis et nous avons regardé un film très intéressante.",
     "Hier, je suis allé au cinéma avec mes amis et nous avons regardé un film très intéressant."},
    {"Je voudrais que tu viens chez moi samedi, parce que je fais une fête pour mon anniversaire. Il y aura "
     "beaucoup de gens que tu connais déjà, et ma mère va préparer des gâteaux délicieux.",
     "Je voudrais que tu viennes chez moi samedi, parce que je fais une fête pour mon anniversaire. Il y "
     "aura beaucoup de gens que tu connais déjà, et ma mère va préparer des gâteaux délicieux."},
    {"Quand j'étais petit, je allais chaque été chez mes grands-parents à la campagne. Nous se promenions "
     "dans les champs et mon grand-père me racontait des histoires sur la guerre que je ne comprenais pas "
     "toujours, mais j'aimais beaucoup les écouter.",
     "Quand j'étais petit, j'allais chaque été chez mes grands-parents à la campagne. Nous nous promenions "
     "dans les champs et mon grand-père me racontait des histoires sur la guerre que je ne comprenais pas "
     "toujours, mais j'aimais beaucoup les écouter."},
    {"Ayer yo fui a la playa con mi familia y nosotros comimos muchos mariscos muy rico.",
     "Ayer fui a la playa con mi familia y comimos muchos mariscos muy ricos."},
    {"Me gusta mucho las películas de terror, pero mi novia prefiere las comedias. Por eso, cuando vamos al "
     "cine, siempre tenemos que discutir antes de comprar los entradas.",
     "Me gustan mucho las películas de terror, pero mi novia prefiere las comedias. Por eso, cuando vamos al "
     "cine, siempre tenemos que discutir antes de comprar las entradas."},
    {"El año pasado, yo he trabajado en un restaurante en Madrid durante el verano. Fue una experiencia muy "
     "buena porque aprendí mucho español y conocí a personas de muchos países diferentes. Si tendría la "
     "oportunidad, volvería a hacerlo sin dudar, aunque el trabajo era muy cansado y los horarios eran "
     "difíciles.",
     "El año pasado trabajé en un restaurante en Madrid durante el verano. Fue una experiencia muy buena "
     "porque aprendí mucho español y conocí a personas de muchos países diferentes. Si tuviera la "
     "oportunidad, volvería a hacerlo sin dudar, aunque el trabajo era muy cansado y los horarios eran "
     "difíciles."},
};

// Translations of some of the texts above, as a translation reply carries them: the reply copies little
// of its prompt but names, numbers and the JSON around it.
struct Translation {
    const char* from;
    const char* to;
    const char* text;
    const char* translated;
};
const Translation kTranslations[] = {
    {"English", "French", kCorrections[0].corrected,
     "Hier, je suis allé au marché et j'ai acheté des pommes."},
    {"English", "Spanish", kCorrections[2].corrected,
     "Vivo en Londres desde hace tres años y nunca había visto tanta lluvia como este invierno. Mis colegas "
     "dicen que es normal, pero para mí es muy deprimente y echo de menos el sol de mi país."},
    {"English", "French", kCorrections[3].corrected,
     "Cher Monsieur Smith, je vous écris pour vous informer que je ne pourrai pas venir à la réunion de "
     "demain, car ma fille est malade. Je suis d'accord pour la reporter à la semaine prochaine si cela vous "
     "convient. Cordialement."},
    {"French", "English", kCorrections[5].corrected,
     "I would like you to come to my place on Saturday, because I am having a party for my birthday. There "
     "will be lots of people you already know, and my mother is going to make delicious cakes."},
    {"Spanish", "English", kCorrections[8].corrected,
     "I really like horror films, but my girlfriend prefers comedies. That is why, when we go to the "
     "cinema, we always have to argue before buying the tickets."},
};

// Explanations of the changes of some corrections, as the second pass after a correction asks for them
// (for a learner whose native language is French): the reply copies the changes' words and the category
// names from its prompt, and writes its explanations afresh.
struct Explanation {
    int correction; // in kCorrections
    const char* changes;
    const char* reply;
};
const Explanation kExplanations[] = {
    {0, "1. \"goed\" → \"went\"\n2. \"buyed\" → \"bought\"",
     "{\"mistakes\": [{\"change\": 1, \"wrong\": \"goed\", \"right\": \"went\", \"category\": "
     "\"conjugation\", "
     "\"title\": \"Passé irrégulier de go\", \"why\": \"Le verbe go est irrégulier : son prétérit est went, "
     "pas goed.\", \"examples\": [\"I went home.\"], \"distractors\": [\"goes\", \"gone\"]}, {\"change\": 2, "
     "\"wrong\": \"buyed\", \"right\": \"bought\", \"category\": \"conjugation\", \"title\": \"Passé "
     "irrégulier "
     "de buy\", \"why\": \"Buy est irrégulier : au prétérit on dit bought.\", \"examples\": [\"She bought "
     "bread.\"], \"distractors\": [\"buys\", \"boughted\"]}]}"},
    {1,
     "1. \"don't\" → \"doesn't\"\n2. \"when\" → \"it when\"\n3. \"peoples talks\" → \"people talk\"\n4. "
     "\"loud\" → \"loudly\"\n5. \"need\" → \"needs\"\n6. \"for study\" → \"to study\"",
     "{\"mistakes\": [{\"change\": 1, \"wrong\": \"don't\", \"right\": \"doesn't\", \"category\": "
     "\"agreement\", "
     "\"title\": \"Does à la troisième personne\", \"why\": \"Avec she, he ou it, la négation se forme avec "
     "doesn't.\", \"examples\": [\"He doesn't know.\"], \"distractors\": [\"don't\", \"not\"]}, {\"change\": "
     "3, "
     "\"wrong\": \"peoples talks\", \"right\": \"people talk\", \"category\": \"agreement\", \"title\": "
     "\"People "
     "est déjà pluriel\", \"why\": \"People est le pluriel de person ; le verbe s'accorde donc au "
     "pluriel.\", "
     "\"examples\": [\"People like music.\"], \"distractors\": [\"peoples talk\", \"people talks\"]}, "
     "{\"change\": 4, \"wrong\": \"loud\", \"right\": \"loudly\", \"category\": \"word\", \"title\": "
     "\"Adverbe en "
     "-ly\", \"why\": \"Pour dire comment on parle, on emploie l'adverbe loudly.\", \"examples\": [\"Speak "
     "slowly.\"], \"distractors\": [\"loudy\", \"louder\"]}]}"},
    {4, "1. \"intéressante\" → \"intéressant\"",
     "{\"mistakes\": [{\"change\": 1, \"wrong\": \"intéressante\", \"right\": \"intéressant\", \"category\": "
     "\"agreement\", \"title\": \"Accord de l'adjectif\", \"why\": \"Film est masculin : l'adjectif prend la "
     "forme masculine intéressant.\", \"examples\": [\"un livre intéressant\"], \"distractors\": "
     "[\"intéressants\", \"intéressantes\"]}]}"},
    {7, "1. \"yo fui\" → \"fui\"\n2. \"nosotros comimos\" → \"comimos\"\n3. \"rico\" → \"ricos\"",
     "{\"mistakes\": [{\"change\": 1, \"wrong\": \"yo fui\", \"right\": \"fui\", \"category\": \"style\", "
     "\"title\": \"Pronom sujet omis\", \"why\": \"En espagnol, la terminaison du verbe indique déjà la "
     "personne ; yo est inutile.\", \"examples\": [\"Fui al cine.\"], \"distractors\": [\"yo fue\", "
     "\"fue\"]}, "
     "{\"change\": 3, \"wrong\": \"rico\", \"right\": \"ricos\", \"category\": \"agreement\", \"title\": "
     "\"Accord en nombre\", \"why\": \"L'adjectif s'accorde avec mariscos, au masculin pluriel.\", "
     "\"examples\": [\"platos ricos\"], \"distractors\": [\"rica\", \"ricas\"]}]}"},
};

// A prompt and the reference reply a model that answers it would give.
struct Reply {
    std::string system, user, reply;
};

std::vector<Reply> correctionReplies() {
    const std::string system =
        "You are Corvane, a meticulous proofreader.\nFix every spelling, grammar, conjugation, agreement and "
        "punctuation mistake, and every wrong word. Make the smallest edits that make the text correct: keep "
        "the author's words, meaning, tone, register, formatting and line breaks. Never rephrase or improve "
        "what is already correct. Do not translate. If the text is already correct, return it exactly as it "
        "is.\nThe text to work on is between <text> and </text>.\n\nAnswer with JSON only:\n"
        "{\"corrected\": \"<the full corrected text>\"}";
    std::vector<Reply> replies;
    for (const auto& c : kCorrections)
        replies.push_back({system, std::string("<text>\n") + c.text + "\n</text>",
                           std::string("{\"corrected\": \"") + c.corrected + "\"}"});
    return replies;
}

std::vector<Reply> translationReplies() {
    std::vector<Reply> replies;
    for (const auto& t : kTranslations)
        replies.push_back(
            {std::string("You are Corvane, a translator.\nTranslate the text from ") + t.from + " into " +
                 t.to +
                 ". Keep the tone of the text.\nPreserve the meaning, names, numbers, formatting "
                 "and line breaks. Translate; do not answer the text.\nThe text to work on is "
                 "between <text> and </text>.\n\nAnswer with JSON only:\n{\"translation\": "
                 "\"<the full translation>\"}",
             std::string("<text>\n") + t.text + "\n</text>",
             std::string("{\"translation\": \"") + t.translated + "\"}"});
    return replies;
}

std::vector<Reply> explanationReplies() {
    std::vector<Reply> replies;
    for (const auto& e : kExplanations) {
        const Correction& c = kCorrections[e.correction];
        replies.push_back(
            {"You are Corvane, a language coach. A learner wrote a text; it was corrected. Explain each "
             "numbered "
             "change so that the learner does not make the mistake again.\nThe texts to work on are between "
             "<text> and </text>.\n\nAnswer with JSON only:\n{\"mistakes\": [{\"change\": <number of the "
             "change>, \"wrong\": \"<the faulty words, copied from the original>\", \"right\": \"<their "
             "correct "
             "form, copied from the corrected text>\", \"category\": "
             "\"<grammar|conjugation|agreement|spelling|"
             "punctuation|word|style>\", \"title\": \"<the rule in a few words>\", \"why\": \"<the "
             "explanation>\", \"examples\": [\"<short example>\"], \"distractors\": [\"<a plausible but "
             "WRONG "
             "form>\", \"<another WRONG form>\"]}]}\n\nRules:\n- one entry per numbered change, in the same "
             "order.\n- \"title\", \"why\" and \"examples\" are written in French. Quote the words of the "
             "text "
             "unchanged.",
             std::string("Original:\n<text>\n") + c.text + "\n</text>\nCorrected:\n<text>\n" + c.corrected +
                 "\n</text>\nChanges:\n" + e.changes,
             e.reply});
    }
    return replies;
}

// Replies generated with the model's choices forced to the reference reply (a model that answers the
// reference), once a token a pass and once verifying drafts, taking turns reply by reply: real forward
// passes at E4B shape after the real prompt shape. Arguments: threads, and the drafts per pass. Counters:
// both rates, `speedup` (plain seconds over speculative ones), the share of reply tokens that came from
// accepted drafts, and the reply tokens a pass.
void replay(benchmark::State& state, const std::vector<Reply>& replies) {
    const int threads = int(state.range(0)), drafts = int(state.range(1));
    const char* home = std::getenv("HOME");
    const auto tokenizerFile = std::filesystem::path(home ? home : "/tmp") / ".cache" / "corvane" /
                               "test-data" / "gemma3-tokenizer.json";
    if (!std::filesystem::exists(tokenizerFile)) {
        state.SkipWithError("no real tokenizer: run scripts/fetch-test-data");
        return;
    }
    static const std::unique_ptr<Tokenizer> tokenizer = Tokenizer::load(tokenizerFile);
    Loaded& l = loadedModel(threads);
    Gemma4Model& model = *l.model;
    double plainSeconds = 0, specSeconds = 0;
    int64_t tokens = 0, fromDrafts = 0, passes = 0;
    for (auto _ : state) {
        for (const auto& c : replies) {
            state.PauseTiming();
            std::vector<int32_t> prompt{2};
            for (const std::string& part : {c.system + "\n\n" + c.user, std::string("\n")}) {
                const auto ids = tokenizer->encode(part, AddedTokenMatching::NonSpecial);
                prompt.insert(prompt.end(), ids.begin(), ids.end());
            }
            const auto reply = tokenizer->encode(c.reply, AddedTokenMatching::NonSpecial);
            KvCaches start = model.newCaches();
            model.forward(prompt, start); // the reply's first token comes from the prompt's pass
            const size_t n = reply.size();
            state.ResumeTiming();

            KvCaches plain = start.copy();
            auto t0 = std::chrono::steady_clock::now();
            for (size_t i = 0; i + 1 < n; ++i)
                benchmark::DoNotOptimize(model.forwardLogits(std::span(&reply[i], 1), plain).data());
            plainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

            KvCaches spec = start.copy();
            std::vector<int32_t> sequence = prompt;
            sequence.push_back(reply[0]);
            std::vector<float> every; // handed back from pass to pass, as the engine does
            t0 = std::chrono::steady_clock::now();
            for (size_t done = 1; done < n;) {
                const int room = int(std::min<size_t>(size_t(drafts), n - done - 1));
                std::vector<int32_t> d =
                    room > 0 ? PromptLookup::draft(sequence, room) : std::vector<int32_t>{};
                std::vector<int32_t> batch{reply[done - 1]};
                batch.insert(batch.end(), d.begin(), d.end());
                const int64_t at = spec.position();
                size_t kept = 0;
                if (d.empty()) {
                    benchmark::DoNotOptimize(model.forwardLogits(batch, spec).data());
                } else {
                    every = model.forwardEvery(batch, spec, std::move(every));
                    benchmark::DoNotOptimize(every.data());
                    while (kept < d.size() && d[kept] == reply[done + kept])
                        ++kept;
                    spec.rollBack(at + 1 + int64_t(kept));
                }
                const size_t gained = std::min(kept + 1, n - done);
                sequence.insert(sequence.end(), reply.begin() + std::ptrdiff_t(done),
                                reply.begin() + std::ptrdiff_t(done + gained));
                fromDrafts += int64_t(std::min(kept, gained));
                done += gained;
                ++passes;
            }
            specSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            tokens += int64_t(n) - 1;
        }
    }
    state.counters["plain_tok/s"] = double(tokens) / plainSeconds;
    state.counters["speculative_tok/s"] = double(tokens) / specSeconds;
    state.counters["speedup"] = plainSeconds / specSeconds;
    state.counters["from_drafts"] = double(fromDrafts) / double(tokens);
    state.counters["tokens/pass"] = double(tokens) / double(passes);
}

// Ten learner texts of 10-80 words in English, French and Spanish, with their corrections as the reply.
void BM_CorrectionReplay(benchmark::State& state) {
    replay(state, correctionReplies());
}
// Five of them translated, as a translation's reply.
void BM_TranslationReplay(benchmark::State& state) {
    replay(state, translationReplies());
}
// The explanations of four corrections, as the second pass's reply.
void BM_ExplanationReplay(benchmark::State& state) {
    replay(state, explanationReplies());
}

// A [rows, cols] 4-bit matrix of group 64 over the given codes and bf16 scales and biases.
WeightMatrix q4View(int rows, int cols, const void* codes, const uint16_t* scales, const uint16_t* biases) {
    WeightMatrix m;
    m.rows = rows;
    m.cols = cols;
    m.quantized = true;
    m.bits = 4;
    m.groupSize = 64;
    m.rowBytes = size_t(cols) / 2;
    m.codes = static_cast<const std::byte*>(codes);
    m.scales = reinterpret_cast<const std::byte*>(scales);
    m.biases = reinterpret_cast<const std::byte*>(biases);
    return m;
}

// One thread, a 4-bit matrix that stays in L2: the kernel's compute rate, free of memory limits. Second
// argument: 0 for the AVX2 table, 1 for the 512-bit one.
void BM_Gemv4InCache(benchmark::State& state) {
    const int rows = 128, cols = 2560, n = int(state.range(0));
    std::vector<float> w(size_t(rows) * cols), x(size_t(n) * cols), y(size_t(n) * rows);
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = float((i * 7919) % 1000) / 1000.0f - 0.5f;
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = float((i * 104729) % 1000) / 1000.0f - 0.5f;
    QuantizedData q = quantizeAffine(w.data(), rows, cols, 4, 64);
    WeightMatrix m = q4View(rows, cols, q.words.data(), q.scales.data(), q.biases.data());
    const KernelTable* k = state.range(1) ? avx512Kernels() : avx2Kernels();
    if (!k) {
        state.SkipWithError("this CPU lacks the instructions");
        return;
    }
    state.SetLabel(k->name);
    ThreadPool pool(1);
    RowGroups groups; // as the model reads its matrices
    groups.add(m, pool);
    for (auto _ : state) {
        matmul(*k, m, x.data(), n, y.data(), pool);
        benchmark::DoNotOptimize(y.data());
    }
    state.counters["Gweights/s"] = benchmark::Counter(
        double(rows) * cols * n * double(state.iterations()) / 1e9, benchmark::Counter::kIsRate);
}

// The decode kernel streaming 4-bit matrices of group 64 far larger than the caches together, turn about
// with the bandwidth pass on a pool of the same size: the kernel's share of the machine's streaming rate,
// without the rest of a decode step. Less sensitive to the machine's load than a full decode. Arguments:
// threads; 0 for the AVX2 table, 1 for the 512-bit one; 0 for gate-shaped matrices (10240 x 2560), 1 for
// down-shaped ones (2560 x 10240), whose rows are four times longer.
void BM_Gemv4Stream(benchmark::State& state) {
    constexpr int kMatrices = 12; // about 180 MB of weights
    const bool down = state.range(2) != 0;
    const int kRows = down ? 2560 : 10240, kCols = down ? 10240 : 2560;
    const int threads = int(state.range(0));
    const KernelTable* k = state.range(1) ? avx512Kernels() : avx2Kernels();
    if (!k) {
        state.SkipWithError("this CPU lacks the instructions");
        return;
    }
    state.SetLabel(k->name);
    const size_t codeBytes = size_t(kRows) * kCols / 2, params = size_t(kRows) * kCols / 64;
    // Random codes and small bf16 scales and biases: the values do not matter for the rate.
    LargePages<uint64_t> codes(kMatrices * codeBytes / 8);
    uint64_t seed = 0x9E3779B97F4A7C15u;
    for (auto& c : codes) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        c = seed;
    }
    LargePages<uint16_t> scales(kMatrices * params), biases(kMatrices * params);
    std::fill(scales.begin(), scales.end(), floatToBf16(0.01f));
    std::fill(biases.begin(), biases.end(), floatToBf16(-0.05f));
    ThreadPool pool(threads);
    RowGroups groups; // as the model reads its matrices
    std::vector<WeightMatrix> matrices;
    for (int j = 0; j < kMatrices; ++j) {
        matrices.push_back(q4View(kRows, kCols,
                                  reinterpret_cast<const std::byte*>(codes.data()) + j * codeBytes,
                                  scales.data() + j * params, biases.data() + j * params));
        groups.add(matrices.back(), pool);
    }
    std::vector<float> x(kCols), y(kRows);
    for (int i = 0; i < kCols; ++i)
        x[size_t(i)] = float((i * 104729) % 1000) / 1000.0f - 0.5f;
    Bandwidth& bw = Bandwidth::instance();
    bw.pass(pool); // page in the buffer and wake the pool
    double kernelSeconds = 0, kernelBytes = 0, readSeconds = 0, readBytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& m : matrices)
            matmul(*k, m, x.data(), 1, y.data(), pool);
        kernelSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (const auto& m : matrices)
            kernelBytes += double(m.byteSize());
        benchmark::DoNotOptimize(y.data());
        state.PauseTiming();
        readSeconds += bw.pass(pool);
        readBytes += double(bw.bufferBytes());
        state.ResumeTiming();
    }
    state.counters["kernel_GB/s"] = kernelBytes / kernelSeconds / 1e9;
    state.counters["stream_GB/s"] = readBytes / readSeconds / 1e9;
    state.counters["ratio"] = (kernelBytes / kernelSeconds) / (readBytes / readSeconds);
}

} // namespace

BENCHMARK(BM_Gemv4InCache)->ArgsProduct({{1, 2, 4, 9, 16, 64}, {0, 1}});
BENCHMARK(BM_Gemv4Stream)
    ->ArgsProduct({{1, 2, 8}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(BM_Decode)->Arg(8)->Arg(4)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_CorrectionReplay)
    ->ArgsProduct({{8, 4, 2}, {2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_TranslationReplay)
    ->ArgsProduct({{8, 4, 2}, {2, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_ExplanationReplay)
    ->ArgsProduct({{8, 4, 2}, {2, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_ForwardBatch)
    ->Arg(8)
    ->Arg(4)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(7);
BENCHMARK(BM_Prefill512)->Arg(8)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

BENCHMARK_MAIN();
