#pragma once
// The Session tracker's data: the current session number and the counted play time of all
// sessions, in seconds. Its stored form: {"session":3,"timeSpentInGame":125.5}.
#include <cstdint>
#include <tuple>

#include "user_properties/data/JsonFields.h"

namespace qmodules::user_properties_trackers {

struct SessionUserPropertiesData {
    std::int32_t session = 0;
    float timeSpentInGame = 0;

    static auto JsonFields() {
        return std::make_tuple(
            user_properties::JsonField("session", &SessionUserPropertiesData::session),
            user_properties::JsonField("timeSpentInGame", &SessionUserPropertiesData::timeSpentInGame));
    }
};

}  // namespace qmodules::user_properties_trackers
