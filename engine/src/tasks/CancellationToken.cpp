/*
 * Carries cancellation from a source to its tokens through one shared state of flag, callback list
 * and id counter, guarded by a mutex. Register adds a callback under a fresh id, a registration
 * takes it out again by that id, and Cancel sets the flag and runs what is left. Callbacks run
 * with the mutex released, so they may register, dispose or query on the same state.
 */
#include "engine/tasks/CancellationToken.h"

#include <algorithm>

namespace engine::tasks {

CancellationRegistration& CancellationRegistration::operator=(CancellationRegistration&& other) noexcept {
    if (this != &other) {
        // The registration held so far is withdrawn first; otherwise its callback would stay
        // listed with no id left to remove it by.
        Dispose();
        _state = std::move(other._state);
        _id = other._id;
        other._id = 0;
    }
    return *this;
}

void CancellationRegistration::Dispose() {
    // Empty for a default, moved-from or already disposed registration, so repeated calls do
    // nothing.
    if (!_state) return;
    {
        std::lock_guard lock(_state->mutex);
        auto& cbs = _state->callbacks;
        cbs.erase(std::remove_if(cbs.begin(), cbs.end(), [this](const auto& e) { return e.first == _id; }),
                  cbs.end());
    }
    _state.reset();
    _id = 0;
}

bool CancellationToken::IsCancellationRequested() const {
    if (!_state) return false;
    std::lock_guard lock(_state->mutex);
    return _state->cancelled;
}

CancellationRegistration CancellationToken::Register(std::function<void()> callback) const {
    if (!_state) return {};
    std::unique_lock lock(_state->mutex);
    if (_state->cancelled) {
        // Too late to queue, so the callback runs here on the caller's thread, and the empty
        // registration returned has nothing to undo.
        lock.unlock();
        callback();
        return {};
    }
    std::uint64_t id = _state->nextId++;
    _state->callbacks.emplace_back(id, std::move(callback));
    return CancellationRegistration(_state, id);
}

std::shared_ptr<CancellationTokenSource> CancellationTokenSource::CreateLinked(
    const std::vector<CancellationToken>& tokens) {
    auto source = std::make_shared<CancellationTokenSource>();
    // The callbacks hold the new source weakly, so a long-lived parent token does not keep it
    // alive. If a token is already cancelled, Register runs the callback at once and the source is
    // returned cancelled.
    std::weak_ptr<CancellationTokenSource> weak = source;
    for (const auto& token : tokens) {
        source->_links.push_back(token.Register([weak] {
            if (auto s = weak.lock()) s->Cancel();
        }));
    }
    return source;
}

bool CancellationTokenSource::IsCancellationRequested() const {
    std::lock_guard lock(_state->mutex);
    return _state->cancelled;
}

void CancellationTokenSource::Cancel() {
    std::unique_lock lock(_state->mutex);
    if (_state->cancelled) return;
    _state->cancelled = true;
    // One callback at a time, re-reading the list, so that a registration disposed by an earlier
    // callback does not run.
    while (!_state->callbacks.empty()) {
        auto callback = std::move(_state->callbacks.front().second);
        _state->callbacks.erase(_state->callbacks.begin());
        lock.unlock();
        callback();
        lock.lock();
    }
}

void CancellationTokenSource::Dispose() {
    // The links to parent tokens go first, then the source's own callbacks are dropped without
    // being run.
    _links.clear();
    std::lock_guard lock(_state->mutex);
    _state->callbacks.clear();
}

}  // namespace engine::tasks
