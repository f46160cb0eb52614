#pragma once
// The process-wide default client of an outside library, as such libraries keep one: the
// composition installs the implementation it chose (the local stand-in, or a real binding) once at
// start, and the modules reach it through the library's interface. Until one is installed, Get
// returns null. Thread-safe.
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace sdk::api {

template <class Interface>
class DefaultInstance {
  public:
    DefaultInstance() = delete;

    static std::shared_ptr<Interface> Get() {
        std::lock_guard lock(Mutex());
        return Slot();
    }
    // The installed client; std::logic_error naming `library` when there is none.
    static std::shared_ptr<Interface> Require(std::string_view library) {
        auto client = Get();
        if (!client) throw std::logic_error(std::string(library) + " has no default client installed");
        return client;
    }
    // Installs `client` (null: none) and returns the one it replaces.
    static std::shared_ptr<Interface> Set(std::shared_ptr<Interface> client) {
        std::lock_guard lock(Mutex());
        return std::exchange(Slot(), std::move(client));
    }

    // Installs a client of the implementation `Impl` (a new one by default) while alive and
    // restores the previous client after.
    template <class Impl>
    class Scoped {
      public:
        explicit Scoped(std::shared_ptr<Impl> client = std::make_shared<Impl>())
            : _client(std::move(client)), _previous(Set(_client)) {}
        ~Scoped() { Set(std::move(_previous)); }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

        Impl& operator*() const { return *_client; }
        Impl* operator->() const { return _client.get(); }
        const std::shared_ptr<Impl>& Client() const { return _client; }

      private:
        std::shared_ptr<Impl> _client;
        std::shared_ptr<Interface> _previous;
    };

  private:
    // Never destroyed: a client still used by a worker during exit finds its slot.
    static std::mutex& Mutex() {
        static auto* mutex = new std::mutex();
        return *mutex;
    }
    static std::shared_ptr<Interface>& Slot() {
        static auto* slot = new std::shared_ptr<Interface>();
        return *slot;
    }
};

}  // namespace sdk::api
