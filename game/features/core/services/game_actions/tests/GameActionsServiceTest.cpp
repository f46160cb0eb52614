/*
 * Feeds small hand-made tables to GameActionsService and compares the full sequence of triggered
 * (id, times) pairs. Row and Config build the table, and a Recorder attached after construction
 * collects the events. Comparing whole sequences checks the firing order and also that no other
 * row fired.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "config/ConfigService.h"
#include "core/services/game_actions/GameActionsService.h"

using namespace game;
using config::EquipmentType;
using config::GameActionSettings;
using config::GameActionType;

namespace {

// Leaving both elementId and elementType empty makes a generic row, which is judged by the type's
// total instead of one element's count.
std::shared_ptr<GameActionSettings> Row(std::string id, GameActionType type, std::string elementId, int value,
                                        bool canBeHigher = false, std::string elementType = {}) {
    auto row = std::make_shared<GameActionSettings>();
    row->id = std::move(id);
    row->type = type;
    row->gridElementId = std::move(elementId);
    row->gridElementType = std::move(elementType);
    row->value = value;
    row->valueCanBeHigher = canBeHigher;
    return row;
}

std::shared_ptr<config::ConfigService> Config(std::vector<std::shared_ptr<GameActionSettings>> rows) {
    auto data = std::make_shared<config::ConfigData>();
    data->gameActionSettings = std::move(rows);
    return std::make_shared<config::ConfigService>(data);
}

using Fired = std::vector<std::pair<std::string, int>>;

// The handler captures `this`, so a recorder must not be moved or copied. `fired` stands before
// `sub` so that the list exists before the subscription does and outlives it.
struct Recorder {
    explicit Recorder(GameActionsService& service)
        : sub(service.GameActionTriggered.Add(
              [this](const std::string& id, int n) { fired.emplace_back(id, n); })) {}
    Fired fired;
    engine::events::Subscription sub;
};

}  // namespace

TEST(GameActionsService, Hello) {
    GameActionsService service(Config({Row("merge_any", GameActionType::GridElementCreatedWithMerge, "", 0)}),
                               nullptr, qmodules::value_logger::Logger());
    Recorder r(service);
    service.OnGridElementCreatedWithMerge(EquipmentType::Sword);
    EXPECT_EQ(r.fired, (Fired{{"merge_any", 1}}));
    EXPECT_EQ(service.GameActionsTimesTriggered().at("merge_any"), 1);
}

// Three Sword merges bring that count to 1, 2 and 3 against a value of 2: the exact row fires
// once, at 2, and the other fires at 2 and again at 3.
TEST(GameActionsService, ExactAndAtLeastCounts) {
    struct Case {
        bool canBeHigher;
        Fired expected;
    } cases[] = {
        {false, {{"sword2", 1}}},
        {true, {{"sword2", 1}, {"sword2", 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.canBeHigher);
        GameActionsService service(
            Config({Row("sword2", GameActionType::GridElementCreatedWithMerge, "Sword", 2, c.canBeHigher)}),
            nullptr, qmodules::value_logger::Logger());
        Recorder r(service);
        service.OnGridElementCreatedWithMerge(EquipmentType::Sword);
        EXPECT_TRUE(r.fired.empty());
        service.OnGridElementCreatedWithMerge(EquipmentType::Javelin);    // another id counts apart
        service.OnGridElementCreatedWithGenerator(EquipmentType::Sword);  // another type too
        service.OnGridElementCreatedWithMerge(EquipmentType::Sword);
        service.OnGridElementCreatedWithMerge(EquipmentType::Sword);
        EXPECT_EQ(r.fired, c.expected);
    }
}

// On the third call the Sword, None and Javelin checks add up to 3, so "generic3" passes together
// with "byType". It comes second although it is listed first, and "merge" stays silent because no
// merge was reported.
TEST(GameActionsService, SpecificRowsFireBeforeGenericOnesAndGenericCountTheTypeTotal) {
    GameActionsService service(
        Config({Row("generic3", GameActionType::GridElementCreatedWithGenerator, "", 3),
                Row("byType", GameActionType::GridElementCreatedWithGenerator, "", 0, false, "Javelin"),
                Row("merge", GameActionType::GridElementCreatedWithMerge, "", 0)}),
        nullptr, qmodules::value_logger::Logger());
    Recorder r(service);
    service.OnGridElementCreatedWithGenerator(EquipmentType::Sword);
    service.OnGridElementCreatedWithGenerator(EquipmentType::None);  // counts in the total only
    service.OnGridElementCreatedWithGenerator(EquipmentType::Javelin);
    EXPECT_EQ(r.fired, (Fired{{"byType", 1}, {"generic3", 1}}));
}

// The two rows have different types, which shows that ids must be unique over the whole table and
// not just within one type.
TEST(GameActionsService, RepeatedIdsAreRejected) {
    auto config = Config({Row("same", GameActionType::GridElementCreatedWithMerge, "", 0),
                          Row("same", GameActionType::GridElementCreatedWithGenerator, "", 0)});
    EXPECT_THROW(GameActionsService(config, nullptr, qmodules::value_logger::Logger()),
                 std::invalid_argument);
}

// Here the configuration service exists but holds no data; the check is still counted, finds no
// rows for its type and returns without raising anything.
TEST(GameActionsService, NoConfigurationCountsNothing) {
    GameActionsService service(
        std::make_shared<config::ConfigService>(std::shared_ptr<const config::ConfigData>()), nullptr,
        qmodules::value_logger::Logger());
    Recorder r(service);
    service.OnGridElementCreatedWithMerge(EquipmentType::Sword);
    EXPECT_TRUE(r.fired.empty());
    EXPECT_TRUE(service.GameActionsTimesTriggered().empty());
}
