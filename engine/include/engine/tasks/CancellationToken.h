#pragma once
// Cancellation sources and tokens. A source is cancelled once; its token's registrations run inside
// Cancel(), on the cancelling thread, in registration order. A registration that is disposed before
// its callback starts never runs. The default token (None) can never be cancelled.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace engine::tasks {

// Thrown by awaits whose token was cancelled, and by ThrowIfCancellationRequested.
class OperationCanceledException : public std::runtime_error {
  public:
    OperationCanceledException() : std::runtime_error("The operation was canceled.") {}
};

namespace detail {
struct CancellationState {
    std::mutex mutex;
    bool cancelled = false;
    std::uint64_t nextId = 1;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> callbacks;
};
}  // namespace detail

class CancellationRegistration {
  public:
    CancellationRegistration() = default;
    CancellationRegistration(std::shared_ptr<detail::CancellationState> state, std::uint64_t id)
        : _state(std::move(state)), _id(id) {}
    CancellationRegistration(CancellationRegistration&& other) noexcept { *this = std::move(other); }
    CancellationRegistration& operator=(CancellationRegistration&& other) noexcept;
    CancellationRegistration(const CancellationRegistration&) = delete;
    CancellationRegistration& operator=(const CancellationRegistration&) = delete;
    ~CancellationRegistration() { Dispose(); }

    void Dispose();

  private:
    std::shared_ptr<detail::CancellationState> _state;
    std::uint64_t _id = 0;
};

class CancellationToken {
  public:
    CancellationToken() = default;
    explicit CancellationToken(std::shared_ptr<detail::CancellationState> state) : _state(std::move(state)) {}

    static CancellationToken None() { return {}; }
    bool CanBeCanceled() const { return _state != nullptr; }
    bool IsCancellationRequested() const;
    void ThrowIfCancellationRequested() const {
        if (IsCancellationRequested()) throw OperationCanceledException();
    }
    // Runs `callback` inside Cancel(); at once (before returning) when already cancelled.
    [[nodiscard]] CancellationRegistration Register(std::function<void()> callback) const;

    bool operator==(const CancellationToken& other) const { return _state == other._state; }

  private:
    std::shared_ptr<detail::CancellationState> _state;
};

class CancellationTokenSource {
  public:
    CancellationTokenSource() : _state(std::make_shared<detail::CancellationState>()) {}
    // A source that is cancelled when any of `tokens` is (and when cancelled itself).
    static std::shared_ptr<CancellationTokenSource> CreateLinked(
        const std::vector<CancellationToken>& tokens);

    CancellationToken Token() const { return CancellationToken(_state); }
    bool IsCancellationRequested() const;
    void Cancel();
    // Drops pending registrations without running them and unlinks from parent tokens.
    void Dispose();

  private:
    std::shared_ptr<detail::CancellationState> _state;
    std::vector<CancellationRegistration> _links;
};

}  // namespace engine::tasks
