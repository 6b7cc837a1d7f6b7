/*
 * Opens model weights as views into mapped files, checking the header before any view is handed
 * out. A file's JSON header gives each tensor's dtype, shape and byte range, which must agree with
 * one another and with the file's size. The store opens one file or the shards named by an index,
 * then merges their tensors into a single name lookup. Lookups through the store mark tensors as
 * used, so the trimming step must come after the model has bound everything it needs. Views point
 * into the mappings and are valid only while the store lives.
 */
#include "lm/Safetensors.h"

#include "lm/Json.h"
#include "lm/LmError.h"

#include <algorithm>
#include <cstring>

namespace corvane::lm {

namespace {

struct DTypeEntry {
    DType type;
    std::string_view name;
    size_t size;
};

constexpr DTypeEntry kDTypes[] = {
    {DType::Bool, "BOOL", 1}, {DType::U8, "U8", 1},          {DType::I8, "I8", 1},
    {DType::U16, "U16", 2},   {DType::I16, "I16", 2},        {DType::F16, "F16", 2},
    {DType::BF16, "BF16", 2}, {DType::U32, "U32", 4},        {DType::I32, "I32", 4},
    {DType::F32, "F32", 4},   {DType::U64, "U64", 8},        {DType::I64, "I64", 8},
    {DType::F64, "F64", 8},   {DType::F8E4M3, "F8_E4M3", 1}, {DType::F8E5M2, "F8_E5M2", 1},
    {DType::C64, "C64", 8},
};

// Bounds the work of parsing a header whose length field is corrupt.
constexpr uint64_t kMaxHeader = 100u * 1000u * 1000u;

} // namespace

// The match is exact and case-sensitive; an unlisted name gives nullopt, which open() turns into
// an error.
std::optional<DType> dtypeFromName(std::string_view name) {
    for (const auto& e : kDTypes)
        if (e.name == name)
            return e.type;
    return std::nullopt;
}

std::string_view dtypeName(DType type) {
    for (const auto& e : kDTypes)
        if (e.type == type)
            return e.name;
    return "?";
}

size_t dtypeSize(DType type) {
    for (const auto& e : kDTypes)
        if (e.type == type)
            return e.size;
    return 0;
}

// An empty shape is a scalar and gives 1; a zero dimension gives 0. For views from open() the
// product cannot overflow, since it was bounded there by 2^62.
int64_t TensorView::numel() const {
    int64_t n = 1;
    for (int64_t d : shape)
        n *= d;
    return n;
}

std::string TensorView::describe() const {
    std::string s = name + " [";
    for (size_t i = 0; i < shape.size(); ++i)
        s += (i ? ", " : "") + std::to_string(shape[i]);
    s += "] ";
    s += dtypeName(dtype);
    return s;
}

std::unique_ptr<SafetensorsFile> SafetensorsFile::open(const std::filesystem::path& path) {
    auto result = std::unique_ptr<SafetensorsFile>(new SafetensorsFile());
    result->file_ = std::make_unique<MappedFile>(path);
    const MappedFile& f = *result->file_;
    const std::string where = path.filename().string();
    auto bad = [&](const std::string& why) { return LmError(where + ": " + why); };

    // Must come first: the 8-byte length read and the f.size() - 8 below both depend on it.
    if (f.size() < 8)
        throw bad("truncated file (" + std::to_string(f.size()) + " bytes, no header)");
    uint64_t headerSize = 0;
    std::memcpy(&headerSize, f.data(), 8); // little-endian host
    if (headerSize > kMaxHeader)
        throw bad("header size " + std::to_string(headerSize) + " exceeds the 100 MB cap");
    if (headerSize > f.size() - 8)
        throw bad("truncated file (header of " + std::to_string(headerSize) + " bytes, file of " +
                  std::to_string(f.size()) + ")");
    std::string_view headerText(reinterpret_cast<const char*>(f.data()) + 8, headerSize);
    Json header = Json::parse(headerText, where + " header");
    if (!header.isObject())
        throw bad("header is not a JSON object");

    // data_offsets count from the end of the header, not from the start of the file. With a
    // 100-byte header in a 1108-byte file, data starts at byte 108 and spans 1000 bytes.
    const std::byte* dataStart = f.data() + 8 + headerSize;
    const uint64_t dataSize = f.size() - 8 - headerSize;
    std::vector<std::pair<uint64_t, uint64_t>> ranges;

    for (const auto& [name, entry] : header.members()) {
        if (name == "__metadata__")
            continue;
        if (!entry.isObject())
            throw bad("tensor " + name + ": entry is not an object");
        const Json* dt = entry.find("dtype");
        const Json* shape = entry.find("shape");
        const Json* offsets = entry.find("data_offsets");
        if (!dt || !dt->isString() || !shape || !shape->isArray() || !offsets || !offsets->isArray() ||
            offsets->items().size() != 2)
            throw bad("tensor " + name + ": needs dtype, shape and two data_offsets");
        auto type = dtypeFromName(dt->string());
        if (!type)
            throw bad("tensor " + name + ": unknown dtype \"" + dt->string() + "\"");
        TensorView view;
        view.name = name;
        view.dtype = *type;
        // 128 bits hold any single step: at most 2^62 so far times a dimension below 2^63. The
        // check after each multiplication therefore sees the true product, never a wrapped one.
        unsigned __int128 numel = 1;
        for (const Json& d : shape->items()) {
            if (!d.isInteger() || d.integer() < 0)
                throw bad("tensor " + name + ": bad shape");
            view.shape.push_back(d.integer());
            numel *= static_cast<uint64_t>(d.integer());
            if (numel > (unsigned __int128)1 << 62)
                throw bad("tensor " + name + ": shape too large");
        }
        const Json& b = offsets->items()[0];
        const Json& e = offsets->items()[1];
        // With begin <= end established here, checking end alone against the data section bounds
        // both, and end - begin cannot wrap.
        if (!b.isInteger() || !e.isInteger() || b.integer() < 0 || e.integer() < b.integer())
            throw bad("tensor " + name + ": bad data_offsets");
        uint64_t begin = static_cast<uint64_t>(b.integer());
        uint64_t end = static_cast<uint64_t>(e.integer());
        if (end > dataSize)
            throw bad("tensor " + name + ": data_offsets [" + std::to_string(begin) + ", " +
                      std::to_string(end) + ") out of range (data section is " + std::to_string(dataSize) +
                      " bytes)");
        // Kept in 128 bits because 2^62 elements of 8 bytes exceed 64. A BF16 tensor of shape [2,
        // 3] must span exactly 12 bytes.
        unsigned __int128 expected = numel * dtypeSize(*type);
        if (expected != end - begin)
            throw bad("tensor " + name + ": " + std::to_string(end - begin) + " bytes for " +
                      view.describe());
        view.data = dataStart + begin;
        view.byteSize = end - begin;
        // Empty tensors occupy no bytes and stay out of the overlap check; one at [4, 4) would
        // otherwise clash with a neighbour at [0, 8).
        if (end > begin)
            ranges.emplace_back(begin, end);
        result->tensors_.emplace(name, std::move(view));
    }
    // Once sorted by start, any overlap shows up between some pair of neighbours, so one pass is
    // enough. Ranges that merely touch, such as [0, 8) and [8, 16), pass.
    std::sort(ranges.begin(), ranges.end());
    for (size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].first < ranges[i - 1].second)
            throw bad("overlapping tensor data at offset " + std::to_string(ranges[i].first));
    return result;
}

