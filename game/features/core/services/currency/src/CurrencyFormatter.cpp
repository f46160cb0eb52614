/*
 * Cuts the magnitude's decimal digits down to the leading three and picks the suffix from the
 * digit count, so further digits are dropped, not rounded: 999999 gives "999K".
 */
#include "core/services/currency/CurrencyFormatter.h"

#include <algorithm>

namespace game {

std::string CurrencyFormatter::ToShortenedCurrency(std::int64_t number) {
    // Through unsigned so that the smallest value has a magnitude too.
    const std::uint64_t magnitude = number < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(number)
                                               : static_cast<std::uint64_t>(number);
    const std::string digits = std::to_string(magnitude);
    const std::size_t n = digits.size();

    std::string result;
    result.reserve(8);
    if (number < 0) result += '-';
    if (n <= 3) {
        result += digits;
        return result;
    }

    // How many of the three digits stand before the point, 0 meaning all of them: 1050000 has
    // seven digits, so a is 1 and "105" becomes "1.05".
    const std::size_t a = n % 3;
    std::string body = digits.substr(0, 3);
    if (a > 0) {
        while (body.size() > a && body.back() == '0') body.pop_back();
        if (body.size() > a) body.insert(a, 1, '.');
    }
    result += body;

    const std::size_t k = (n - 1) / 3;
    if (n <= 15) {
        result += Order[std::min<std::size_t>(k, Order.size() - 1)];
    } else {
        // 16 to 18 digits give k 5, j 0 and "aa"; 19 digits give "ab".
        const std::size_t j = k - 5;
        result += static_cast<char>('a' + j / 26);
        result += static_cast<char>('a' + j % 26);
    }
    return result;
}

}  // namespace game
