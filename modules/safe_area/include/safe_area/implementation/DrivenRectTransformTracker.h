#pragma once
// The record of which rectangle properties a component drives, so that tools can show them as not
// editable by hand. It has no effect on layout.
#include <cstdint>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/ui/RectTransform.h"

namespace qmodules::safe_area {

enum class DrivenTransformProperties : std::uint32_t {
    None = 0,
    AnchoredPosition = 1u << 0,
    Rotation = 1u << 1,
    AnchorMin = 1u << 2,
    AnchorMax = 1u << 3,
    SizeDelta = 1u << 4,
    Pivot = 1u << 5,
};

constexpr DrivenTransformProperties operator|(DrivenTransformProperties a, DrivenTransformProperties b) {
    return static_cast<DrivenTransformProperties>(static_cast<std::uint32_t>(a) |
                                                  static_cast<std::uint32_t>(b));
}

class DrivenRectTransformTracker {
  public:
    struct Entry {
        engine::Handle<engine::ui::RectTransform> rect;
        DrivenTransformProperties properties;
    };

    void Clear() { _entries.clear(); }
    void Add(engine::Handle<engine::ui::RectTransform> rect, DrivenTransformProperties properties) {
        _entries.push_back({std::move(rect), properties});
    }
    const std::vector<Entry>& Entries() const { return _entries; }
    // Whether `property` of `rect` is recorded as driven.
    bool IsDriven(const engine::ui::RectTransform* rect, DrivenTransformProperties property) const;

  private:
    std::vector<Entry> _entries;
};

}  // namespace qmodules::safe_area
