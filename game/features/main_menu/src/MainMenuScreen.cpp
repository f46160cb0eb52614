/*
 * Relays the button's click as the screen's own event and edits the score text, with each method
 * doing nothing for an empty handle.
 */
#include "main_menu/MainMenuScreen.h"

#include "engine/core/SceneObject.h"

#include <string>

namespace game {

void MainMenuScreen::OnCreate() {
    if (auto* button = playButton.Get()) {
        _playListener = button->OnClick().Add([this] { PlayButtonClicked.Invoke(); });
    }
    if (auto* text = highScoreText.Get()) text->Owner().SetActive(false);
}

// Changes the wording only; visibility is left to ShowHighScore.
void MainMenuScreen::SetHighScore(int score) {
    if (auto* text = highScoreText.Get()) text->SetText("Highest score: " + std::to_string(score));
}

void MainMenuScreen::ShowHighScore() {
    if (auto* text = highScoreText.Get()) text->Owner().SetActive(true);
}

}  // namespace game
