#pragma once
// ExperienceLevelDisplay: the player level as "Lv {0}" and the experience collected within it as
// the fill of a bar (collected / needed, at most 1). At the maximum level, where nothing more is
// needed, the bar shows full. Follows ExperienceService::ExperienceChanged from Init until
// destroyed. Main thread only; the text and the image are owned by the template.
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

class CoreGameplayContext;
class ExperienceService;

class ExperienceLevelDisplay final : public engine::Component {
  public:
    // Editor fields.
    engine::Handle<engine::ui::Text> _levelText;
    engine::Handle<engine::ui::Image> _experienceProgressFillImage;

    // Without an experience service the display keeps what the template shows.
    void Init(const CoreGameplayContext& context);
    void OnExperienceChanged(int totalExperience);
    void UpdateExperienceVisuals(std::int64_t totalExperience);

  protected:
    void OnDestroy() override;

  private:
    std::shared_ptr<ExperienceService> _experienceService;
    engine::events::Subscription _experienceChangedSubscription;
};

}  // namespace game
