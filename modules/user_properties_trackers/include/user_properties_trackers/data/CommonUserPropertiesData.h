#pragma once
// The Common tracker's data: the UTC date ("yyyy-MM-dd") of the last attribution change, none
// until set. Its stored form: {"installParametersUpdated":"2024-05-01"}.
#include <optional>
#include <string>
#include <tuple>

#include "user_properties/data/JsonFields.h"

namespace qmodules::user_properties_trackers {

struct CommonUserPropertiesData {
    std::optional<std::string> installParametersUpdated;

    static auto JsonFields() {
        return std::make_tuple(user_properties::JsonField(
            "installParametersUpdated", &CommonUserPropertiesData::installParametersUpdated));
    }
};

}  // namespace qmodules::user_properties_trackers
