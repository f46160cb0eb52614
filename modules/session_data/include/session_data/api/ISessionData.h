#pragma once
// ISessionData: the record of the current or last session as the session tracker sees it. Setters
// change the value in memory only; RequestSave asks the record's owner to persist it and returns at
// once. Main thread only.
#include <cstdint>

namespace qmodules::session_data {

class ISessionData {
  public:
    virtual ~ISessionData() = default;

    // Number of the current or last session; 0 before the first one.
    virtual std::int32_t GetSessionNumber() const = 0;
    virtual void SetSessionNumber(std::int32_t value) = 0;
    // Whether that session has ended.
    virtual bool GetIsCompleted() const = 0;
    virtual void SetIsCompleted(bool value) = 0;
    // Play time counted for that session, in seconds.
    virtual float GetSessionDuration() const = 0;
    virtual void SetSessionDuration(float value) = 0;
    // Start of that session, in milliseconds since the Unix epoch (UTC).
    virtual std::int64_t GetStartTimeUtc() const = 0;
    virtual void SetStartTimeUtc(std::int64_t value) = 0;
    // End of that session, in milliseconds since the Unix epoch (UTC); 0 while it is open.
    virtual std::int64_t GetEndTimeUtc() const = 0;
    virtual void SetEndTimeUtc(std::int64_t value) = 0;

    virtual void RequestSave() = 0;
};

}  // namespace qmodules::session_data
