#pragma once
// The process-wide default instance of a stand-in library's client, as the real libraries keep
// one: the application installs it once at start (with the file system and the data folder), tests
// install their own. Until one is installed, Get makes an in-memory client on first use.
// Thread-safe.
#include <memory>
#include <mutex>
#include <utility>

namespace sdk::recording {

template <class T>
class DefaultInstance {
  public:
    DefaultInstance() = delete;

    static std::shared_ptr<T> Get() {
        std::lock_guard lock(Mutex());
        auto& slot = Slot();
        if (!slot) slot = std::make_shared<T>();
        return slot;
    }
    // Null drops the installed client; the next Get makes a new in-memory one.
    static std::shared_ptr<T> Set(std::shared_ptr<T> client) {
        std::lock_guard lock(Mutex());
        return std::exchange(Slot(), std::move(client));
    }

    // Installs a client (a new in-memory one for null) while alive; restores the previous one after.
    class Scoped {
      public:
        explicit Scoped(std::shared_ptr<T> client = nullptr)
            : _client(client ? std::move(client) : std::make_shared<T>()), _previous(Set(_client)) {}
        ~Scoped() { Set(std::move(_previous)); }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

        T& operator*() const { return *_client; }
        T* operator->() const { return _client.get(); }
        const std::shared_ptr<T>& Client() const { return _client; }

      private:
        std::shared_ptr<T> _client;
        std::shared_ptr<T> _previous;
    };

  private:
    // Never destroyed: a client still used by a worker during exit finds its slot.
    static std::mutex& Mutex() {
        static auto* mutex = new std::mutex();
        return *mutex;
    }
    static std::shared_ptr<T>& Slot() {
        static auto* slot = new std::shared_ptr<T>();
        return *slot;
    }
};

}  // namespace sdk::recording
