#pragma once
// DisposableStack: the disposal stack every owner keeps. Entries are pushed in acquisition order;
// DisposeAll walks them from the newest to the oldest without popping, so the stack still holds
// them afterwards. An entry that throws ends the walk (older entries stay undisposed) and the error
// reaches the caller. Entries pushed during a walk are not part of it. Main thread only.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/IDisposable.h"
#include "engine/core/MainThread.h"

namespace engine {

class DisposableStack {
  public:
    DisposableStack() = default;
    explicit DisposableStack(std::size_t capacity) { _entries.reserve(capacity); }

    void Push(std::shared_ptr<IDisposable> disposable) {
        ENGINE_ASSERT_MAIN_THREAD();
        if (!disposable) throw std::invalid_argument("A null disposable cannot be pushed");
        _entries.push_back(std::move(disposable));
    }

    void DisposeAll() {
        ENGINE_ASSERT_MAIN_THREAD();
        for (std::size_t i = _entries.size(); i > 0; --i) {
            // A copy keeps the entry alive even if its Dispose pushes onto this stack.
            std::shared_ptr<IDisposable> entry = _entries[i - 1];
            entry->Dispose();
        }
    }

    std::size_t Count() const { return _entries.size(); }
    bool Empty() const { return _entries.empty(); }
    // Entry i, 0 being the oldest.
    const std::shared_ptr<IDisposable>& At(std::size_t index) const { return _entries.at(index); }
    // The newest entry; throws std::out_of_range when empty.
    const std::shared_ptr<IDisposable>& Peek() const {
        if (_entries.empty()) throw std::out_of_range("The disposal stack is empty");
        return _entries.back();
    }

  private:
    std::vector<std::shared_ptr<IDisposable>> _entries;
};

}  // namespace engine
