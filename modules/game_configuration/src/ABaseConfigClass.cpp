/*
 * Fills a row from its JSON object on the main thread: the id first, then the other fields, then
 * the OnAfterRead hook, which a ConfigReadError skips.
 */
#include "game_configuration/api/ABaseConfigClass.h"

#include "engine/core/MainThread.h"
#include "game_configuration/data/ConfigJson.h"

namespace qmodules::game_configuration {

void ABaseConfigClass::Read(const nlohmann::json& json) {
    ENGINE_ASSERT_MAIN_THREAD();
    json_mapping::Read(json, "id", id);
    ReadFields(json);
    OnAfterRead();
}

}  // namespace qmodules::game_configuration
