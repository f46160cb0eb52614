/*
 * Describes effects as plain values and plays one on a scene object. A playback captures the
 * current state when constructed and applies progress 0; its owner then feeds it time through
 * Advance, which turns elapsed time into progress. It ends once, by running out or by an early
 * Stop, and the finished flag makes later calls do nothing. Ending may put captured values back,
 * depending on the kind of effect and how it was stopped.
 */
#include "engine/render/Effect.h"

#include <cmath>

#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"

namespace engine::render {
namespace {

constexpr float kTwoPi = 6.28318530717959f;

// One stretch and a smaller counter-swing, fading out: 0 at both ends.
float PunchEnvelope(float progress) {
    // At progress 0.25 this gives 0.75, at 0.75 it gives -0.25; a punch of 0.2 thus scales by 1.15
    // and later by 0.95.
    return std::sin(progress * kTwoPi) * (1.0f - progress);
}

}  // namespace

std::string_view EnumName(EffectKind kind) {
    switch (kind) {
        case EffectKind::Squash:
            return "Squash";
        case EffectKind::Flash:
            return "Flash";
        case EffectKind::Fade:
            return "Fade";
        case EffectKind::SpriteSwap:
            return "SpriteSwap";
        case EffectKind::ColorSwap:
            return "ColorSwap";
        case EffectKind::Callback:
            return "Callback";
        case EffectKind::Wait:
            return "Wait";
    }
    return "?";
}

Effect Effect::Squash(Vec2 punch, float duration) {
    return {.kind = EffectKind::Squash, .duration = duration, .punch = punch};
}

Effect Effect::Flash(Color color, float duration) {
    return {.kind = EffectKind::Flash, .duration = duration, .color = color};
}

Effect Effect::Fade(float alpha, float duration) {
    return {.kind = EffectKind::Fade, .duration = duration, .alpha = Clamp01(alpha)};
}

Effect Effect::SpriteSwap(SpritePtr sprite) {
    return {.kind = EffectKind::SpriteSwap, .sprite = std::move(sprite)};
}

Effect Effect::ColorSwap(Color color) {
    return {.kind = EffectKind::ColorSwap, .color = color};
}

// Either function may be empty. The first step call, with 0, comes from the playback's
// constructor; a normal end calls step with 1 and then onEnd.
Effect Effect::Callback(float duration, std::function<void(float)> step, std::function<void()> onEnd) {
    return {.kind = EffectKind::Callback,
            .duration = duration,
            .step = std::move(step),
            .onEnd = std::move(onEnd)};
}

Effect Effect::Wait(float duration) {
    return {.kind = EffectKind::Wait, .duration = duration};
}

EffectPlayback::EffectPlayback(std::shared_ptr<const Effect> effect, SceneObject& object, bool held)
    : _effect(std::move(effect)), _object(object.Self()), _held(held) {
    _baseScale = object.GetTransform().LocalScale();
    auto capture = [this](const Handle<SpriteRenderer>& h) {
        if (auto* r = h.Get()) {
            _saved.push_back({h, r->GetColor(), r->GetFlashColor(), r->GetSprite(), r->GetShape()});
        }
    };
    // A target never set and one already destroyed both lock to null. owner_before tells them
    // apart: an expired pointer still has its control block, so it orders differently from an
    // empty one. Never set means the renderers found under the object are used.
    const std::weak_ptr<SpriteRenderer> none;
    const auto& target = _effect->target.Weak();
    // A squash moves only the object's scale; callbacks and pauses touch nothing.
    const bool touchesRenderers = _effect->kind != EffectKind::Callback &&
                                  _effect->kind != EffectKind::Wait && _effect->kind != EffectKind::Squash;
    if (!touchesRenderers) {
        // Nothing to capture: such an effect on a large object starts as cheaply as on a small one.
    } else if (target.owner_before(none) || none.owner_before(target)) {
        capture(_effect->target);  // narrowed: a renderer that is gone leaves nothing to act on
    } else {
        for (const auto& h : object.GetComponentsInChildren<SpriteRenderer>(true)) capture(h);
        if (_effect->kind == EffectKind::Fade) {
            for (const auto& h : object.GetComponentsInChildren<WorldText>(true)) {
                if (auto* t = h.Get()) _savedTexts.push_back({h, t->GetColor()});
            }
        }
    }
    // Follows the capture, otherwise a flash or swap would record its own colour as the one to put
    // back.
    Apply(0);
    // A zero-length effect that is not held ends inside the constructor, onEnd included, so the
    // caller may receive a playback that is already finished.
    if (_effect->duration <= 0 && !_held) Finish();
}

void EffectPlayback::Apply(float progress) {
    const Effect& e = *_effect;
    switch (e.kind) {
        case EffectKind::Squash: {
            if (auto* o = _object.Get()) {
                float k = PunchEnvelope(progress);
                o->GetTransform().SetLocalScale(
                    {_baseScale.x * (1 + e.punch.x * k), _baseScale.y * (1 + e.punch.y * k), _baseScale.z});
            }
            return;
        }
        case EffectKind::Flash:
            for (auto& s : _saved) {
                if (auto* r = s.renderer.Get())
                    r->SetFlashColor(e.color.WithAlpha(e.color.a * (1 - progress)));
            }
            return;
        case EffectKind::Fade:
            for (auto& s : _saved) {
                if (auto* r = s.renderer.Get()) {
                    // Starts from the captured alpha but keeps the current RGB, so a colour change
                    // made during the fade survives. From alpha 1 to 0.2, halfway gives 0.6.
                    r->SetColor(r->GetColor().WithAlpha(Lerp(s.color.a, e.alpha, Clamp01(progress))));
                }
            }
            for (auto& s : _savedTexts) {
                if (auto* t = s.text.Get())
                    t->SetColor(t->GetColor().WithAlpha(Lerp(s.color.a, e.alpha, Clamp01(progress))));
            }
            return;
        case EffectKind::SpriteSwap:
            for (auto& s : _saved) {
                if (auto* r = s.renderer.Get()) r->SetSprite(e.sprite);
            }
            return;
        case EffectKind::ColorSwap:
            for (auto& s : _saved) {
                if (auto* r = s.renderer.Get()) r->SetColor(e.color);
            }
            return;
        case EffectKind::Callback:
            if (e.step) e.step(progress);
            return;
        case EffectKind::Wait:
            return;
    }
}

// Returns the time left over once the effect has ended, which lets a sequence carry it into its
// next step. With duration 0.5 and 0.4 elapsed, advancing 0.3 returns 0.2.
float EffectPlayback::Advance(float seconds) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (_finished) return seconds;
    if (!_object.IsAlive()) {
        // The object went away under us: nothing to put back, nothing to call.
        _finished = true;
        return 0;
    }
    const float duration = _effect->duration;
    // A held transient or callback effect repeats; other held kinds stay at their end state until
    // stopped.
    const bool loops = _held && (_effect->IsTransient() || _effect->kind == EffectKind::Callback);
    // Guards the divisions below. A held zero-length effect stays as the constructor applied it.
    if (duration <= 0) {
        if (!_held) Finish();
        return _held ? 0 : seconds;
    }
    _elapsed += seconds;
    if (_elapsed < duration) {
        Apply(_elapsed / duration);
        return 0;
    }
    if (loops) {
        // Keeps the overshoot so the rhythm does not drift: with duration 0.5, an elapsed 1.3
        // becomes 0.3, progress 0.6. onEnd does not run on a wrap.
        _elapsed = std::fmod(_elapsed, duration);
        Apply(_elapsed / duration);
        return 0;
    }
    if (_held) {
        _elapsed = duration;
        Apply(1);
        return 0;
    }
    float left = _elapsed - duration;
    Finish();
    return left;
}

