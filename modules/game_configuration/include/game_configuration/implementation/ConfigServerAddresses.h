#pragma once
// The configuration server's request addresses and the bounds on what the server hands out.
// Module-internal.
#include <cstddef>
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

// Ids and versions are taken as the server sends them, whatever their characters (every value is
// escaped where it enters an address); only their length is bounded.
constexpr std::size_t MAX_CLIENT_ID_LENGTH = 128;
constexpr std::size_t MAX_DATA_VERSION_LENGTH = 64;

}  // namespace qmodules::game_configuration::server_addresses
