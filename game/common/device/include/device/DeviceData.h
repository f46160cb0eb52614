#pragma once
// DeviceData: the one persisted record of the device: the current or last session, and the game's
// high score, coin balance and first-session flag. A new record is all zeros and false.
//
// Stored form: one compact JSON object with exactly these eight members, named and ordered as the
// fields, e.g. {"SessionNumber":3,"IsCompleted":false,"SessionDuration":12.5,"StartTimeUtc":...,
// "EndTimeUtc":0,"HighScore":120,"CoinsAmount":40,"MergeGameplayFirstSessionInitialized":true}.
// Reading matches members by name; absent ones keep their zero, unknown ones are ignored.
#include <cstdint>
#include <string>
#include <string_view>

namespace game {

struct DeviceData {
    std::int32_t SessionNumber = 0;
    bool IsCompleted = false;
    float SessionDuration = 0;      // seconds
    std::int64_t StartTimeUtc = 0;  // Unix milliseconds
    std::int64_t EndTimeUtc = 0;    // Unix milliseconds; 0 while the session is open
    std::int32_t HighScore = 0;
    std::int32_t CoinsAmount = 0;
    bool MergeGameplayFirstSessionInitialized = false;

    bool operator==(const DeviceData&) const = default;
};

// The stored form of `data`. SessionDuration is written so that it reads back to the same float.
std::string ToStoredForm(const DeviceData& data);
// Parses a stored form. Throws std::runtime_error for text that is not a JSON object, a member of
// the wrong type, or a number its field cannot hold (never wrapped or cut to fit).
DeviceData ParseStoredForm(std::string_view text);

}  // namespace game
