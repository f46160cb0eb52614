#pragma once
// Shuffles a list in place, from the end (Fisher-Yates) with draws from engine::Random: while n is
// at least 2, k is drawn from [0, n), n decreases by one and the elements at n and k swap (k may
// equal n). Lists of fewer than two elements are left alone without a draw. Main thread only.
#include <ranges>
#include <utility>

#include "engine/core/MainThread.h"
#include "engine/core/Random.h"

namespace game {

class ListShuffler {
  public:
    template <std::ranges::random_access_range R>
    requires std::ranges::sized_range<R>
    static void ShuffleList(R&& list) {
        ENGINE_ASSERT_MAIN_THREAD();
        auto n = static_cast<int>(std::ranges::size(list));
        auto begin = std::ranges::begin(list);
        while (n >= 2) {
            int k = engine::Random::Range(0, n);
            --n;
            using std::swap;
            swap(begin[n], begin[k]);
        }
    }
};

}  // namespace game
