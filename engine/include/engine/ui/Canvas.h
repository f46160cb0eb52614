#pragma once
// Canvas: the root of an interface tree, drawn over the world in screen space. A root canvas (one
// with no canvas above it; keep it on a scene root object) covers the game frame and is scaled
// from its reference resolution (1080 x 2340 by default) so that the reference frame fits the
// screen: its scale factor is the smaller of the two ratios. The layout sets the root canvas's
// rectangle to the frame size divided by that factor, its local scale to the factor and its local
// position to the frame's centre.
// A canvas below another is an ordinary element that can hide its subtree: while disabled (or
// inactive) nothing under it is drawn or pressed. Root canvases draw in ascending sorting order,
// then in scene order; elements draw in hierarchy order, children over their parents.
// Shown canvases are registered, so finding the root canvases (every press and every drawn frame
// does) looks at the canvases only, never at the rest of the scene. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Scene;
}

namespace engine::ui {

class RectTransform;

class Canvas : public Component {
  public:
    static constexpr Vec2 kReferenceResolution{1080, 2340};

    Canvas() = default;

    Vec2 GetReferenceResolution() const { return _referenceResolution; }
    void SetReferenceResolution(Vec2 resolution);
    int GetSortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order);

    bool IsRootCanvas() const;
    // The topmost canvas at or above this one.
    Canvas* RootCanvas();
    // Screen pixels per interface unit (the root canvas's; 0 when the screen has no size).
    float ScaleFactor() const;

    // Lays out what changed in this canvas's tree (a root canvas first fits itself to the screen);
    // a canvas below another lays out its whole tree.
    void Layout();
    // Lays out what changed in every root canvas of the scene.
    static void LayoutAll(Scene& scene);
    // The scene's root canvases that are shown, in drawing order.
    static std::vector<Canvas*> RootCanvases(Scene& scene);

  protected:
    void OnCreate() override;
    void OnShow() override;
    void OnHide() override;
    void OnParentChanged() override;

  private:
    Vec2 _referenceResolution = kReferenceResolution;
    int _sortingOrder = 0;
    RectTransform* _rect = nullptr;      // its object's, once known (it lives as long as the object)
    Vec2 _fittedFrame{};                 // the frame size at the last fit
    std::uint64_t _fittedTransform = 0;  // its transform's LastChange() after the last fit
};

}  // namespace engine::ui
