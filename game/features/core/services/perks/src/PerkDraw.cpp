/*
 * Draws rows from a list with odds set by their weights. DrawChoice shuffles a copy of the perk
 * table and hands it to GetUniqueWeighted, which repeatedly draws a position and removes it from
 * its own pool. Both weighted entry points go through DrawIndex, which turns a random number into
 * a position with IndexAt, the same walk PickAt exposes for a given number.
 */
#include "core/services/perks/PerkDraw.h"

#include <cstdint>

#include "engine/core/MainThread.h"
#include "engine/core/Random.h"
#include "utilities/ListShuffler.h"

namespace game {

namespace {

int WeightOf(const PerkDraw::Row& row) {
    return row ? row->weight : 0;
}

}  // namespace

std::vector<PerkDraw::Row> PerkDraw::DrawChoice(const config::IConfigService& configService) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto data = configService.ConfigData();
    if (!data) return {};
    std::vector<Row> list(data->perkSettings.begin(), data->perkSettings.end());
    ListShuffler::ShuffleList(list);
    return GetUniqueWeighted(list, kChoiceCount);
}

std::vector<PerkDraw::Row> PerkDraw::GetUniqueWeighted(const std::vector<Row>& source, int count) {
    ENGINE_ASSERT_MAIN_THREAD();
    std::vector<Row> result;
    std::vector<Row> pool = source;
    for (int i = 0; i < count && !pool.empty(); ++i) {
        // By position, so a row listed twice is still two separate draws.
        const int index = DrawIndex(pool);
        result.push_back(pool[index]);
        pool.erase(pool.begin() + index);
    }
    return result;
}

PerkDraw::Row PerkDraw::GetWeightedRandom(const std::vector<Row>& list) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (list.empty()) return nullptr;
    return list[DrawIndex(list)];
}

PerkDraw::Row PerkDraw::PickAt(const std::vector<Row>& list, float r) {
    if (list.empty()) return nullptr;
    return list[IndexAt(list, r)];
}

int PerkDraw::IndexAt(const std::vector<Row>& list, float r) {
    float running = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        running += static_cast<float>(WeightOf(list[i]));
        // With weights 1 and 3 the sums are 1 and 4: r = 0.5 stops at the first row and r = 2.5 at
        // the second.
        if (r <= running) return static_cast<int>(i);
    }
    return static_cast<int>(list.size()) - 1;
}

// Callers check for an empty list first, since IndexAt would give -1 for one.
int PerkDraw::DrawIndex(const std::vector<Row>& list) {
    // Summed wide: a table of large weights must not overflow before the conversion to float.
    std::int64_t total = 0;
    for (const auto& row : list) total += WeightOf(row);
    const float r = engine::Random::Range(0.0f, static_cast<float>(total));
    return IndexAt(list, r);
}

}  // namespace game