const TensorView* SafetensorsFile::find(std::string_view name) const {
    auto it = tensors_.find(name);
    return it == tensors_.end() ? nullptr : &it->second;
}

std::unique_ptr<WeightStore> WeightStore::open(const std::filesystem::path& folder) {
    auto store = std::make_unique<WeightStore>();
    std::vector<std::string> shardNames;
    const auto indexPath = folder / "model.safetensors.index.json";
    // An index takes precedence: when it exists, model.safetensors is opened only if the index
    // names it.
    if (std::filesystem::exists(indexPath)) {
        Json index = Json::parse(readTextFile(indexPath), "model.safetensors.index.json");
        const Json* map = index.find("weight_map");
        if (!map || !map->isObject())
            throw LmError("model.safetensors.index.json: no weight_map");
        for (const auto& [tensor, file] : map->members()) {
            // Shard names must be plain file names, so that folder / name refers to an entry of
            // the folder itself.
            if (!file.isString() || file.string().empty() || file.string().find('/') != std::string::npos ||
                file.string() == "..")
                throw LmError("model.safetensors.index.json: bad shard name for " + tensor);
            // Many tensors share a shard; each file is opened once, in order of first mention.
            if (std::find(shardNames.begin(), shardNames.end(), file.string()) == shardNames.end())
                shardNames.push_back(file.string());
        }
        std::map<std::string, std::string> expected;
        for (const auto& [tensor, file] : map->members())
            expected.emplace(tensor, file.string());
        for (const auto& name : shardNames)
            store->shards_.push_back(SafetensorsFile::open(folder / name));
        // Checks the index against the shards' own headers, so a stale index fails at load. The
        // unchecked dereference of the search result relies on every file named here having been
        // opened just above.
        for (const auto& [tensor, file] : expected) {
            auto it = std::find_if(store->shards_.begin(), store->shards_.end(),
                                   [&](const auto& s) { return s->path().filename() == file; });
            if ((*it)->find(tensor) == nullptr)
                throw LmError("model.safetensors.index.json: tensor " + tensor + " is not in " + file);
        }
    } else {
        store->shards_.push_back(SafetensorsFile::open(folder / "model.safetensors"));
    }
    // Built from the shard headers, so tensors the index omits are included too. The stored
    // addresses stay valid because shards are held by pointer and map nodes do not move.
    for (const auto& shard : store->shards_)
        for (const auto& [name, view] : shard->tensors())
            if (!store->byName_.emplace(name, &view).second)
                throw LmError("tensor " + name + " appears in two shards");
    return store;
}

