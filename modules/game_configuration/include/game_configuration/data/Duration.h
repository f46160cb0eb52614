#pragma once
// A duration for configuration data, in seconds, with a text form in its largest fitting unit
// ("1.5 minutes", "2 hours"; below one second the empty text).
#include <string>

namespace qmodules::game_configuration {

class Duration {
  public:
    enum class Interval : int { SECOND = 0, MINUTE = 1, HOUR = 2, DAY = 3, WEEK = 4 };

    float secondsValue = 0;

    Duration() = default;
    explicit Duration(float seconds) : secondsValue(seconds) {}
    virtual ~Duration() = default;

    static float Seconds(Interval interval);
    virtual std::string ToString() const;
};

}  // namespace qmodules::game_configuration
