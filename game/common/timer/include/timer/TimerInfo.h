#pragma once
// What a timer is: finite (ends once after TimeRange seconds, optionally calling back every Period
// as well) or endless periodic. Seconds are scaled game time.
#include <cstdint>
#include <functional>
#include <string_view>

namespace game {

enum class TimerDurationType : std::int32_t { Finite = 0, Infinite = 1 };

std::string_view EnumName(TimerDurationType value);

struct TimerInfo {
    // An endless periodic timer.
    TimerInfo(float period, std::function<void(float)> periodicCallback)
        : DurationType(TimerDurationType::Infinite),
          WithPeriodicUpdate(true),
          Period(period),
          TimeRange(0),
          PeriodicCallback(std::move(periodicCallback)) {}
    // A finite timer, periodic as well when withPeriodicUpdate is true.
    TimerInfo(bool withPeriodicUpdate, float period, float timeRange,
              std::function<void(float)> periodicCallback, std::function<void()> endCallback)
        : DurationType(TimerDurationType::Finite),
          WithPeriodicUpdate(withPeriodicUpdate),
          Period(period),
          TimeRange(timeRange),
          PeriodicCallback(std::move(periodicCallback)),
          EndCallback(std::move(endCallback)) {}

    TimerDurationType DurationType;
    bool WithPeriodicUpdate;
    float Period;
    float TimeRange;
    // Called with the overshoot: how far past zero the period had run in that pass.
    std::function<void(float)> PeriodicCallback;
    std::function<void()> EndCallback;
};

// Identifies a timer of one handler; ids are handed out 0, 1, 2... after Initialize.
class TimerId {
  public:
    explicit TimerId(std::int32_t id = 0) : _id(id) {}
    std::int32_t Value() const { return _id; }
    bool operator==(const TimerId& other) const { return _id == other._id; }

  private:
    std::int32_t _id;
};

struct FiniteTimerEntry {
    TimerId Id;
    std::function<void()> EndCallback;
    float LeftTime;
};

struct PeriodicTimerEntry {
    TimerId Id;
    float PeriodRange;
    std::function<void(float)> PeriodicCallback;
    float Period;
};

}  // namespace game

template <>
struct std::hash<game::TimerId> {
    std::size_t operator()(const game::TimerId& id) const noexcept {
        return std::hash<std::int32_t>()(id.Value());
    }
};
