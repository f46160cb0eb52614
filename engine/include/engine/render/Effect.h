#pragma once
// Effect: one small visual effect on a scene object's transform and sprite renderers, as an
// Animator or a ClipAnimation plays it. An effect is a description (copyable, shareable); playing
// it is an EffectPlayback, owned by the component that plays it and advanced by that component's
// frame hooks, so it dies with its object.
//
// Targets: the sprite renderers of the object and its descendants (inactive ones included), read
// when a playback starts; On(renderer) narrows an effect to one renderer. A Fade that is not
// narrowed also fades the world texts of the object and its descendants, so a label vanishes with
// what it labels.
//
// Kinds and what they leave behind when they run to their end:
//   Squash      the object's local scale punched by `punch` (x and y, relative to the scale at the
//               start) and back; ends at the starting scale.
//   Flash       the additive flash colour set to `color` and faded out; ends at the flash colour
//               the renderers had before.
//   Fade        the colour alpha moved to `alpha`; stays there.
//   SpriteSwap  the sprite set at once; stays. ColorSwap: the colour (rgba) set at once; stays.
//   Callback    `step(progress)` at the start (0), on every advance and at the end (1); `onEnd`
//               once, when it ends or its player stops it (not when the player is hidden or
//               destroyed: teardown calls nothing).
//   Wait        nothing, for `duration` (a pause inside a clip).
// An effect advances on its player's clock (game time unless the player is set to real time);
// InRealTime() makes it advance on real time whatever the player's clock, so that it plays on while
// the game is paused (a death behind the popup it opens).
// Main thread only.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"

namespace engine {
class SceneObject;
}

namespace engine::render {

enum class EffectKind { Squash, Flash, Fade, SpriteSwap, ColorSwap, Callback, Wait };
std::string_view EnumName(EffectKind kind);

struct Effect {
    EffectKind kind = EffectKind::Wait;
    float duration = 0;                        // seconds; 0 applies the end at once
    Vec2 punch{};                              // Squash
    Color color{};                             // Flash: the flash at its start; ColorSwap: the colour set
    float alpha = 1;                           // Fade: the target alpha
    SpritePtr sprite;                          // SpriteSwap
    std::function<void(float progress)> step;  // Callback
    std::function<void()> onEnd;               // Callback
    Handle<SpriteRenderer> target;             // empty: every renderer of the object
    bool realTime = false;                     // advances on real time (see InRealTime)

    static Effect Squash(Vec2 punch = {0.25f, -0.2f}, float duration = 0.25f);
    static Effect Flash(Color color = Color::White(), float duration = 0.15f);
    static Effect Fade(float alpha, float duration = 0.25f);
    static Effect SpriteSwap(SpritePtr sprite);
    static Effect ColorSwap(Color color);
    static Effect Callback(float duration, std::function<void(float progress)> step,
                           std::function<void()> onEnd = {});
    static Effect Wait(float duration);

    // Narrows the effect to one renderer.
    Effect& On(Handle<SpriteRenderer> renderer) {
        target = std::move(renderer);
        return *this;
    }
    Effect& InRealTime() {
        realTime = true;
        return *this;
    }
    // Squash and Flash are transient: the object is back at rest when they end.
    bool IsTransient() const { return kind == EffectKind::Squash || kind == EffectKind::Flash; }
};

// How a playback that has not reached its end is stopped.
enum class EffectStop {
    Settle,   // transient effects put back what they changed; the others stay where they stand
    Restore,  // everything the effect changed goes back to what it was at its start
};

// One playing effect. Starting applies progress 0; Advance consumes time and hands back what it
// did not use once the effect has ended.
class EffectPlayback {
  public:
    // `held`: the effect plays for as long as its owner holds it (a bool is true): transient ones
    // and callbacks start over when they end, the others hold their end.
    EffectPlayback(std::shared_ptr<const Effect> effect, SceneObject& object, bool held);

    const Effect& GetEffect() const { return *_effect; }
    bool Finished() const { return _finished; }
    // Advances by `seconds`; returns the time not used (0 unless the effect ended in it).
    float Advance(float seconds);
    // Ends the playback early (does nothing once finished); `notify` runs a callback's onEnd.
    void Stop(EffectStop how, bool notify = true);

  private:
    struct Saved {
        Handle<SpriteRenderer> renderer;
        Color color;
        Color flash;
        SpritePtr sprite;
        ShapeKind shape;
    };
    struct SavedText {
        Handle<WorldText> text;
        Color color;
    };
    void Apply(float progress);
    void Finish();
    void RestoreTargets(bool everything);

    std::shared_ptr<const Effect> _effect;
    Handle<SceneObject> _object;
    std::vector<Saved> _saved;
    std::vector<SavedText> _savedTexts;
    Vec3 _baseScale{1, 1, 1};
    float _elapsed = 0;
    bool _held = false;
    bool _finished = false;
};

}  // namespace engine::render
