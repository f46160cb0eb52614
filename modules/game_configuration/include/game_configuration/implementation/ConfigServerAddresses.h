#pragma once
// The configuration server's request addresses and the checks on what the server hands out.
// Module-internal.
#include <string>
#include <string_view>

#include "game_configuration/configuration/QuorvConfigServerSettings.h"

namespace qmodules::game_configuration::server_addresses {

std::string BaseUrl(const QuorvConfigServerSettings& settings);
std::string ClientIdUrl(const QuorvConfigServerSettings& settings);
std::string DataVersionUrl(const QuorvConfigServerSettings& settings);
std::string ConfigUrl(const QuorvConfigServerSettings& settings, std::string_view dataVersion,
                      std::string_view clientId);
// The address with the value of every "...clientId=" query key masked, for logs.
std::string MaskClientId(std::string_view url);
// The first characters of an id and a mask, for logs.
std::string MaskId(std::string_view id);

// A client id: 1 to 128 of A-Z a-z 0-9 - _ . ; a data version: 1 to 64 of those and +.
bool IsValidClientId(std::string_view id);
bool IsValidDataVersion(std::string_view version);
// The text without surrounding ASCII white space.
std::string Trimmed(std::string_view text);

}  // namespace qmodules::game_configuration::server_addresses
