#pragma once
// CanvasGroup: settings for a whole subtree of the interface. Its alpha multiplies the opacity of
// every graphic below it; while not interactable, no button below it reacts; while it does not
// block input, the graphics below it are not press targets (presses fall through to what lies
// beneath). Groups multiply down the hierarchy unless one ignores its parent groups. A disabled
// group has no effect. Main thread only.
#include "engine/core/Component.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {

class CanvasGroup : public Component {
  public:
    CanvasGroup() = default;

    float GetAlpha() const { return _alpha; }
    void SetAlpha(float alpha);
    bool IsInteractable() const { return _interactable; }
    void SetInteractable(bool interactable);
    bool BlocksInput() const { return _blocksInput; }
    void SetBlocksInput(bool blocks);
    bool IgnoresParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore);

  protected:
    void OnShow() override;
    void OnHide() override;

  private:
    float _alpha = 1;
    bool _interactable = true;
    bool _blocksInput = true;
    bool _ignoreParentGroups = false;
};

// The combined effect of the groups at and above an object.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksInput = true;
};
GroupState EvaluateGroups(const SceneObject& object);

}  // namespace engine::ui
