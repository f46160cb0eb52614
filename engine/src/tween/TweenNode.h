#pragma once
// The tween tree behind the Tween handles. A node is placed on a timeline by its playhead t (time
// since its start, delay included): RenderAt(t) applies the state at t. The manager moves a root's
// playhead by each frame's delta; a sequence moves its children's playheads from its own, so one
// frame's delta flows from a finishing child into the next and chained steps end on time.
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/tasks/CompletionSource.h"
#include "engine/tween/Tween.h"

namespace engine::tween::detail {

class SequenceNode;

class TweenNode : public std::enable_shared_from_this<TweenNode> {
  public:
    virtual ~TweenNode() = default;

    // Settings.
    float delay = 0;
    int loops = 1;  // -1: endless
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    TimeMode timeMode = TimeMode::Scaled;
    bool paused = false;
    std::vector<std::function<bool()>> ownerChecks;
    std::function<void()> onStart, onUpdate, onComplete, onKill;

    // State.
    std::weak_ptr<SequenceNode> parent;
    bool nested = false;
    bool stepped = false;    // a root that has taken a step
    bool started = false;    // past its delay
    bool completed = false;  // reached its end (a root: and completed)
    bool killed = false;
    double elapsed = 0;  // a root's playhead
    int lastCycle = -1;  // -1: never applied
    std::vector<std::shared_ptr<tasks::CompletionSource<void>>> awaiters;

    virtual float CycleDuration() const = 0;
    double TotalDuration() const {
        if (loops < 0) return std::numeric_limits<double>::infinity();
        return delay + static_cast<double>(CycleDuration()) * loops;
    }
    bool IsAlive() const { return !killed; }
    bool Mirrored(int cycle) const { return loopType == LoopType::Yoyo && (cycle % 2) == 1; }
    // Whether every owner of this node and of its children is alive.
    virtual bool OwnersAlive() const;

    // Applies the state at playhead t (clamped to [0, total]).
    void RenderAt(double t);

    // Root operations. Step returns the part of `delta` it did not use (once the tween ends).
    double Step(float delta);
    void Kill(bool complete);
    // Marks this node and its children dead after their root died; awaits on them end.
    virtual void Abandon();
    bool RootKilled() const;
    // Ends every await on this node: normally when it completed, else as cancelled.
    void ResolveAwaiters(bool completedNormally);

  protected:
    // Applies round-local time `local` in [0, CycleDuration()]; `mirrored` for a backwards round,
    // `freshRound` when the round has just begun.
    virtual void RenderRound(float local, bool mirrored, bool freshRound, bool restarting) = 0;

  private:
    void JumpToEnd();
    void Finish();
};

class LeafNode final : public TweenNode {
  public:
    float duration = 0;
    std::function<void()> capture;
    std::function<void(float)> apply;

    float CycleDuration() const override { return duration; }

  protected:
    void RenderRound(float local, bool mirrored, bool freshRound, bool restarting) override;

  private:
    bool _captured = false;
};

class SequenceNode final : public TweenNode {
  public:
    struct Item {
        double start = 0;
        std::shared_ptr<TweenNode> node;  // null for a callback
        std::function<void()> callback;
        double lastLocal = -1;  // the child's last playhead; -1: never applied
    };

    SequenceNode() { ease = Ease::Linear; }
    float CycleDuration() const override { return static_cast<float>(_duration); }
    bool OwnersAlive() const override;
    void Abandon() override;

    void Add(double start, std::shared_ptr<TweenNode> node, std::function<void()> callback);
    void ExtendTo(double end) {
        if (end > _duration) _duration = end;
    }
    double End() const { return _duration; }
    double LastStart() const { return _lastStart; }
    void SetLastStart(double start) { _lastStart = start; }

  protected:
    void RenderRound(float local, bool mirrored, bool freshRound, bool restarting) override;

  private:
    std::vector<Item> _items;  // sorted by start, stable
    double _duration = 0;
    double _lastStart = 0;
    double _lastTau = 0;
};

}  // namespace engine::tween::detail
