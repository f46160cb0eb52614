#pragma once
// A multicast event. Add returns a Subscription that removes the handler when disposed or destroyed;
// Invoke calls the handlers over a snapshot, so a handler may add or remove handlers (a removed
// handler that is still in the snapshot is skipped). Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/IDisposable.h"
#include "engine/core/MainThread.h"

namespace engine::events {

class Subscription final : public IDisposable {
  public:
    Subscription() = default;
    explicit Subscription(std::function<void()> remove) : _remove(std::move(remove)) {}
    Subscription(Subscription&& o) noexcept : _remove(std::exchange(o._remove, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Dispose();
            _remove = std::exchange(o._remove, nullptr);
        }
        return *this;
    }
    ~Subscription() override { Dispose(); }
    void Dispose() override {
        if (auto r = std::exchange(_remove, nullptr)) r();
    }
    // Keeps the handler for the event's lifetime.
    void Release() { _remove = nullptr; }
    bool IsActive() const { return static_cast<bool>(_remove); }

  private:
    std::function<void()> _remove;
};

template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    Event() : _state(std::make_shared<State>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    [[nodiscard]] Subscription Add(Handler handler) {
        ENGINE_ASSERT_MAIN_THREAD();
        std::uint64_t id = _state->nextId++;
        _state->handlers.push_back({id, std::make_shared<Handler>(std::move(handler))});
        std::weak_ptr<State> weak = _state;
        return Subscription([weak, id] {
            if (auto s = weak.lock()) s->Remove(id);
        });
    }
    void Remove(Subscription& subscription) { subscription.Dispose(); }

    void Invoke(Args... args) const {
        ENGINE_ASSERT_MAIN_THREAD();
        auto snapshot = _state->handlers;
        for (auto& entry : snapshot) {
            if (!_state->Contains(entry.id)) continue;
            (*entry.handler)(args...);
        }
    }
    std::size_t Count() const { return _state->handlers.size(); }
    bool Empty() const { return _state->handlers.empty(); }
    void Clear() { _state->handlers.clear(); }

  private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Handler> handler;
    };
    struct State {
        std::uint64_t nextId = 1;
        std::vector<Entry> handlers;
        void Remove(std::uint64_t id) {
            std::erase_if(handlers, [id](const Entry& e) { return e.id == id; });
        }
        bool Contains(std::uint64_t id) const {
            for (const auto& e : handlers) {
                if (e.id == id) return true;
            }
            return false;
        }
    };
    std::shared_ptr<State> _state;
};

}  // namespace engine::events
