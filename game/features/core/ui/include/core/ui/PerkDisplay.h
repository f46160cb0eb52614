#pragma once
// PerkDisplay: one card of the perk popup. Init fills it from a perk row (the description with the
// row's value in place of "{0}", coloured by rarity, the rarity's background, the icon when there is
// one) and arms its select button, which reports the row's id. The card is disarmed when it hides
// (with its popup), so each showing arms each card at most once; arming again replaces the earlier
// listener. A rarity outside the card's tables leaves colour and background unchanged. Main thread.
#include <functional>
#include <string>
#include <vector>

#include "config/generated/PerkSettings.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/events/Event.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

class PerkDisplay final : public engine::Component {
  public:
    using Selected = std::function<void(const std::string& perkId)>;

    // Editor fields.
    engine::Handle<engine::ui::Image> _iconImage;
    engine::Handle<engine::ui::Text> _description;
    engine::Handle<engine::ui::Button> _selectButton;
    std::vector<engine::Color> _rarityTextColors;                         // entry rarity - 1
    std::vector<engine::Handle<engine::SceneObject>> _rarityBackgrounds;  // entry rarity - 1

    void Init(const config::PerkSettings& perkSettings, engine::render::SpritePtr sprite, Selected selected);
    void SetupVisuals(const config::PerkSettings& perkSettings, engine::render::SpritePtr sprite);
    // True while a press of the select button reports a perk.
    bool IsArmed() const { return _selectSubscription.IsActive(); }

    // `description` with every "{0}" replaced by `value`.
    static std::string FormatDescription(const std::string& description, int value);

  protected:
    void OnHide() override;

  private:
    engine::events::Subscription _selectSubscription;
};

}  // namespace game
