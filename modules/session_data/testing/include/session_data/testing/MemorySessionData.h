/*
 * Getters and setters work directly on public fields, so a test can fill in a stored session
 * beforehand and inspect afterwards what was written.
 */
#pragma once
// A session record in memory for tests: plain fields, and a count of the saves asked for.
#include "session_data/api/ISessionData.h"

namespace qmodules::session_data::testing {

class MemorySessionData final : public ISessionData {
  public:
    std::int32_t GetSessionNumber() const override { return number; }
    void SetSessionNumber(std::int32_t v) override { number = v; }
    bool GetIsCompleted() const override { return completed; }
    void SetIsCompleted(bool v) override { completed = v; }
    float GetSessionDuration() const override { return duration; }
    void SetSessionDuration(float v) override { duration = v; }
    std::int64_t GetStartTimeUtc() const override { return start; }
    void SetStartTimeUtc(std::int64_t v) override { start = v; }
    std::int64_t GetEndTimeUtc() const override { return end; }
    void SetEndTimeUtc(std::int64_t v) override { end = v; }
    // Persists nothing and only counts, so a test can check how many saves were requested.
    void RequestSave() override { ++saves; }

    // The defaults describe a record before its first session: number 0 and no times set.
    std::int32_t number = 0;
    bool completed = false;
    float duration = 0;
    std::int64_t start = 0;
    std::int64_t end = 0;
    int saves = 0;
};

}  // namespace qmodules::session_data::testing
