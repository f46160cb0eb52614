#pragma once
// MainMenuScreen: the component on the root of the "MainMenu" template. Pressing Play raises
// PlayButtonClicked; the high-score text stays hidden until ShowHighScore.
#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace game {

class MainMenuScreen final : public engine::Component {
  public:
    engine::Handle<engine::ui::Button> playButton;
    engine::Handle<engine::ui::Text> highScoreText;
    engine::events::Event<> PlayButtonClicked;

    void SetHighScore(int score);
    void ShowHighScore();

  protected:
    void OnCreate() override;

  private:
    engine::events::Subscription _playListener;
};

}  // namespace game
