/*
 * Computes next-token logits for a whole token sequence in double precision, with plain loops in
 * place of optimised kernels. logits() drives everything: it expands tensors through matrix() and
 * vec(), builds scaled embeddings and per-layer inputs, runs the decoder layers in order, then
 * projects back onto the embedding table. Each layer overwrites the hidden states, while its keys
 * and values stay in tables that later sharing layers read, so layers must run in ascending order.
 * Weights are expanded again on each call, and nothing carries over between calls.
 */
#include "ReferenceModel.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace corvane::lm::testing {

namespace {

const std::string kPre = "language_model.model.";

// Here i counts elements, not bytes. A bf16 value is the upper half of a float32, so shifting it
// up by 16 bits widens it exactly, and memcpy allows unaligned tensor data.
double bf16(const std::byte* p, size_t i) {
    uint16_t h;
    std::memcpy(&h, p + 2 * i, 2);
    uint32_t u = uint32_t(h) << 16;
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// The inner loop runs over x, so each row of m must hold at least x.size() entries.
std::vector<double> matVec(const std::vector<std::vector<double>>& m, const std::vector<double>& x) {
    std::vector<double> y(m.size());
    for (size_t r = 0; r < m.size(); ++r) {
        double acc = 0;
        for (size_t c = 0; c < x.size(); ++c)
            acc += m[r][c] * x[c];
        y[r] = acc;
    }
    return y;
}

// Divides x by its root mean square, then multiplies by w when given; a null w means no learned
// scale. eps sits inside the root, so an all-zero vector gives zeros instead of dividing by zero.
// For {3, 4} the mean square is 12.5, giving about {0.85, 1.13} before w.
std::vector<double> rms(const std::vector<double>& x, const std::vector<double>* w, double eps) {
    double ss = 0;
    for (double v : x)
        ss += v * v;
    double inv = 1.0 / std::sqrt(ss / double(x.size()) + eps);
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = x[i] * inv * (w ? (*w)[i] : 1.0);
    return y;
}

double gelu(double x) {
    return 0.5 * x * (1 + std::tanh(std::sqrt(2 / M_PI) * (x + 0.044715 * x * x * x)));
}

// Rotates one head of width D in place, pairing element i with i + D/2 rather than with its
// neighbour. Pairs from `rotated` on get frequency 0, so they pass unchanged. With D = 8 and a
// partial factor of 0.25, only the pair (0, 4) turns.
void rope(std::vector<double>& x, size_t offset, int D, int64_t p, const RopeParameters& params) {
    // The small addend keeps a product that lands just under a whole number from losing a pair to
    // floor.
    const int rotated = int(std::floor(params.partialRotaryFactor * D / 2 + 1e-9));
    for (int i = 0; i < D / 2; ++i) {
        double f = i < rotated ? std::pow(params.theta, -2.0 * i / D) / params.factor : 0.0;
        double a = double(p) * f, c = std::cos(a), s = std::sin(a);
        double u = x[offset + i], v = x[offset + i + D / 2];
        x[offset + i] = u * c - v * s;
        x[offset + i + D / 2] = v * c + u * s;
    }
}

} // namespace

ReferenceModel::ReferenceModel(const std::filesystem::path& folder)
    : config_(ModelConfig::load(folder)), store_(WeightStore::open(folder)) {}

// Expands a module to dense rows. The presence of a scales tensor decides the format: without one
// the weight is read as row-major bf16, with one it is unpacked as integer codes, and then
// config_.quantization must be set.
ReferenceModel::Matrix ReferenceModel::matrix(const std::string& module, int rows, int cols) const {
    Matrix m(static_cast<size_t>(rows), std::vector<double>(static_cast<size_t>(cols)));
    const TensorView& w = store_->require(module + ".weight");
    const TensorView* s = store_->find(module + ".scales");
    if (!s) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                m[r][c] = bf16(w.data, static_cast<size_t>(r) * cols + c);
        return m;
    }
    const TensorView& b = store_->require(module + ".biases");
    const QuantSpec q = config_.quantization->specFor(module);
    // Rows are packed separately, so cols * bits must fill whole 32-bit words and cols must be a
    // multiple of the group size.
    const size_t wordsPerRow = static_cast<size_t>(cols) * q.bits / 32,
                 groups = static_cast<size_t>(cols / q.groupSize);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Code c of the row is bits [c*bits, (c+1)*bits) of the row's little-endian 32-bit words.
            uint64_t bit = uint64_t(c) * q.bits;
            uint64_t both = 0;
            // A code may straddle two words: with 6 bits, code 5 starts at bit 30 and takes 2 bits
            // from word 0 and 4 from word 1. The bound stops the last code from reading past its
            // row.
            for (int k = 0; k < 2 && bit / 32 + k < wordsPerRow; ++k) {
                uint32_t word;
                std::memcpy(&word, w.data + 4 * (r * wordsPerRow + bit / 32 + k), 4);
                both |= uint64_t(word) << (32 * k);
            }
            uint32_t code = uint32_t(both >> (bit % 32)) & ((1u << q.bits) - 1);
            // Scales and biases are stored one per group, row after row. With 128 columns in
            // groups of 64, row 3, column 70 uses entry 3 * 2 + 1 = 7.
            size_t g = static_cast<size_t>(r) * groups + static_cast<size_t>(c / q.groupSize);
            m[r][c] = bf16(s->data, g) * code + bf16(b.data, g);
        }
    }
    return m;
}

