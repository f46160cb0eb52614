/*
 * Lights up the wave markers in the HUD as waves begin. Init subscribes to the waves service, and
 * each new wave switches on the list of objects matching its number. Nothing is switched off here,
 * so markers stay lit once reached.
 */
#include "core/ui/ProgressBar.h"

#include "core/context/CoreGameplayContext.h"
#include "core/services/waves/WavesService.h"
#include "engine/core/MainThread.h"

namespace game {

void ProgressBar::Init(const CoreGameplayContext& context) {
    ENGINE_ASSERT_MAIN_THREAD();
    _wavesService = context.WavesService();
    if (!_wavesService) return;
    _newWaveSubscription = _wavesService->NewWaveStarted.Add(
        [this](const WavesService::WaveDataPtr& wave) { OnNewWaveStarted(wave); });
}

void ProgressBar::OnDestroy() {
    _newWaveSubscription.Dispose();
}

void ProgressBar::OnNewWaveStarted(const std::shared_ptr<const WaveData>& wave) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!wave) return;
    const std::vector<engine::Handle<engine::SceneObject>>* objects = nullptr;
    // Wave numbers count from 0, so number 1 is the second wave and selects _wave2ObjectsToTurnOn.
    // Wave 0 and numbers above 4 change nothing.
    switch (wave->WaveNumber) {
        case 1:
            objects = &_wave2ObjectsToTurnOn;
            break;
        case 2:
            objects = &_wave3ObjectsToTurnOn;
            break;
        case 3:
            objects = &_wave4ObjectsToTurnOn;
            break;
        case 4:
            objects = &_wave5ObjectsToTurnOn;
            break;
        default:
            return;
    }
    for (const auto& object : *objects)
        if (object) object->SetActive(true);
}

}  // namespace game
