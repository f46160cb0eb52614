/*
 * Builds the URLs that the login and the config download send to the config server, and checks and
 * masks the values that pass through them. The three request URLs all start from BaseUrl, and
 * their parameters taken from the settings or from the login are query-escaped. Client ids and
 * data versions have to pass a length and character check before the login code uses them, and
 * client ids are shortened before they reach the log.
 */
#include "game_configuration/implementation/ConfigServerAddresses.h"

#include "engine/http/HttpClient.h"

namespace qmodules::game_configuration::server_addresses {
namespace {
using engine::http::EscapeQueryValue;

// The ranges are spelled out so that the answer does not depend on the locale. Empty text fails,
// and a text of exactly maxLength characters still passes.
bool IsPlain(std::string_view text, std::size_t maxLength, std::string_view extra) {
    if (text.empty() || text.size() > maxLength) return false;
    for (char c : text) {
        const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum && extra.find(c) == std::string_view::npos) return false;
    }
    return true;
}

std::string ConfigQuery(const QuorvConfigServerSettings& settings, std::string_view dataVersion) {
    return BaseUrl(settings) + "/config?coordinate.appId=" + EscapeQueryValue(settings.selectedServerAppId) +
           "&protocolVersion=2.0&coordinate.appVersion=" + EscapeQueryValue(settings.applicationVersion) +
           "&coordinate.dataVersion=" + EscapeQueryValue(dataVersion);
}
}  // namespace

std::string BaseUrl(const QuorvConfigServerSettings& settings) {
    const bool production = settings.selectedServerType == QuorvConfigServerSettings::EServerType::PRODUCTION;
    // Trailing slashes are stripped so that "host//" still gives "host/configuration-feeder" with
    // a single slash.
    std::string origin = production ? settings.productionServerOrigin : settings.developmentServerOrigin;
    while (!origin.empty() && origin.back() == '/') origin.pop_back();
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

// Hides the value of each "clientId=" parameter, so "clientId=abcdefghij&x=1" becomes
// "clientId=abcd***&x=1". The search goes on from the start of the masked value, behind the key
// just handled, so the loop cannot find the same key again.
std::string MaskClientId(std::string_view url) {
    std::string out(url);
    constexpr std::string_view key = "clientId=";
    for (std::size_t at = out.find(key); at != std::string::npos; at = out.find(key, at)) {
        const std::size_t begin = at + key.size();
        std::size_t end = out.find('&', begin);
        if (end == std::string::npos) end = out.size();
        out.replace(begin, end - begin, MaskId(std::string_view(out).substr(begin, end - begin)));
        at = begin;
    }
    return out;
}

// Ids under 8 characters show nothing at all, so a shown prefix of 4 leaves at least 4 characters
// hidden.
std::string MaskId(std::string_view id) {
    return id.size() >= 8 ? std::string(id.substr(0, 4)) + "***" : std::string("***");
}

bool IsValidClientId(std::string_view id) {
    return IsPlain(id, 128, "-_.");
}

bool IsValidDataVersion(std::string_view version) {
    return IsPlain(version, 64, "-_.+");
}

std::string Trimmed(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return std::string(text);
}

}  // namespace qmodules::game_configuration::server_addresses
