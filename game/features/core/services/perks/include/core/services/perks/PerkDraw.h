#pragma once
// PerkDraw: the choice of perks offered when the player reaches a level: the perk table, copied in
// table order and shuffled, then three different rows drawn by weight. Every draw comes from
// engine::Random (seeded by --seed), so a run repeats for a seed. Stateless; main thread only.
//
// Rows are shared, never copied: the result holds the same row objects as the table. Null rows in
// a list weigh 0.
#include <memory>
#include <vector>

#include "config/IConfigService.h"
#include "config/generated/PerkSettings.h"

namespace game {

class PerkDraw {
  public:
    using Row = std::shared_ptr<const config::PerkSettings>;

    static constexpr int kChoiceCount = 3;

    // The perks of one level-up: the whole perk table shuffled, then GetUniqueWeighted(list, 3).
    // Fewer rows than three give all of them; no configuration gives none.
    static std::vector<Row> DrawChoice(const config::IConfigService& configService);

    // Up to `count` picks by GetWeightedRandom, each removed from the pool before the next, so no
    // row position is drawn twice (two rows of equal content may both be drawn). Stops early when
    // the pool runs out; a count of 0 or less gives an empty list.
    static std::vector<Row> GetUniqueWeighted(const std::vector<Row>& source, int count);

    // r uniform in [0, total weight] (both ends), then PickAt(list, r). Null for an empty list,
    // without a draw.
    static Row GetWeightedRandom(const std::vector<Row>& list);

    // The first row whose running weight sum (in float, in list order) is at least r; the last row
    // when none is (rounding, negative weights). Null for an empty list.
    static Row PickAt(const std::vector<Row>& list, float r);

  private:
    static int IndexAt(const std::vector<Row>& list, float r);
    static int DrawIndex(const std::vector<Row>& list);
};

}  // namespace game
