#pragma once
// ProgressBar: the wave progress. When wave number 1..4 starts (the second to the fifth wave) it
// shows the objects listed for that wave; other numbers show nothing and nothing is hidden again
// during the run. Follows WavesService::NewWaveStarted from Init until destroyed. Main thread only.
#include <memory>
#include <vector>

#include "core/services/waves/WaveData.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/events/Event.h"

namespace game {

class CoreGameplayContext;
class WavesService;

class ProgressBar final : public engine::Component {
  public:
    // Editor fields.
    std::vector<engine::Handle<engine::SceneObject>> _wave2ObjectsToTurnOn;
    std::vector<engine::Handle<engine::SceneObject>> _wave3ObjectsToTurnOn;
    std::vector<engine::Handle<engine::SceneObject>> _wave4ObjectsToTurnOn;
    std::vector<engine::Handle<engine::SceneObject>> _wave5ObjectsToTurnOn;

    // Without a waves service nothing is followed.
    void Init(const CoreGameplayContext& context);
    // A null wave is ignored.
    void OnNewWaveStarted(const std::shared_ptr<const WaveData>& wave);

  protected:
    void OnDestroy() override;

  private:
    std::shared_ptr<WavesService> _wavesService;
    engine::events::Subscription _newWaveSubscription;
};

}  // namespace game
