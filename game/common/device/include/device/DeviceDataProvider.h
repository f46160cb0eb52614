#pragma once
// DeviceDataProvider: owns the device record (DeviceData) in memory, loads it once from the
// persistent store under "DeviceData" and writes it back, whole, on each RequestSave. It is the
// session tracker's ISessionData.
//
// Loading never hangs on bad data and never lets a fresh record replace one it could not read: a
// stored value that cannot be decoded or parsed is moved aside as "DeviceData.corrupt", an error is
// logged and a fresh record is used; if it cannot be moved aside, saves are held back for this run.
// A read that fails before the bytes are in hand (an I/O error, something other than a file at the
// path) leaves the file alone and holds saves back for this run. Each of these is an error on the
// engine's debug log naming the file, as well as on the provider's logger.
//
// Main thread only; both awaits of the store resume there. The store must outlive the provider's
// pending saves.
#include <memory>
#include <string_view>

#include "device/DeviceData.h"
#include "engine/tasks/Task.h"
#include "persistent_storage/api/PersistentStorage.h"
#include "session_data/api/ISessionData.h"
#include "value_logger/api/Logger.h"

namespace game {

class DeviceDataProvider final : public qmodules::session_data::ISessionData {
  public:
    static constexpr std::string_view DeviceDataKey = "DeviceData";

    // Starts with a fresh record; nothing is read until InitializeAsync.
    DeviceDataProvider(std::shared_ptr<qmodules::persistent_storage::PersistentStorage> persistentStorage,
                       bool isLoggingEnabled);

    // Loads the stored record (a High read). Always completes once the store has answered.
    engine::tasks::Task<void> InitializeAsync();

    const DeviceData& Data() const { return _data; }
    void SetData(const DeviceData& data) { _data = data; }

    std::int32_t GetSessionNumber() const override { return _data.SessionNumber; }
    void SetSessionNumber(std::int32_t value) override { _data.SessionNumber = value; }
    bool GetIsCompleted() const override { return _data.IsCompleted; }
    void SetIsCompleted(bool value) override { _data.IsCompleted = value; }
    float GetSessionDuration() const override { return _data.SessionDuration; }
    void SetSessionDuration(float value) override { _data.SessionDuration = value; }
    std::int64_t GetStartTimeUtc() const override { return _data.StartTimeUtc; }
    void SetStartTimeUtc(std::int64_t value) override { _data.StartTimeUtc = value; }
    std::int64_t GetEndTimeUtc() const override { return _data.EndTimeUtc; }
    void SetEndTimeUtc(std::int64_t value) override { _data.EndTimeUtc = value; }

    std::int32_t GetHighScore() const { return _data.HighScore; }
    void SetHighScore(std::int32_t value) { _data.HighScore = value; }
    std::int32_t GetCoinsAmount() const { return _data.CoinsAmount; }
    void SetCoinsAmount(std::int32_t value) { _data.CoinsAmount = value; }
    bool GetMergeGameplayFirstSessionInitialized() const {
        return _data.MergeGameplayFirstSessionInitialized;
    }
    void SetMergeGameplayFirstSessionInitialized(bool value) {
        _data.MergeGameplayFirstSessionInitialized = value;
    }

    // Writes the record as it is now (a Normal write), without waiting; the result is not reported.
    void RequestSave() override;
    // True when the stored record could not be read or kept aside, so that nothing overwrites it.
    bool SavesHeldBack() const { return _savesHeldBack; }

  private:
    void Report(const std::string& message);
    engine::tasks::Task<void> SaveAsync();

    std::shared_ptr<qmodules::persistent_storage::PersistentStorage> _persistentStorage;
    qmodules::value_logger::Logger _logger;
    DeviceData _data;
    bool _savesHeldBack = false;
};

}  // namespace game
