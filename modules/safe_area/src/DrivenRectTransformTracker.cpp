#include "safe_area/implementation/DrivenRectTransformTracker.h"

namespace qmodules::safe_area {

// Scans the recorded entries for one whose rectangle matches and whose bits overlap the query: a
// combined query succeeds on a single shared bit, and None never matches.
bool DrivenRectTransformTracker::IsDriven(const engine::ui::RectTransform* rect,
                                          DrivenTransformProperties property) const {
    for (const auto& e : _entries) {
        if (e.rect.Get() == rect &&
            (static_cast<std::uint32_t>(e.properties) & static_cast<std::uint32_t>(property)) != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace qmodules::safe_area