std::vector<double> ReferenceModel::vec(const std::string& name) const {
    const TensorView& t = store_->require(name);
    std::vector<double> v(static_cast<size_t>(t.numel()));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = bf16(t.data, i);
    return v;
}

// Each id must lie in [0, vocabSize), as it indexes the embedding rows directly. An empty sequence
// yields an empty result.
std::vector<std::vector<double>> ReferenceModel::logits(const std::vector<int32_t>& ids) const {
    const ModelConfig& c = config_;
    const int H = c.hiddenSize, L = c.numLayers, P = c.perLayerInputSize, T = int(ids.size());
    const double eps = c.rmsNormEps;
    const Matrix E = matrix(kPre + "embed_tokens", c.vocabSize, H);
    const Matrix Eple = matrix(kPre + "embed_tokens_per_layer", c.vocabSize, L * P);
    const Matrix Wplp = matrix(kPre + "per_layer_model_projection", L * P, H);
    const auto plpNorm = vec(kPre + "per_layer_projection_norm.weight");

    // Embedding scale as the reference stack computes it: sqrt(H) rounded to bf16.
    float s = std::sqrt(float(H));
    uint32_t u;
    std::memcpy(&u, &s, 4);
    // Rounds to nearest, ties to even: the carry reaches the upper half when the lower half
    // exceeds 0x8000, or equals it and the kept part is odd. For H = 1536, 39.19 becomes 39.25.
    u = (u + 0x7FFF + ((u >> 16) & 1)) & 0xFFFF0000u;
    std::memcpy(&s, &u, 4);

    std::vector<std::vector<double>> h(static_cast<size_t>(T)), ple(static_cast<size_t>(T));
    for (int t = 0; t < T; ++t) {
        h[t] = E[ids[t]];
        for (double& v : h[t])
            v *= s;
        // The per-layer inputs come from the scaled embeddings, so they must be built before the
        // layers overwrite h. Layer i owns the slice [i*P, (i+1)*P), normalised on its own.
        auto ctx = matVec(Wplp, h[t]);
        ple[t].resize(static_cast<size_t>(L) * P);
        for (int i = 0; i < L; ++i) {
            std::vector<double> part(ctx.begin() + i * P, ctx.begin() + (i + 1) * P);
            for (double& v : part)
                v /= std::sqrt(double(H));
            part = rms(part, &plpNorm, eps);
            for (int j = 0; j < P; ++j)
                ple[t][i * P + j] =
                    (part[j] + Eple[ids[t]][i * P + j] * std::sqrt(double(P))) / std::sqrt(2.0);
        }
    }

    std::vector<std::vector<std::vector<double>>> keys(static_cast<size_t>(L)),
        values(static_cast<size_t>(L)); // [layer][t][nkv*D]
    // Layers from `first` on compute no keys or values, and their own table entries stay empty.
    const int first = L - c.numKvSharedLayers;
    for (int i = 0; i < L; ++i) {
        const std::string lp = kPre + "layers." + std::to_string(i) + ".";
        const bool full = c.layerTypes[i] == LayerKind::Full;
        const int D = full ? c.globalHeadDim : c.headDim, nh = c.numHeads, nkv = c.numKvHeads;
        const int F = c.doubleWideMlp && i >= first ? 2 * c.intermediateSize : c.intermediateSize;
        const RopeParameters& rp = full ? c.fullRope : c.slidingRope;
        const auto inNorm = vec(lp + "input_layernorm.weight"),
                   postAttn = vec(lp + "post_attention_layernorm.weight");
        const auto preFf = vec(lp + "pre_feedforward_layernorm.weight");
        const auto postFf = vec(lp + "post_feedforward_layernorm.weight");
        const auto postPle = vec(lp + "post_per_layer_input_norm.weight");
        const auto qNorm = vec(lp + "self_attn.q_norm.weight");
        const double scalar = vec(lp + "layer_scalar")[0];
        const Matrix Wq = matrix(lp + "self_attn.q_proj", nh * D, H),
                     Wo = matrix(lp + "self_attn.o_proj", H, nh * D);
        const Matrix Wg = matrix(lp + "mlp.gate_proj", F, H), Wu = matrix(lp + "mlp.up_proj", F, H);
        const Matrix Wd = matrix(lp + "mlp.down_proj", H, F);
        const Matrix Wpg = matrix(lp + "per_layer_input_gate", P, H),
                     Wpp = matrix(lp + "per_layer_projection", H, P);

        int source = i;
        // With 6 layers of which 2 share, layer 5 searches back from layer 3. The search has no
        // lower bound, so a layer of the same kind must exist before `first`.
        if (i >= first) // the last non-shared layer of the same kind
            for (source = first - 1; c.layerTypes[source] != c.layerTypes[i]; --source) {
            }
        std::vector<std::vector<double>> xn(static_cast<size_t>(T));
        for (int t = 0; t < T; ++t)
            xn[t] = rms(h[t], &inNorm, eps);
        if (source == i) {
            const auto kNorm = vec(lp + "self_attn.k_norm.weight");
            const Matrix Wk = matrix(lp + "self_attn.k_proj", nkv * D, H),
                         Wv = matrix(lp + "self_attn.v_proj", nkv * D, H);
            // Keys and values for the whole sequence are stored before any query runs. Keys are
            // normalised first and then rotated by position; values get the norm without learned
            // weights and no rotation.
            for (int t = 0; t < T; ++t) {
                auto k = matVec(Wk, xn[t]), v = matVec(Wv, xn[t]);
                for (int j = 0; j < nkv; ++j) {
                    std::vector<double> kj(k.begin() + j * D, k.begin() + (j + 1) * D);
                    std::vector<double> vj(v.begin() + j * D, v.begin() + (j + 1) * D);
                    kj = rms(kj, &kNorm, eps);
                    vj = rms(vj, nullptr, eps);
                    std::copy(kj.begin(), kj.end(), k.begin() + j * D);
                    std::copy(vj.begin(), vj.end(), v.begin() + j * D);
                    rope(k, static_cast<size_t>(j) * D, D, t, rp);
                }
                keys[i].push_back(k);
                values[i].push_back(v);
            }
        }
        for (int t = 0; t < T; ++t) {
            auto q = matVec(Wq, xn[t]);
            std::vector<double> o(static_cast<size_t>(nh) * D, 0.0);
            for (int hh = 0; hh < nh; ++hh) {
                std::vector<double> qh(q.begin() + hh * D, q.begin() + (hh + 1) * D);
                qh = rms(qh, &qNorm, eps);
                std::copy(qh.begin(), qh.end(), q.begin() + hh * D);
                rope(q, static_cast<size_t>(hh) * D, D, t, rp);
                // Consecutive query heads share one key/value head: with 8 query and 2 key/value
                // heads, heads 0-3 read 0 and heads 4-7 read 1.
                const int kv = hh / (nh / nkv);
                // The window includes the current token: at t = 40 with a window of 32, positions
                // 9 to 40 are visible. Stopping at t keeps attention causal in both kinds of
                // layer.
                const int lo = full ? 0 : std::max(0, t - c.slidingWindow + 1);
                std::vector<double> sc;
                double mx = -1e300;
                for (int j = lo; j <= t; ++j) {
                    double d = 0;
                    for (int e = 0; e < D; ++e)
                        d += q[hh * D + e] * keys[source][j][kv * D + e];
                    sc.push_back(d);
                    mx = std::max(mx, d);
                }
                double sum = 0;
                // Subtracting the maximum makes the largest exponent 0, so exp cannot overflow and
                // the sum is at least 1. The scores are not divided by sqrt(D).
                for (double& v : sc)
                    sum += (v = std::exp(v - mx));
                for (int j = lo; j <= t; ++j)
                    for (int e = 0; e < D; ++e)
                        o[hh * D + e] += sc[j - lo] / sum * values[source][j][kv * D + e];
            }
            // Each block's output is normalised before it joins the residual. Overwriting h[t] at
            // the end of this pass is harmless to later positions, which read xn and the stored
            // keys and values.
            auto a = rms(matVec(Wo, o), &postAttn, eps);
            std::vector<double> x(static_cast<size_t>(H));
            for (int e = 0; e < H; ++e)
                x[e] = h[t][e] + a[e];
            auto xf = rms(x, &preFf, eps);
            auto g = matVec(Wg, xf), up = matVec(Wu, xf);
            for (int e = 0; e < F; ++e)
                g[e] = gelu(g[e]) * up[e];
            auto m = rms(matVec(Wd, g), &postFf, eps);
            for (int e = 0; e < H; ++e)
                x[e] += m[e];
            auto pg = matVec(Wpg, x);
            for (int e = 0; e < P; ++e)
                pg[e] = gelu(pg[e]) * ple[t][i * P + e];
            auto pp = rms(matVec(Wpp, pg), &postPle, eps);
            // The layer scalar multiplies the whole residual, not just this last contribution.
            for (int e = 0; e < H; ++e)
                h[t][e] = (x[e] + pp[e]) * scalar;
        }
    }
    const auto norm = vec(kPre + "norm.weight");
    std::vector<std::vector<double>> out;
    for (int t = 0; t < T; ++t) {
        // The embedding matrix doubles as the output projection, giving one logit per vocabulary
        // row. The tanh then bounds logits by the cap while keeping their order: with a cap of 30,
        // a logit of 30 becomes about 22.8.
        auto logits = matVec(E, rms(h[t], &norm, eps));
        for (double& v : logits)
            v = c.finalLogitSoftcap * std::tanh(v / c.finalLogitSoftcap);
        out.push_back(std::move(logits));
    }
    return out;
}

} // namespace corvane::lm::testing
