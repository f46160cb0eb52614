/*
 * Turns the flat wave rows of the configuration into the ordered waves of one level and steps
 * through them as kills are reported. The constructor builds the level and makes its first wave
 * current. From then on callers pass the current wave's kill count to UpdateWaveFinished, which
 * hands over to WaveCompleted once the count reaches the wave's size. That either announces the
 * next wave or ends the level and asks for the win popup. The current wave and the finished flag
 * are the state these steps share.
 */
#include "core/services/waves/WavesService.h"

#include <map>
#include <string>
#include "engine/core/MainThread.h"

namespace game {

WavesService::WavesService(std::shared_ptr<config::IConfigService> configService,
                           std::shared_ptr<DeviceDataProvider> deviceDataProvider,
                           WinPopupRequest requestWinPopup,
                           engine::Handle<engine::SceneObject> bossIntroBanner,
                           qmodules::value_logger::Logger logger)
    : _configService(std::move(configService)),
      _deviceDataProvider(std::move(deviceDataProvider)),
      _requestWinPopup(std::move(requestWinPopup)),
      _logger(std::move(logger)),
      _bossIntroBanner(std::move(bossIntroBanner)) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Only level 0 is ever played.
    _currentLevelData = GetCurrentLevelData(0);
    // Needs the level built above. Without waves this leaves _currentWaveData null, and
    // UpdateWaveFinished then ignores every report.
    TryGetCurrentWaveData(0, _currentWaveData);
    if (!_currentWaveData) _logger.LogError("Config error, no waves for level 0");
}

LevelData WavesService::GetCurrentLevelData(int currentLevel) const {
    LevelData level;
    level.LevelNumber = currentLevel;
    auto data = _configService ? _configService->ConfigData() : nullptr;
    if (!data) return level;

    std::vector<std::shared_ptr<WaveData>> waves;  // in order of first appearance
    std::map<int, std::size_t> indexByNumber;
    for (const auto& row : data->enemyWavesSettings) {
        if (!row || row->level != currentLevel) continue;
        // Rows of one wave need not be adjacent: wave numbers 1, 0, 1 give wave 1 index 0 and wave
        // 0 index 1, and the third row joins index 0.
        auto [it, isNew] = indexByNumber.try_emplace(row->wave, waves.size());
        if (isNew) {
            waves.push_back(std::make_shared<WaveData>());
            waves.back()->WaveNumber = row->wave;
        }
        // A row without its enemy has nothing to spawn; leaving it out also keeps the wave's kill
        // target reachable.
        auto enemy = GetEnemySettings(row->enemyId);
        if (!enemy) continue;
        waves[it->second]->WaveEnemiesData.emplace_back(row->cooldownFromWaveStart, row->position,
                                                        std::move(enemy));
    }
    level.Waves.assign(waves.begin(), waves.end());
    return level;
}

std::shared_ptr<const config::EnemySettings> WavesService::GetEnemySettings(std::string_view enemyId) const {
    auto data = _configService ? _configService->ConfigData() : nullptr;
    if (data)
        for (const auto& row : data->enemySettings)
            if (row && row->id == enemyId) return row;
    _logger.LogError("Config error, no enemy with id " + std::string(enemyId));
    return nullptr;
}

// Writes waveData in every case. With 3 waves, position 2 gives the third wave and true, position
// 3 gives the third wave again but false, and position 4 or a negative one gives null and false.
bool WavesService::TryGetCurrentWaveData(long long currentWave, WaveDataPtr& waveData) const {
    const auto& waves = _currentLevelData.Waves;
    const auto count = static_cast<long long>(waves.size());
    if (currentWave >= 0 && currentWave < count) {
        waveData = waves[static_cast<std::size_t>(currentWave)];
        return true;
    }
    if (currentWave - 1 >= 0 && currentWave - 1 < count) {
        waveData = waves[static_cast<std::size_t>(currentWave - 1)];
        return false;
    }
    waveData = nullptr;
    return false;
}

void WavesService::UpdateWaveFinished(int currentWaveEnemiesKilled) {
    ENGINE_ASSERT_MAIN_THREAD();
    // The last wave can stay current after the win, so without the flag a further report would
    // request the popup again.
    if (!_currentWaveData || _levelFinished) return;
    // The size is cast to a signed type because an unsigned comparison would turn a negative kill
    // count into a huge one.
    if (currentWaveEnemiesKilled >= static_cast<long long>(_currentWaveData->WaveEnemiesData.size()))
        WaveCompleted();
}

void WavesService::WaveCompleted() {
    // The next wave is looked up at list position WaveNumber + 1: with numbers 0, 1, 2... in table
    // order that is simply the following wave.
    const bool ok = TryGetCurrentWaveData(_currentWaveData->WaveNumber + 1LL, _currentWaveData);
    if (ok) {
        // A handler may report kills and so replace _currentWaveData during Invoke; the copy keeps
        // the banner check on the wave just announced.
        auto started = _currentWaveData;
        NewWaveStarted.Invoke(started);
        WaveDataPtr after;
        if (!TryGetCurrentWaveData(started->WaveNumber + 1LL, after) && _bossIntroBanner)
            _bossIntroBanner->SetActive(true);
        return;
    }
    // Past the last wave: the level is won, and stays won.
    _levelFinished = true;
    if (_requestWinPopup) _requestWinPopup();
}

}  // namespace game
