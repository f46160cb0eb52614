#pragma once
// BossIntro: what the boss banner shows. The waves service only sets the banner's object active
// when the last wave starts and never hides it; this component on that object then plays the intro
// clip once, from its start, each time the object is shown: words that the boss is coming cross the
// combat area and leave it, and from the clip's end nothing of the banner is drawn, though its
// object stays active. The clip runs on game time, so a pause holds it; while the game is paused
// (every popup pauses it) the picture is hidden, so none of it shows behind a popup.
// Main thread only.
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ClipAnimation.h"

namespace game {

class BossIntro final : public engine::Component {
  public:
    // Template fields.
    engine::Handle<engine::SceneObject> _picture;              // the ribbon and its words
    engine::Handle<engine::render::ClipAnimation> _animation;  // the intro, on this object

    // The intro is under way (also while a pause holds it).
    bool IsPlaying() const;

  protected:
    void OnShow() override;
    void OnLateUpdate() override;

  private:
    void ShowPicture();
};

}  // namespace game
