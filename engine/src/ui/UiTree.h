#pragma once
// Walks of the interface trees shared by drawing and press routing.
#include <vector>

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine::ui::detail {

struct GraphicEntry {
    Graphic* graphic;
    GroupState groups;
};

// The graphics of a root canvas that are drawn, in drawing order, with their groups' state.
void CollectGraphics(Canvas& root, std::vector<GraphicEntry>& out);
// Every drawn graphic of the scene, in drawing order.
std::vector<GraphicEntry> CollectAll(Scene& scene);
// The element's local units to screen pixels (after layout).
render::Affine2D ToScreen(const Transform& transform);

}  // namespace engine::ui::detail
