#pragma once
// AbstractSecureStorage: a few small string values by key, kept synchronously by a platform
// implementation. The front validates every call, enforces the value limit (1024 bytes of UTF-8)
// and logs; argument errors are logged once and raised as std::invalid_argument with fixed
// messages, and nothing is stored then. A failure of the implementation (a value that could not be
// written, an entry of another kind) reaches the caller as its exception, and Set then logs no
// completion. Values are stored unchanged; the protection is the platform's per-application private
// storage. Main thread only.
#include <cstddef>
#include <optional>
#include <string>

#include "engine/core/IDisposable.h"
#include "value_logger/api/Logger.h"

namespace qmodules::secure_storage {

class AbstractSecureStorage : public engine::IDisposable {
  public:
    static constexpr std::size_t MaxValueBytes = 1024;

    ~AbstractSecureStorage() override = default;

    // Set by the implementation's constructor.
    qmodules::value_logger::Logger Logger;

    // True after a successful Initialize.
    bool IsInitialized() const { return _isInitialized; }

    void Dispose() override { DisposeInternal(); }
    // Opens the platform store; its failure is logged and raised to the caller.
    virtual void Initialize() = 0;

    // `value` empty is stored; std::nullopt is the null value and refused.
    void Set(const std::string& key, const std::optional<std::string>& value);
    // The stored value, or std::nullopt when the key has none (or the store is not initialised).
    std::optional<std::string> Get(const std::string& key);
    // False as well before Initialize has succeeded.
    bool Contains(const std::string& key);

  protected:
    AbstractSecureStorage() = default;
    void SetInitialized(bool initialized) { _isInitialized = initialized; }

    virtual void DisposeInternal() {}
    virtual void SetInternal(const std::string& key, const std::string& value) = 0;
    virtual std::optional<std::string> GetInternal(const std::string& key) = 0;
    virtual bool ContainsInternal(const std::string& key) = 0;

  private:
    bool _isInitialized = false;
};

}  // namespace qmodules::secure_storage
