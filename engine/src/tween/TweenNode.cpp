/*
 * Turns a playhead time into visible state. RenderAt picks the round and the time within it, then
 * RenderRound either eases and applies that (a leaf) or converts it into playheads for the
 * children (a sequence), which go through RenderAt in turn. Step advances a root, and Finish or
 * Kill ends it. Callbacks can kill the root in mid-render, so the code asks RootKilled after
 * running them and stops early.
 */
#include "TweenNode.h"

#include <algorithm>
#include <cmath>

namespace engine::tween::detail {
namespace {
// Float deltas summed over many frames fall a hair short of round durations (18 frames of 1/60 s
// against 0.3 s); this keeps such a tween from needing one more frame.
constexpr double kEndTolerance = 1e-6;
}  // namespace

bool TweenNode::OwnersAlive() const {
    return std::all_of(ownerChecks.begin(), ownerChecks.end(), [](const auto& alive) { return alive(); });
}

// Kill ignores nested nodes, so whether a child may go on is decided by the topmost sequence. A
// parent that no longer exists counts as killed. `holder` keeps each parent alive while `node`
// points into it.
bool TweenNode::RootKilled() const {
    const TweenNode* node = this;
    std::shared_ptr<SequenceNode> holder;
    while (node->nested) {
        holder = node->parent.lock();
        if (!holder) return true;
        node = holder.get();
    }
    return node->killed;
}

void TweenNode::RenderAt(double t) {
    double total = TotalDuration();
    t = std::clamp(t, 0.0, total);
    double local = t - delay;
    if (local < 0) {
        // Still waiting; once started, going back into the delay shows the start.
        if (!started) return;
        local = 0;
    }
    if (!started) {
        started = true;
        if (onStart) onStart();
        if (RootKilled()) return;
    }

    double d = CycleDuration();
    int cycle = 0;
    double roundLocal = 0;
    if (d <= 0) {
        // A round without length has no position inside it, so a finite tween goes straight to its
        // last round.
        cycle = loops < 0 ? 0 : loops - 1;
    } else {
        // With d = 2 and loops = 3, local 5 gives round 2 at time 1. Local 6 would floor to a
        // fourth round, so it is held at the end of round 2 instead.
        double rounds = std::floor(local / d);
        if (loops >= 0 && rounds >= loops) {
            cycle = loops - 1;
            roundLocal = d;
        } else {
            // An endless tween has no upper bound on its rounds; the cap keeps the cast within
            // int.
            rounds = std::min(rounds, 1e9);
            cycle = static_cast<int>(rounds);
            roundLocal = local - rounds * d;
        }
    }

    bool fresh = lastCycle < 0;
    bool restarting = false;
    if (lastCycle >= 0 && cycle != lastCycle) {
        // Close the round being left at its edge, so that its children and callbacks reach it.
        bool forward = cycle > lastCycle;
        // Only the round being left is closed. A jump from round 0 to round 3 renders the end of 0
        // and then 3, with nothing for 1 and 2.
        RenderRound(forward ? static_cast<float>(d) : 0.f, Mirrored(lastCycle), false, false);
        if (RootKilled()) return;
        fresh = true;
        restarting = forward && loopType == LoopType::Restart;
    }
    RenderRound(static_cast<float>(roundLocal), Mirrored(cycle), fresh, restarting);
    lastCycle = cycle;
    if (RootKilled()) return;
    if (onUpdate) onUpdate();

    // A nested node never gets past the first check in Step, so its completion is noticed here.
    // The flag makes it happen once, even if the playhead moves back and returns.
    if (nested && !completed && t + kEndTolerance >= total) {
        completed = true;
        if (onComplete) onComplete();
        ResolveAwaiters(true);
    }
}

double TweenNode::Step(float delta) {
    if (killed || paused || nested) return 0;
    if (!OwnersAlive()) {
        Kill(false);
        return 0;
    }
    stepped = true;
    elapsed += delta;
    double total = TotalDuration();
    // The total of an endless tween is infinite, so this branch is never taken for it.
    if (elapsed + kEndTolerance >= total) {
        // At elapsed 1.02 of a total of 1, about 0.02 is handed back. The tolerance can let a
        // tween end slightly before its total, hence the floor at 0.
        double unused = std::max(0.0, elapsed - total);
        elapsed = total;
        RenderAt(total);
        if (!killed) Finish();
        return unused;
    }
    RenderAt(elapsed);
    return 0;
}

void TweenNode::JumpToEnd() {
    if (loops >= 0) {
        elapsed = TotalDuration();
        RenderAt(elapsed);
        return;
    }
    // An endless tween ends the round it is in.
    if (!started) RenderAt(delay);
    if (killed) return;
    int cycle = std::max(lastCycle, 0);
    // RenderAt cannot show the end of an endless tween's round, because a time exactly on the edge
    // floors into the next round.
    RenderRound(CycleDuration(), Mirrored(cycle), lastCycle < 0, false);
    lastCycle = cycle;
    if (!killed && onUpdate) onUpdate();
}

void TweenNode::Kill(bool complete) {
    if (killed || nested) return;
    // A tween whose owner is gone must not touch its target again, not even to finish.
    if (complete && !OwnersAlive()) complete = false;
    if (complete) {
        JumpToEnd();
        // Callbacks run by the jump may have killed the tween already; finishing it again would
        // repeat its end callbacks.
        if (!killed) Finish();
        return;
    }
    // Set before any callback runs, so that a Kill from inside onKill returns at once.
    killed = true;
    Abandon();
    if (onKill) onKill();
    ResolveAwaiters(false);
}

// Both flags are set before the callbacks, which makes a Kill from onComplete do nothing. Awaiters
// are resolved last, after onComplete and onKill have run.
void TweenNode::Finish() {
    completed = true;
    killed = true;
    Abandon();
    if (onComplete) onComplete();
    if (onKill) onKill();
    ResolveAwaiters(true);
}

void TweenNode::Abandon() {}

void TweenNode::ResolveAwaiters(bool completedNormally) {
    // The list is emptied first, so code triggered by a source finds no awaiters left to resolve a
    // second time.
    auto waiting = std::move(awaiters);
    awaiters.clear();
    for (auto& source : waiting) {
        if (completedNormally) {
            source->TrySetResult();
        } else {
            source->TrySetCanceled();
        }
    }
}

void LeafNode::RenderRound(float local, bool mirrored, bool /*freshRound*/, bool /*restarting*/) {
    // Zero duration counts as already at the end. Mirroring flips p before easing, so a backwards
    // round retraces the same curve.
    float p = duration > 0 ? std::clamp(local / duration, 0.f, 1.f) : 1.f;
    if (mirrored) p = 1.f - p;
    // Capture runs once, right before the first apply and thus after the delay, not when the tween
    // is created.
    if (!_captured) {
        _captured = true;
        if (capture) capture();
    }
    if (apply) apply(Evaluate(ease, p));
}

bool SequenceNode::OwnersAlive() const {
    if (!TweenNode::OwnersAlive()) return false;
    return std::all_of(_items.begin(), _items.end(),
                       [](const Item& item) { return !item.node || item.node->OwnersAlive(); });
}

// Marks children directly, since Kill refuses nested nodes; their onKill is not called. Awaits on
// an unfinished child are cancelled.
void SequenceNode::Abandon() {
    for (auto& item : _items) {
        if (!item.node || item.node->killed) continue;
        item.node->killed = true;
        item.node->Abandon();
        item.node->ResolveAwaiters(item.node->completed);
    }
}

void SequenceNode::Add(double start, std::shared_ptr<TweenNode> node, std::function<void()> callback) {
    double end = start + (node ? node->TotalDuration() : 0.0);
    // upper_bound inserts after items with an equal start, so items that share a start stay in the
    // order they were added.
    auto at = std::upper_bound(_items.begin(), _items.end(), start,
                               [](double s, const Item& item) { return s < item.start; });
    _items.insert(at, Item{start, std::move(node), std::move(callback), -1});
    ExtendTo(end);
}

void SequenceNode::RenderRound(float local, bool mirrored, bool freshRound, bool restarting) {
    const double d = _duration;
    float p = d > 0 ? std::clamp(static_cast<float>(local / d), 0.f, 1.f) : 1.f;
    if (mirrored) p = 1.f - p;
    // With d = 4 and linear ease, local 1 gives tau 1, or tau 3 in a mirrored round.
    const double tau = d * Evaluate(ease, p);

    if (restarting) {
        // Put every child back to its start, latest first, so that earlier children win.
        for (auto it = _items.rbegin(); it != _items.rend(); ++it) {
            if (!it->node || it->lastLocal <= 0) continue;
            it->lastLocal = 0;
            it->node->RenderAt(0);
            if (RootKilled()) return;
        }
        _lastTau = 0;
    }

    // Callbacks fire when the playhead passes them going forwards (never in a backwards round); a
    // fresh round passes its start.
    const double previous = freshRound ? -1.0 : _lastTau;
    // Equality counts as forwards: in a fresh round rendered at tau 0, a callback at start 0
    // passes because -1 < 0 <= 0.
    if (tau >= _lastTau) {
        for (auto& item : _items) {
            if (!item.node) {
                bool passed = !mirrored && previous < item.start && item.start <= tau;
                if (passed && item.callback) item.callback();
            } else if (item.lastLocal >= 0 || tau >= item.start) {
                double childLocal = std::clamp(tau - item.start, 0.0, item.node->TotalDuration());
                // A child whose playhead has not moved is left alone, so a finished one stops
                // writing over what later children apply.
                if (childLocal == item.lastLocal) continue;
                item.lastLocal = childLocal;
                item.node->RenderAt(childLocal);
            }
            if (RootKilled()) return;
        }
    } else {
        // Going backwards, later children are rewound first, so the earliest has the last word on
        // a value they share.
        for (auto it = _items.rbegin(); it != _items.rend(); ++it) {
            if (!it->node || it->lastLocal < 0) continue;
            double childLocal = std::clamp(tau - it->start, 0.0, it->node->TotalDuration());
            if (childLocal == it->lastLocal) continue;
            it->lastLocal = childLocal;
            it->node->RenderAt(childLocal);
            if (RootKilled()) return;
        }
    }
    _lastTau = tau;
}

}  // namespace engine::tween::detail
