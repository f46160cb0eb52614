#pragma once
// WavesService: the waves of level 0 of the wave table and which one is current. The first wave is
// current from construction; UpdateWaveFinished, called by the enemies service after each kill,
// moves to the next wave once the current one has as many kills as entries: it raises
// NewWaveStarted with the new wave and shows the boss banner when that wave is the last, or, after
// the last wave, requests the win popup (once). Waves only move forward.
//
// The win popup is requested through a callback (the popup manager's Win request) and the banner is
// a scene object set active; either may be empty/null and is then skipped. One per run; main thread
// only; handlers of NewWaveStarted run synchronously inside UpdateWaveFinished.
#include <functional>
#include <memory>
#include <string_view>

#include "config/IConfigService.h"
#include "core/services/waves/WaveData.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/events/Event.h"
#include "value_logger/api/Logger.h"

namespace game {

class DeviceDataProvider;

class WavesService final {
  public:
    using WaveDataPtr = std::shared_ptr<const WaveData>;
    using WinPopupRequest = std::function<void()>;

    WavesService(std::shared_ptr<config::IConfigService> configService,
                 std::shared_ptr<DeviceDataProvider> deviceDataProvider, WinPopupRequest requestWinPopup,
                 engine::Handle<engine::SceneObject> bossIntroBanner, qmodules::value_logger::Logger logger);

    // The current wave; null when level 0 has no waves (logged at construction).
    const WaveDataPtr& CurrentWaveData() const { return _currentWaveData; }
    const LevelData& CurrentLevelData() const { return _currentLevelData; }

    void UpdateWaveFinished(int currentWaveEnemiesKilled);

    // (the wave that just started) Not raised for the first wave.
    engine::events::Event<WaveDataPtr> NewWaveStarted;

  private:
    LevelData GetCurrentLevelData(int currentLevel) const;
    std::shared_ptr<const config::EnemySettings> GetEnemySettings(std::string_view enemyId) const;
    bool TryGetCurrentWaveData(long long currentWave, WaveDataPtr& waveData) const;
    void WaveCompleted();

    std::shared_ptr<config::IConfigService> _configService;
    std::shared_ptr<DeviceDataProvider> _deviceDataProvider;
    WinPopupRequest _requestWinPopup;
    qmodules::value_logger::Logger _logger;
    LevelData _currentLevelData;
    WaveDataPtr _currentWaveData;
    engine::Handle<engine::SceneObject> _bossIntroBanner;
    bool _levelFinished = false;
};

}  // namespace game