void EffectPlayback::Finish() {
    if (_finished) return;
    // Set before the calls below, so a callback that stops this same playback returns early and
    // onEnd runs once.
    _finished = true;
    Apply(1);
    // Transient effects end at rest exactly, whatever rounding the last step left.
    if (_effect->IsTransient()) RestoreTargets(false);
    if (_effect->kind == EffectKind::Callback && _effect->onEnd) _effect->onEnd();
}

// Settle puts back transient effects and leaves the rest as they stand, so a fade stopped halfway
// keeps its halfway alpha; Restore also undoes fades and swaps. A dead object gets neither
// restoring nor onEnd.
void EffectPlayback::Stop(EffectStop how, bool notify) {
    if (_finished) return;
    _finished = true;
    if (!_object.IsAlive()) return;
    if (how == EffectStop::Restore || _effect->IsTransient()) RestoreTargets(how == EffectStop::Restore);
    if (notify && _effect->kind == EffectKind::Callback && _effect->onEnd) _effect->onEnd();
}

// Squash and flash are put back either way; with the flag off, fades and swaps keep their result.
void EffectPlayback::RestoreTargets(bool everything) {
    const Effect& e = *_effect;
    switch (e.kind) {
        case EffectKind::Squash:
            // Writes the captured scale outright, so scale changes made by other code during the
            // squash are lost.
            if (auto* o = _object.Get()) o->GetTransform().SetLocalScale(_baseScale);
            return;
        case EffectKind::Flash:
            for (auto& s : _saved) {
                if (auto* r = s.renderer.Get()) r->SetFlashColor(s.flash);
            }
            return;
        case EffectKind::Fade:
            if (!everything) return;
            for (auto& s : _saved) {
                // Alpha only, as in Apply; a colour swap below restores the whole colour.
                if (auto* r = s.renderer.Get()) r->SetColor(r->GetColor().WithAlpha(s.color.a));
            }
            for (auto& s : _savedTexts) {
                if (auto* t = s.text.Get()) t->SetColor(t->GetColor().WithAlpha(s.color.a));
            }
            return;
        case EffectKind::SpriteSwap:
            if (!everything) return;
            for (auto& s : _saved) {
                if (auto* r = s.renderer.Get()) {
                    r->SetSprite(s.sprite);
                    r->SetShape(s.shape);
                }
            }
            return;
        case EffectKind::ColorSwap:
            if (!everything) return;
            for (auto& s : _saved) {
                if (auto* r = s.renderer.Get()) r->SetColor(s.color);
            }
            return;
        case EffectKind::Callback:
        case EffectKind::Wait:
            return;
    }
}

}  // namespace engine::render
