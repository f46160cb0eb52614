#pragma once
// The advertisement service's settings. The service keeps its logger quiet: IsLoggingEnabled reads
// false whatever is stored.
#include <nlohmann/json.hpp>

namespace qmodules::ads_core {

class AdvertisementConfiguration {
  public:
    bool isLoggingEnabled = false;

    bool IsLoggingEnabled() const { return false; }

    void Deserialize(const nlohmann::json& fields);
};

}  // namespace qmodules::ads_core
