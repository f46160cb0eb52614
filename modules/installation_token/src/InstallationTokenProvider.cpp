/*
 * Gives the installation its token: Initialize looks in the store and either takes the stored
 * text, strips the hyphens from it, or has StoreNewToken make a fresh one. Each of these paths
 * fills _cachedToken, which GetToken copies out and Dispose clears. Store turns a
 * std::runtime_error from the store into a logged false, so a failed write does not stop
 * Initialize; a std::logic_error reaches the caller.
 */
#include "installation_token/api/InstallationTokenProvider.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/MainThread.h"
#include "installation_token/implementation/Uuid7.h"

namespace qmodules::installation_token {

InstallationTokenProvider::InstallationTokenProvider(
    std::shared_ptr<secure_storage::AbstractSecureStorage> secureStorage)
    : _secureStorage(std::move(secureStorage)),
      _logger(value_logger::Logger::GetLogger<InstallationTokenProvider>(true)) {
    // Tests the member, since the parameter has already been moved from.
    if (!_secureStorage) throw std::invalid_argument("Secure storage cannot be null.");
}

std::string InstallationTokenProvider::Abbreviate(const std::string& token) {
    std::string shown;
    // Hyphens are skipped before counting, so "0-190a1b2" and "0190a1b2" both give "0190..."; a
    // text with fewer digits is shown whole.
    for (char c : token) {
        if (shown.size() == 4) break;
        if (c != '-') shown += c;
    }
    return shown + "...";
}

std::string InstallationTokenProvider::GenerateNewToken() {
    std::string text = Uuid7::String();
    std::erase(text, '-');
    return text;
}

void InstallationTokenProvider::StoreNewToken() {
    const std::string token = GenerateNewToken();
    if (Store(token)) _logger.LogInfo("Generated and stored new token: {0}", Abbreviate(token));
    // Runs whether or not the write succeeded, so the provider has a token even when the store
    // cannot write.
    _cachedToken.emplace(token);
}

bool InstallationTokenProvider::Store(const std::string& token) {
    try {
        _secureStorage->Set(TokenKey, token);
        return true;
    } catch (const std::runtime_error& e) {
        // Without a writable store every launch is a new installation; this one still has a token.
        _logger.LogError(
            "The installation token could not be stored ({0}); this run goes on with it in memory.",
            std::string(e.what()));
        return false;
    }
}

void InstallationTokenProvider::Initialize() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (_cachedToken) {
        _logger.LogWarning("Already initialized.");
        return;
    }
    if (!_secureStorage->Contains(TokenKey)) {
        StoreNewToken();
        _logger.LogInfo("InstallationToken initialized.");
        return;
    }
    std::string stored;
    std::string unusable;
    try {
        stored = _secureStorage->Get(TokenKey).value_or("");
    } catch (const std::runtime_error& e) {
        unusable = e.what();  // an entry of another kind
    }
    std::string fixed = stored;
    std::erase(fixed, '-');
    // The first reason found is kept: after a failed Get, stored is still empty too, and without
    // the test of unusable the exception's text would be overwritten here.
    if (unusable.empty() && fixed.empty()) unusable = "it is empty or holds only hyphens";
    // Measures the text as stored, hyphens included: one hyphen and 2000 digits count as 2001
    // bytes.
    if (unusable.empty() && stored.size() > secure_storage::AbstractSecureStorage::MaxValueBytes) {
        unusable = "it takes " + std::to_string(stored.size()) + " bytes, more than the secure store keeps";
    }
    if (!unusable.empty()) {
        // Caching it would fail, or fail to be written back, on every launch: a fresh token is the
        // only way forward.
        _logger.LogWarning("Stored token is unusable ({0}); replacing it with a new token.", unusable);
        StoreNewToken();
    } else if (fixed.size() != stored.size()) {
        // A failed write is already logged in Store; the token without hyphens is cached either
        // way.
        Store(fixed);
        _cachedToken.emplace(fixed);
        _logger.LogInfo("Fixed existing token by removing hyphens: {0} -> {1}", Abbreviate(stored),
                        Abbreviate(fixed));
    } else {
        _cachedToken.emplace(stored);
        _logger.LogInfo("Retrieved existing token: {0}", Abbreviate(stored));
    }
    _logger.LogInfo("InstallationToken initialized.");
}

InstallationTokenData InstallationTokenProvider::GetToken() const {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!_cachedToken) throw std::logic_error("Token not initialized. Call Initialize() first.");
    return *_cachedToken;
}

void InstallationTokenProvider::Dispose() {
    // Only the copy in memory goes; a later Initialize looks in the store again.
    _cachedToken.reset();
    _logger.LogInfo("InstallationToken disposed.");
}

}  // namespace qmodules::installation_token