const TensorView* WeightStore::find(std::string_view name) const {
    auto it = byName_.find(name);
    if (it == byName_.end())
        return nullptr;
    // Records use even though the method is const. require() comes through here as well, so either
    // call keeps a tensor from being forgotten.
    found_.emplace(name);
    return it->second;
}

size_t WeightStore::forgetUnused() {
    // byName_ is trimmed before the shards, because its values point at views that forgetAllBut()
    // erases. Views that were found keep their addresses; pointers to the others, such as those
    // from an earlier all(), dangle afterwards.
    for (auto it = byName_.begin(); it != byName_.end();)
        it = found_.count(it->first) ? std::next(it) : byName_.erase(it);
    size_t unmapped = 0;
    for (const auto& shard : shards_)
        unmapped += shard->forgetAllBut([this](const std::string& name) { return found_.count(name) > 0; });
    return unmapped;
}

const TensorView& WeightStore::require(std::string_view name) const {
    const TensorView* t = find(name);
    if (!t)
        throw LmError("missing tensor " + std::string(name));
    return *t;
}

// Listing does not count as use: a tensor seen only here is still dropped by forgetUnused(). The
// order is by name, across shards.
std::vector<const TensorView*> WeightStore::all() const {
    std::vector<const TensorView*> out;
    for (const auto& [n, v] : byName_)
        out.push_back(v);
    return out;
}

size_t WeightStore::totalFileBytes() const {
    size_t n = 0;
    for (const auto& s : shards_)
        n += s->fileSize();
    return n;
}

} // namespace corvane::lm
