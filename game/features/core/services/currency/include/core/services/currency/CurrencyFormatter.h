#pragma once
// CurrencyFormatter: writes an amount in a short form of at most three significant digits and a
// suffix ("1.5K", "10K", "123K", "1.05M", ... "T", then two-letter suffixes "aa", "ab", ... from 16
// digits on); amounts below 1000 are written in full, negative ones with a leading '-'. Pure and
// safe from any thread.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace game {

class CurrencyFormatter final {
  public:
    static constexpr std::array<std::string_view, 5> Order = {"", "K", "M", "B", "T"};

    static std::string ToShortenedCurrency(std::int64_t number);
};

}  // namespace game
