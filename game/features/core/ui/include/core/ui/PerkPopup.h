#pragma once
// PerkPopup: the choice of a perk at each level reached. Showing it draws three perk rows (the
// configuration's table, shuffled, three different rows by weight), pauses the run and fills the
// three cards; each card's icon loads through the run's asset provider and the card is armed when
// its icon has arrived (without an icon when the load fails). Selecting a card records the perk,
// resumes the run and closes the popup.
//
// Each showing has its own number: an icon that arrives after its showing ended (the popup closed,
// or the run ended) arms nothing, and a showing accepts one selection. A show request while the
// popup is shown draws nothing new; it is kept, and its choice follows as soon as the current one
// is made (the run stays paused in between). Main thread only.
#include <cstdint>
#include <string>

#include "core/popups/BasePopup.h"
#include "core/services/perks/PerkDraw.h"
#include "core/ui/PerkDisplay.h"
#include "engine/render/Sprite.h"
#include "engine/tasks/Task.h"

namespace game {

class PerkPopup final : public BasePopup {
  public:
    // Editor fields.
    engine::Handle<PerkDisplay> _perkDisplay1;
    engine::Handle<PerkDisplay> _perkDisplay2;
    engine::Handle<PerkDisplay> _perkDisplay3;

    bool PausesGame() const override { return true; }
    void OnShowRequestedWhileShown() override { ++_pendingChoices; }

    // The sprite of an asset key through the context's asset provider and token; null for an empty
    // name, a missing asset or no provider. Fails with the load's error.
    engine::tasks::Task<engine::render::SpritePtr> GetSprite(std::string spriteName);
    // Ignored unless the popup is shown: the first selection of a showing ends it.
    void OnPerkSelected(const std::string& perkId);

    // Choices requested while shown that are still to come.
    int PendingChoices() const { return _pendingChoices; }
    // The rows drawn for the current (or last) showing, in card order.
    const std::vector<PerkDraw::Row>& DrawnRows() const { return _drawnRows; }

  protected:
    void OnShow() override;

  private:
    static engine::tasks::Task<void> InitPerkDisplay(engine::Handle<PerkPopup> self,
                                                     engine::Handle<PerkDisplay> display, PerkDraw::Row row,
                                                     std::uint64_t showing);
    static engine::tasks::Task<void> CloseNextFrame(engine::Handle<PerkPopup> self, std::uint64_t showing);
    void Reopen();

    std::uint64_t _showing = 0;
    int _pendingChoices = 0;
    std::vector<PerkDraw::Row> _drawnRows;
};

}  // namespace game
