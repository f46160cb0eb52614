#pragma once
// The configuration server to ask and how: the application id, which server, the request time-out,
// the largest answer taken and the servers' origins (scheme, host and optional port; https in a
// shipped game). A settings asset ("class": "QuorvConfigServerSettings"). Main thread only.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/SettingsAsset.h"
#include "game_configuration/data/DesignTime.h"

namespace qmodules::game_configuration {

class QuorvConfigServerSettings : public engine::assets::SettingsAsset, public IValidatable {
  public:
    enum class EServerType : int { DEVELOPMENT = 0, PRODUCTION = 1 };

    struct ConfigServerData {
        std::string serverName;
        std::string appId;
        EServerType serverType = EServerType::DEVELOPMENT;
    };

    static constexpr int DEFAULT_REQUEST_TIMEOUT = 4;
    static constexpr std::size_t DEFAULT_MAX_RESPONSE_BYTES = 4 * 1024 * 1024;

    int requestTimeout = DEFAULT_REQUEST_TIMEOUT;  // seconds, for every request of a load
    // Bytes; a longer answer is refused as it arrives (and so never cached). 0: the default.
    std::size_t maxResponseBytes = DEFAULT_MAX_RESPONSE_BYTES;
    std::vector<ConfigServerData> serverOptions;
    std::string selectedServerAppId;
    EServerType selectedServerType = EServerType::DEVELOPMENT;
    int selectedIndex = 0;
    std::string productionServerOrigin = "https://configuration.production.invalid";
    std::string developmentServerOrigin = "https://configuration.development.invalid";
    // The application's version text, sent with every configuration request.
    std::string applicationVersion = "1.0.0";

    // The time-out that requests use: requestTimeout, or the default when it is not positive, so
    // that no request can wait for ever.
    int EffectiveRequestTimeout() const {
        return requestTimeout > 0 ? requestTimeout : DEFAULT_REQUEST_TIMEOUT;
    }

    std::size_t EffectiveMaxResponseBytes() const {
        return maxResponseBytes > 0 ? maxResponseBytes : DEFAULT_MAX_RESPONSE_BYTES;
    }

    bool IsValid(std::vector<std::string>& messages) const;
    void Deserialize(const nlohmann::json& fields) override;
};

std::string_view EnumName(QuorvConfigServerSettings::EServerType type);

}  // namespace qmodules::game_configuration
