#pragma once
// Random picks from collections and shapes. Every draw comes from engine::Random (seeded by
// --seed), so a run repeats for a seed. Main thread only.
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <ranges>
#include <span>
#include <type_traits>
#include <vector>

#include "engine/core/MainThread.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace game {

// An axis-aligned box by its centre and half size.
struct Bounds {
    engine::Vec2 center;
    engine::Vec2 extents;

    engine::Vec2 Min() const { return center - extents; }
    engine::Vec2 Max() const { return center + extents; }
    static Bounds Of(std::span<const engine::Vec2> points);
};

class RandomUtility {
  public:
    // The element at a random index in [0, size); an empty collection gives T{} and draws nothing.
    // Collections that cannot be indexed are copied first.
    template <std::ranges::forward_range R>
    static auto GetRandom(const R& collection) -> std::ranges::range_value_t<R> {
        ENGINE_ASSERT_MAIN_THREAD();
        using T = std::ranges::range_value_t<R>;
        if constexpr (std::ranges::random_access_range<R> && std::ranges::sized_range<R>) {
            auto size = std::ranges::size(collection);
            if (size == 0) return T{};
            return std::ranges::begin(collection)[engine::Random::Range(0, static_cast<int>(size))];
        } else {
            std::vector<T> copy(std::ranges::begin(collection), std::ranges::end(collection));
            return GetRandom(copy);
        }
    }

    // A pick weighted by `weightSelector` (an integer weight per element):
    // - one element: that element, without asking its weight;
    // - else the weights are summed in order (one call each), r is drawn from [0, sum), and the
    //   first element with r < running sum + its weight is picked;
    // - an empty list, or weights that sum to 0 or less, give T{} without a draw.
    template <class T, class WeightFn>
    static T GetWeightedRandom(const std::vector<T>& list, WeightFn&& weightSelector) {
        ENGINE_ASSERT_MAIN_THREAD();
        if (list.size() == 1) return list.front();
        std::vector<std::int64_t> weights;
        weights.reserve(list.size());
        std::int64_t sum = 0;
        for (const T& item : list) {
            auto weight = static_cast<std::int64_t>(std::invoke(weightSelector, item));
            weights.push_back(weight);
            sum += weight;
        }
        if (sum <= 0) return T{};
        std::int64_t r = DrawBelow(sum);
        std::int64_t running = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (r < running + weights[i]) return list[i];
            running += weights[i];
        }
        return T{};
    }

    // x uniform in [centre x - extent x, centre x + extent x], then y likewise.
    static engine::Vec2 GetRandomPointInBounds(const Bounds& bounds);
    // A point inside the polygon (world points, in order): up to 100 tries in its bounds, then the
    // bounds' centre. Fewer than three points: the centre of their bounds, without a draw.
    static engine::Vec2 GetRandomPointInside(std::span<const engine::Vec2> polygon);
    // The same over any shape that can say whether it holds a point.
    static engine::Vec2 GetRandomPointInside(const Bounds& bounds,
                                             const std::function<bool(engine::Vec2)>& contains);
    // (cos a, sin a) for a = unit value x 2 pi.
    static engine::Vec2 OnUnitCircle();

    static constexpr int kPointAttempts = 100;

  private:
    // Uniform in [0, bound), bound > 0; the engine's integer range while the bound fits it.
    static std::int64_t DrawBelow(std::int64_t bound) {
        if (bound <= std::numeric_limits<int>::max())
            return engine::Random::Range(0, static_cast<int>(bound));
        return std::uniform_int_distribution<std::int64_t>(0, bound - 1)(engine::Random::Engine());
    }
};

// Whether `point` lies inside the polygon (even-odd rule; points on the edge may go either way).
bool PolygonContains(std::span<const engine::Vec2> polygon, engine::Vec2 point);

}  // namespace game
