/*
 * Builds the request addresses of the configuration server from the settings and masks client ids
 * for the log. The data version and configuration addresses share one query, and the client id is
 * what sets the second apart.
 */
#include "game_configuration/implementation/ConfigServerAddresses.h"

#include "engine/http/HttpClient.h"

namespace qmodules::game_configuration::server_addresses {
namespace {
using engine::http::EscapeQueryValue;

std::string ConfigQuery(const QuorvConfigServerSettings& settings, std::string_view dataVersion) {
    return BaseUrl(settings) + "/config?coordinate.appId=" + EscapeQueryValue(settings.selectedServerAppId) +
           "&protocolVersion=2.0&coordinate.appVersion=" + EscapeQueryValue(settings.applicationVersion) +
           "&coordinate.dataVersion=" + EscapeQueryValue(dataVersion);
}
}  // namespace

std::string BaseUrl(const QuorvConfigServerSettings& settings) {
    // Any type but PRODUCTION, even a number outside the enumeration, takes the development
    // origin.
    const bool production = settings.selectedServerType == QuorvConfigServerSettings::EServerType::PRODUCTION;
    std::string origin = production ? settings.productionServerOrigin : settings.developmentServerOrigin;
    while (!origin.empty() && origin.back() == '/') origin.pop_back();
    // The path brings its own slash, so trailing ones are stripped first: "host//" becomes
    // "host/configuration-feeder".
    return origin + "/configuration-feeder";
}

std::string ClientIdUrl(const QuorvConfigServerSettings& settings) {
    return BaseUrl(settings) + "/clientId?appId=" + EscapeQueryValue(settings.selectedServerAppId);
}

std::string DataVersionUrl(const QuorvConfigServerSettings& settings) {
    return ConfigQuery(settings, "0.0.0");
}

std::string ConfigUrl(const QuorvConfigServerSettings& settings, std::string_view dataVersion,
                      std::string_view clientId) {
    return ConfigQuery(settings, dataVersion) + "&coordinate.clientId=" + EscapeQueryValue(clientId);
}

std::string MaskClientId(std::string_view url) {
    std::string out(url);
    constexpr std::string_view key = "clientId=";
    // "coordinate.clientId=" matches as well, since it ends in the key. An escaped '&' inside an
    // id does not end the value early.
    for (std::size_t at = out.find(key); at != std::string::npos; at = out.find(key, at)) {
        const std::size_t begin = at + key.size();
        std::size_t end = out.find('&', begin);
        if (end == std::string::npos) end = out.size();
        out.replace(begin, end - begin, MaskId(std::string_view(out).substr(begin, end - begin)));
        // Going on behind the key keeps the same match from being found again.
        at = begin;
    }
    return out;
}

std::string MaskId(std::string_view id) {
    // An id under 8 characters is hidden whole, as four shown characters would give away half of
    // it or more.
    return id.size() >= 8 ? std::string(id.substr(0, 4)) + "***" : std::string("***");
}

}  // namespace qmodules::game_configuration::server_addresses
