#include "game_configuration/api/ABaseConfigClass.h"

#include "game_configuration/data/ConfigJson.h"

namespace qmodules::game_configuration {

void ABaseConfigClass::Read(const nlohmann::json& json) {
    json_mapping::Read(json, "id", id);
    ReadFields(json);
    OnAfterRead();
}

}  // namespace qmodules::game_configuration
