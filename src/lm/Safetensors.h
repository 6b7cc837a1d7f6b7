#pragma once

#include "lm/MappedFile.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::lm {

enum class DType { Bool, U8, I8, U16, I16, F16, BF16, U32, I32, F32, U64, I64, F64, F8E4M3, F8E5M2, C64 };

std::optional<DType> dtypeFromName(std::string_view name);
std::string_view dtypeName(DType type);
size_t dtypeSize(DType type);

// One tensor inside a mapped file. `data` may have any alignment: read through memcpy only.
struct TensorView {
    std::string name;
    DType dtype = DType::U8;
    std::vector<int64_t> shape;
    const std::byte* data = nullptr;
    size_t byteSize = 0;

    int64_t numel() const;
    std::string describe() const; // "name [a, b] BF16"
};

// A validated safetensors file: header size capped, every tensor's dtype known, offsets inside the data
// section, sizes equal to shape times element size, no two tensors overlapping. Immutable after open.
class SafetensorsFile {
public:
    static std::unique_ptr<SafetensorsFile> open(const std::filesystem::path& path); // throws LmError

    const TensorView* find(std::string_view name) const;
    const std::map<std::string, TensorView, std::less<>>& tensors() const { return tensors_; }
    const std::filesystem::path& path() const { return file_->path(); }
    size_t fileSize() const { return file_->size(); }
    // Forgets the tensors `keep` refuses and unmaps their pages; returns the bytes unmapped.
    template <typename Keep> size_t forgetAllBut(Keep keep) {
        size_t unmapped = 0;
        for (auto it = tensors_.begin(); it != tensors_.end();) {
            if (keep(it->first)) {
                ++it;
                continue;
            }
            unmapped += file_->unmapInside(it->second.data, it->second.byteSize);
            it = tensors_.erase(it);
        }
        return unmapped;
    }

private:
    std::unique_ptr<MappedFile> file_;
    std::map<std::string, TensorView, std::less<>> tensors_;
};

// Every shard of a checkpoint, found through model.safetensors.index.json when present, otherwise the single
// model.safetensors. Each tensor found is remembered, so that once a model has bound what it uses, the rest
// (the vision and audio towers of a multimodal checkpoint, k/v projections of shared layers) can be given
// back unread. Opened, searched and trimmed on one thread; immutable after forgetUnused().
class WeightStore {
public:
    static std::unique_ptr<WeightStore> open(const std::filesystem::path& folder); // throws LmError

    const TensorView* find(std::string_view name) const;
    // Forgets every tensor never found and unmaps its pages, which are then never read or resident.
    // Returns the bytes unmapped.
    size_t forgetUnused();
    const TensorView& require(std::string_view name) const; // throws LmError "missing tensor ..."
    std::vector<const TensorView*> all() const;
    size_t totalFileBytes() const;

private:
    std::vector<std::unique_ptr<SafetensorsFile>> shards_;
    std::map<std::string, const TensorView*, std::less<>> byName_;
    mutable std::set<std::string, std::less<>> found_;
};

} // namespace corvane::lm
