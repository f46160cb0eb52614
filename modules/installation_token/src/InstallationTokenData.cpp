/*
 * Takes over the token text and refuses an empty one, testing the member because the argument has
 * been moved from.
 */
#include "installation_token/data/InstallationTokenData.h"

#include <stdexcept>

namespace qmodules::installation_token {

InstallationTokenData::InstallationTokenData(std::string token) : _token(std::move(token)) {
    if (_token.empty()) throw std::invalid_argument("The installation token cannot be null or empty.");
}

}  // namespace qmodules::installation_token
