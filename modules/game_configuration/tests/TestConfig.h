#pragma once
// A small configuration type for the module's own tests, written the way the generator writes the
// game's: one table of rows with a field of every kind.
#include <memory>
#include <string>
#include <vector>

#include "game_configuration/api/AConfigData.h"

namespace qmodules::game_configuration::testing {

enum class TestKind : int { None = 0, Big = 642543 };

class TestRow : public ABaseConfigClass {
  public:
    int heroHealth = 0;
    float speed = 0;
    bool flag = false;
    std::string name;
    std::vector<int> lanes;
    TestKind kind = TestKind::None;

  protected:
    void ReadFields(const nlohmann::json& json) override {
        json_mapping::Read(json, "heroHealth", heroHealth);
        json_mapping::Read(json, "speed", speed);
        json_mapping::Read(json, "flag", flag);
        json_mapping::Read(json, "name", name);
        json_mapping::Read(json, "lanes", lanes);
        json_mapping::Read(json, "kind", kind);
    }
    void OnAfterDeserialize() override {
        dict.clear();
        dict.emplace("heroHealth", FieldValue::Of(heroHealth));
        dict.emplace("speed", FieldValue::Of(speed));
        dict.emplace("flag", FieldValue::Of(flag));
        dict.emplace("name", FieldValue::Of(name));
        dict.emplace("lanes", FieldValue::Of(lanes));
        dict.emplace("kind", FieldValue::Of(kind));
    }
};

class TestConfig : public AConfigData {
  public:
    std::vector<std::shared_ptr<TestRow>> rows;

    void ReadJson(const nlohmann::json& json) override { json_mapping::ReadTable(json, "rows", rows); }
    // A usable test configuration has at least one row.
    void Check(std::vector<std::string>& problems) const {
        if (rows.empty()) problems.emplace_back("\"rows\" is empty");
    }
};

}  // namespace qmodules::game_configuration::testing
