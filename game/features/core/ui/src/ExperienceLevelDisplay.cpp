/*
 * Shows the player's level and a bar for the experience collected towards the next one. Init draws
 * the starting state and subscribes to the experience service; later events redraw both parts,
 * reading the level and the needed amount from the service each time. Without a service nothing is
 * drawn or subscribed.
 */
#include "core/ui/ExperienceLevelDisplay.h"

#include <string>

#include "core/context/CoreGameplayContext.h"
#include "core/services/experience/ExperienceService.h"
#include "engine/core/MainThread.h"

namespace game {

void ExperienceLevelDisplay::Init(const CoreGameplayContext& context) {
    ENGINE_ASSERT_MAIN_THREAD();
    _experienceService = context.ExperienceService();
    if (!_experienceService) return;
    UpdateExperienceVisuals(0);
    _experienceChangedSubscription =
        _experienceService->ExperienceChanged.Add([this](int total) { OnExperienceChanged(total); });
}

void ExperienceLevelDisplay::OnDestroy() {
    _experienceChangedSubscription.Dispose();
}

void ExperienceLevelDisplay::OnExperienceChanged(int totalExperience) {
    ENGINE_ASSERT_MAIN_THREAD();
    UpdateExperienceVisuals(totalExperience);
}

// The amount is progress within the current level, since it is divided by what that level needs.
// With levels of 10 and 20 points, earning 12 leaves 2, and the bar shows 2 / 20 = 0.1.
void ExperienceLevelDisplay::UpdateExperienceVisuals(std::int64_t totalExperience) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!_experienceService) return;
    if (_levelText) _levelText->SetText("Lv " + std::to_string(_experienceService->GetCurrentLevel()));
    if (!_experienceProgressFillImage) return;
    const float needed = _experienceService->GetNextLevelXpNeeded();
    // Nothing left to collect (the last level): a full bar rather than a division by zero.
    _experienceProgressFillImage->SetFillAmount(needed > 0 ? static_cast<float>(totalExperience) / needed
                                                           : 1.0f);
}

}  // namespace game
