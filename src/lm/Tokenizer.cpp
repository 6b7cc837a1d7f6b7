/*
 * Turns text into token ids and back with a byte-fallback BPE model read from JSON. Parsing fills
 * the lookup tables that encoding and decoding then only read. Encoding cuts the raw text at added
 * tokens, normalises each run in between, splits it into characters or bytes and merges
 * neighbouring symbols by rank. Decoding joins the tokens' bytes and passes on only complete
 * UTF-8; the streaming decoder does the same token by token, holding back an unfinished character.
 */
#include "lm/Tokenizer.h"

#include "lm/Json.h"
#include "lm/LmError.h"
#include "lm/MappedFile.h"

#include <algorithm>
#include <functional>
#include <queue>

namespace corvane::lm {

namespace {

const std::string kReplacement = "\xEF\xBF\xBD"; // U+FFFD
const std::string kMetaspace = "\xE2\x96\x81";   // U+2581

[[noreturn]] void fail(const std::string& why) {
    throw LmError("tokenizer.json: " + why);
}

// Length of the UTF-8 sequence led by `b`, or 0 for a byte that cannot lead one.
int leadLength(unsigned char b) {
    // 0xC0 and 0xC1 could only start overlong forms and 0xF5 upward would pass U+10FFFF, so they
    // yield 0, as continuation bytes do.
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

// Whether byte k (1-based) of a sequence led by `lead` may be `b` (rejects overlongs and surrogates).
bool validContinuation(unsigned char lead, int k, unsigned char b) {
    // Only the second byte has narrower ranges. The upper bound after 0xF4 keeps the code point
    // within U+10FFFF.
    if (k == 1) {
        if (lead == 0xE0)
            return b >= 0xA0 && b <= 0xBF;
        if (lead == 0xED)
            return b >= 0x80 && b <= 0x9F;
        if (lead == 0xF0)
            return b >= 0x90 && b <= 0xBF;
        if (lead == 0xF4)
            return b >= 0x80 && b <= 0x8F;
    }
    return b >= 0x80 && b <= 0xBF;
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    // An empty pattern would match at pos without ever moving it on, and the loop would not end.
    if (from.empty())
        return s;
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t hit = s.find(from, pos);
        if (hit == std::string::npos)
            break;
        out.append(s, pos, hit - pos);
        out += to;
        pos = hit + from.size();
    }
    out.append(s, pos);
    return out;
}

} // namespace

// Reports through consumed how many bytes were used up; what lies beyond is a valid but unfinished
// sequence for the caller to keep. Bad input gives one U+FFFD per byte skipped: E2 82 41 becomes
// two replacements and then A, while E2 82 alone gives no text and consumed 0.
std::string takeCompleteUtf8(std::string_view bytes, size_t& consumed) {
    std::string out;
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int len = leadLength(lead);
        if (len == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        int k = 1;
        while (k < len && i + k < bytes.size() &&
               validContinuation(lead, k, static_cast<unsigned char>(bytes[i + k])))
            ++k;
        if (k == len) {
            out.append(bytes.substr(i, size_t(len)));
            i += size_t(len);
        } else if (i + k == bytes.size()) {
            break; // unfinished but valid so far: wait for more bytes
        } else {
            out += kReplacement;
            ++i;
        }
    }
    consumed = i;
    return out;
}

std::unique_ptr<Tokenizer> Tokenizer::load(const std::filesystem::path& file) {
    return fromJson(readTextFile(file));
}

std::unique_ptr<Tokenizer> Tokenizer::fromJson(std::string_view text) {
    auto t = std::unique_ptr<Tokenizer>(new Tokenizer());
    t->parse(Json::parse(text, "tokenizer.json"));
    return t;
}

// The order of the steps matters: the vocabulary must have sized pieces_ before the byte tables
// are laid out by id, and vocab_ must be complete before merges are looked up in it.
void Tokenizer::parse(const Json& root) {
    const Json* model = root.find("model");
    if (!model || !model->isObject())
        fail("no model");
    const Json* type = model->find("type");
    if (!type || !type->isString() || type->string() != "BPE")
        fail("only BPE models are supported");
    if (const Json* bf = model->find("byte_fallback"); !bf || !bf->isBool() || !bf->boolean())
        fail("byte_fallback must be on");
    for (const char* key : {"continuing_subword_prefix", "end_of_word_suffix"})
        if (const Json* v = model->find(key); v && !v->isNull() && !(v->isString() && v->string().empty()))
            fail(std::string(key) + " is not supported");
    const Json* vocab = model->find("vocab");
    const Json* merges = model->find("merges");
    if (!vocab || !vocab->isObject() || !merges || !merges->isArray())
        fail("model needs vocab and merges");

    // Ids index the tables directly, so the range check limits how far a single entry can make
    // them grow. Ids that are left out keep an empty piece.
    auto place = [&](int64_t id, const std::string& piece) {
        if (id < 0 || id > (1 << 24))
            fail("bad id for \"" + piece + "\"");
        if (size_t(id) >= pieces_.size()) {
            pieces_.resize(size_t(id) + 1);
            special_.resize(size_t(id) + 1, false);
        }
        pieces_[size_t(id)] = piece;
    };
    vocab_.reserve(vocab->members().size());
    for (const auto& [piece, id] : vocab->members()) {
        if (!id.isInteger())
            fail("bad id for \"" + piece + "\"");
        place(id.integer(), piece);
        vocab_.emplace(piece, int32_t(id.integer()));
    }
    byteOf_.assign(pieces_.size(), -1);
    byteIds_.fill(-1);
    // Both directions are stored: byte 10, named with the upper-case digits 0A, gets its id in
    // byteIds_, and that id gets 10 in byteOf_. In either table -1 means there is no counterpart.
    for (int b = 0; b < 256; ++b) {
        static const char* hex = "0123456789ABCDEF";
        std::string name = std::string("<0x") + hex[b >> 4] + hex[b & 15] + ">";
        if (auto it = vocab_.find(name); it != vocab_.end()) {
            byteIds_[size_t(b)] = it->second;
            byteOf_[size_t(it->second)] = int16_t(b);
        }
    }
    if (const Json* unk = model->find("unk_token"); unk && unk->isString())
        if (auto it = vocab_.find(unk->string()); it != vocab_.end())
            unkId_ = it->second;

    int32_t rank = 0;
    merges_.reserve(merges->items().size());
    for (const Json& m : merges->items()) {
        std::string left, right;
        if (m.isArray() && m.items().size() == 2 && m.items()[0].isString() && m.items()[1].isString()) {
            left = m.items()[0].string();
            right = m.items()[1].string();
        } else if (m.isString() && m.string().find(' ') != std::string::npos) {
            left = m.string().substr(0, m.string().find(' '));
            right = m.string().substr(m.string().find(' ') + 1);
        } else {
            fail("bad merge at rank " + std::to_string(rank));
        }
        // A merge is kept only if both sides and their joined text are in the vocabulary, since
        // encoding works on ids. The key has the left id in the upper 32 bits and the right id in
        // the lower, so the pairs (5, 7) and (7, 5) differ.
        auto l = vocab_.find(left), r = vocab_.find(right), res = vocab_.find(left + right);
        if (l != vocab_.end() && r != vocab_.end() && res != vocab_.end()) {
            uint64_t key = uint64_t(uint32_t(l->second)) << 32 | uint32_t(r->second);
            merges_.emplace(key, Merge{rank, res->second}); // first (lowest) rank wins
        }
        // Skipped merges count too, so a rank stays the position in the file's list.
        ++rank;
    }

    // Added tokens: matched in raw text before normalisation.
    terminal_.assign(1, -1);
    if (const Json* added = root.find("added_tokens"); added && added->isArray()) {
        for (const Json& a : added->items()) {
            const Json* id = a.find("id");
            const Json* content = a.find("content");
            if (!id || !id->isInteger() || !content || !content->isString() || content->string().empty())
                fail("bad added token");
            const Json* sp = a.find("special");
            place(id->integer(), content->string());
            if (byteOf_.size() < pieces_.size())
                byteOf_.resize(pieces_.size(), -1);
            special_[size_t(id->integer())] = sp && sp->isBool() && sp->boolean();
            // Trie nodes are indexes into terminal_, with 0 as the root. A new node takes the
            // current size of terminal_ as its number, so the push_back has to follow the emplace.
            // An entry holds the id of the token that ends there, or -1.
            int32_t node = 0;
            for (unsigned char c : content->string()) {
                uint64_t key = uint64_t(node) << 8 | c;
                auto it = trie_.find(key);
                if (it == trie_.end()) {
                    it = trie_.emplace(key, int32_t(terminal_.size())).first;
                    terminal_.push_back(-1);
                }
                node = it->second;
            }
            terminal_[size_t(node)] = int32_t(id->integer());
            addedStarts_[static_cast<unsigned char>(content->string()[0])] = true;
        }
    }
    // appendBytes checks an id against pieces_ alone, so these tables must be just as long.
    byteOf_.resize(pieces_.size(), -1);
    special_.resize(pieces_.size(), false);

    // Normaliser: the Gemma files replace " " by "▁"; anything we cannot honour fails the load.
    std::function<void(const Json&)> normalizer = [&](const Json& n) {
        if (n.isNull())
            return;
        const Json* t = n.find("type");
        if (!t || !t->isString())
            fail("bad normalizer");
        if (t->string() == "Sequence") {
            // Nested sequences are flattened, and their replacements keep the order of the list.
            if (const Json* list = n.find("normalizers"); list && list->isArray())
                for (const Json& x : list->items())
                    normalizer(x);
        } else if (t->string() == "Replace") {
            const Json* pattern = n.find("pattern");
            const Json* from = pattern ? pattern->find("String") : nullptr;
            const Json* to = n.find("content");
            if (!from || !from->isString() || !to || !to->isString())
                fail("only plain-string Replace normalizers are supported");
            replacements_.emplace_back(from->string(), to->string());
        } else if (t->string() == "Prepend") {
            const Json* p = n.find("prepend");
            if (!p || !p->isString())
                fail("bad Prepend normalizer");
            prepend_ = p->string();
        } else {
            fail("unsupported normalizer " + t->string());
        }
    };
    if (const Json* n = root.find("normalizer"))
        normalizer(*n);
    if (const Json* p = root.find("pre_tokenizer"); p && !p->isNull()) {
        // A split on " " runs after the normaliser removed every " ": it never splits anything.
        const Json* t = p->find("type");
        const Json* pattern = p->find("pattern");
        const Json* str = pattern ? pattern->find("String") : nullptr;
        bool noOp =
            t && t->isString() && t->string() == "Split" && str && str->isString() && str->string() == " ";
        if (!noOp)
            fail("unsupported pre_tokenizer");
    }
}

const std::string& Tokenizer::piece(int32_t id) const {
    static const std::string empty;
    return id >= 0 && size_t(id) < pieces_.size() ? pieces_[size_t(id)] : empty;
}

std::optional<int32_t> Tokenizer::idOf(std::string_view piece) const {
    if (auto it = vocab_.find(std::string(piece)); it != vocab_.end())
        return it->second;
    // Added tokens are entered in pieces_ but not in vocab_, so those missing from the vocabulary
    // are found by this linear scan.
    for (size_t i = 0; i < pieces_.size(); ++i)
        if (pieces_[i] == piece)
            return int32_t(i);
    return std::nullopt;
}

// Returns the byte length of the longest match at pos, or 0 with id untouched; pos must lie inside
// text. The walk goes on past a token's end, so with ab and abc both added, abc wins where it
// fits. Unless matching is All, special tokens are passed over, and a shorter ordinary one can
// still match.
size_t Tokenizer::matchAdded(std::string_view text, size_t pos, AddedTokenMatching matching,
                             int32_t& id) const {
    if (!addedStarts_[static_cast<unsigned char>(text[pos])])
        return 0;
    size_t best = 0;
    int32_t node = 0;
    for (size_t i = pos; i < text.size(); ++i) {
        auto it = trie_.find(uint64_t(node) << 8 | static_cast<unsigned char>(text[i]));
        if (it == trie_.end())
            break;
        node = it->second;
        int32_t t = terminal_[size_t(node)];
        if (t >= 0 && (matching == AddedTokenMatching::All || !isSpecial(t))) {
            best = i + 1 - pos;
            id = t;
        }
    }
    return best;
}

std::vector<int32_t> Tokenizer::encode(std::string_view text, AddedTokenMatching matching) const {
    std::vector<int32_t> out;
    size_t runStart = 0, pos = 0;
    while (pos < text.size()) {
        int32_t id = -1;
        size_t len = matchAdded(text, pos, matching, id);
        if (len == 0) {
            ++pos;
            continue;
        }
        // For ab#c with # as an added token, the match at 2 encodes ab, pushes the id and sets
        // runStart to 3; c is encoded after the loop.
        encodeRun(text.substr(runStart, pos - runStart), out);
        out.push_back(id);
        pos += len;
        runStart = pos;
    }
    encodeRun(text.substr(runStart), out);
    return out;
}

void Tokenizer::encodeRun(std::string_view run, std::vector<int32_t>& out) const {
    if (run.empty())
        return;
    // The prefix goes on before the replacements run, so they apply to it too. Each non-empty run
    // between added tokens gets its own.
    std::string word = prepend_ + std::string(run);
    for (const auto& [from, to] : replacements_)
        word = replaceAll(std::move(word), from, to);
    encodeWord(word, out);
}

void Tokenizer::encodeWord(std::string_view word, std::vector<int32_t>& out) const {
    // Initial symbols: one per character, or its bytes when the character is not in the vocabulary.
    std::vector<int32_t> ids;
    ids.reserve(word.size());
    for (size_t i = 0; i < word.size();) {
        int len = leadLength(static_cast<unsigned char>(word[i]));
        // A stray lead byte or a cut-off sequence is taken as one byte, which keeps the byte loop
        // below inside word.
        if (len == 0 || i + size_t(len) > word.size())
            len = 1;
        auto it = vocab_.find(std::string(word.substr(i, size_t(len))));
        if (it != vocab_.end()) {
            ids.push_back(it->second);
        } else {
            for (int k = 0; k < len; ++k) {
                int32_t b = byteIds_[static_cast<unsigned char>(word[i + size_t(k)])];
                ids.push_back(b >= 0 ? b : unkId_);
            }
        }
        i += size_t(len);
    }
    // A -1 stands here when a byte has no token and unkId_ is -1. It has to go before merging,
    // which uses -1 for a symbol absorbed by its left neighbour.
    ids.erase(std::remove(ids.begin(), ids.end(), -1), ids.end());
    const int n = int(ids.size());
    if (n < 2) {
        out.insert(out.end(), ids.begin(), ids.end());
        return;
    }
    // Merge the lowest-ranked adjacent pair, leftmost first, until none applies. Stale heap entries are
    // recognised by their ids no longer matching the symbols at those places.
    std::vector<int> prev(static_cast<size_t>(n)), next(static_cast<size_t>(n));
    // The links join the live symbols by place, so a merge only unlinks one of them and the places
    // stored in the heap keep their meaning.
    for (int i = 0; i < n; ++i) {
        prev[size_t(i)] = i - 1;
        next[size_t(i)] = i + 1 < n ? i + 1 : -1;
    }
    struct Candidate {
        int32_t rank;
        int left;
        int32_t leftId, rightId;
        bool operator>(const Candidate& o) const { return rank != o.rank ? rank > o.rank : left > o.left; }
    };
    std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> heap;
    auto consider = [&](int left) {
        if (left < 0 || next[size_t(left)] < 0)
            return;
        int right = next[size_t(left)];
        auto it = merges_.find(uint64_t(uint32_t(ids[size_t(left)])) << 32 | uint32_t(ids[size_t(right)]));
        if (it != merges_.end())
            heap.push({it->second.rank, left, ids[size_t(left)], ids[size_t(right)]});
    };
    for (int i = 0; i + 1 < n; ++i)
        consider(i);
    while (!heap.empty()) {
        Candidate c = heap.top();
        heap.pop();
        int right = next[size_t(c.left)];
        // With a+b at rank 0 and b+c at rank 1, abc first becomes ab at place 0, and place 1 is
        // set to -1. The entry for b+c then finds -1 where b was and is dropped, leaving ab and c.
        if (ids[size_t(c.left)] != c.leftId || right < 0 || ids[size_t(right)] != c.rightId)
            continue;
        // This lookup cannot miss: consider pushed the pair only after finding it, and encoding
        // does not change merges_.
        auto it = merges_.find(uint64_t(uint32_t(c.leftId)) << 32 | uint32_t(c.rightId));
        ids[size_t(c.left)] = it->second.result;
        ids[size_t(right)] = -1;
        next[size_t(c.left)] = next[size_t(right)];
        if (next[size_t(right)] >= 0)
            prev[size_t(next[size_t(right)])] = c.left;
        // Only the pairs on either side of the new symbol have changed, so only they need new
        // entries.
        consider(prev[size_t(c.left)]);
        consider(c.left);
    }
    // Place 0 is never the right half of a merge, so the list still starts there.
    for (int i = 0; i >= 0; i = next[size_t(i)])
        out.push_back(ids[size_t(i)]);
}

// Appends raw bytes that need not be valid UTF-8 yet, because a byte token may carry just part of
// a character; callers pass the result through takeCompleteUtf8. Special tokens and ids out of
// range add nothing.
void Tokenizer::appendBytes(int32_t id, std::string& out) const {
    if (id < 0 || size_t(id) >= pieces_.size() || special_[size_t(id)])
        return;
    if (int b = byteOf_[size_t(id)]; b >= 0) {
        out += char(b);
        return;
    }
    out += replaceAll(pieces_[size_t(id)], kMetaspace, " ");
}

std::string Tokenizer::decode(std::span<const int32_t> ids) const {
    // All bytes are joined first, so that a character spread over several byte tokens comes out
    // whole.
    std::string bytes;
    for (int32_t id : ids)
        appendBytes(id, bytes);
    size_t consumed = 0;
    std::string text = takeCompleteUtf8(bytes, consumed);
    for (size_t i = consumed; i < bytes.size(); ++i)
        text += kReplacement;
    return text;
}

// At most three bytes stay in pending_ between calls, since a sequence has four at most. The byte
// tokens E2, 82 and AC return nothing twice and then the euro sign.
std::string StreamingDecoder::push(int32_t id) {
    tokenizer_.appendBytes(id, pending_);
    size_t consumed = 0;
    std::string text = takeCompleteUtf8(pending_, consumed);
    pending_.erase(0, consumed);
    return text;
}

// Replaces each leftover byte by one U+FFFD, as decode does, so the pushed texts plus this one
// equal decode of the same ids. Clearing pending_ lets the decoder start afresh.
std::string StreamingDecoder::finish() {
    std::string text;
    for (size_t i = 0; i < pending_.size(); ++i)
        text += kReplacement;
    pending_.clear();
    return text;
}

} // namespace corvane::lm
