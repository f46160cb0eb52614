/*
 * Flattens canvas trees into a list of graphics, parents before children, and works out the group
 * state that applies to an object. Walk carries that state down from the root, while
 * EvaluateGroups climbs from one object to its ancestors. The two must combine groups by the same
 * rules, or drawing and other users of the state would disagree.
 */
#include "UiTree.h"

#include <algorithm>

namespace engine::ui {
namespace detail {
namespace {

// The state is passed by value, so a group affects its own subtree and not its siblings. An
// inactive object, or a disabled canvas below the root, cuts off its whole subtree.
void Walk(SceneObject& object, GroupState state, std::vector<GraphicEntry>& out, bool isRoot) {
    if (!object.ActiveInHierarchy()) return;
    if (!isRoot) {
        if (auto* canvas = object.GetComponentPtr<Canvas>(); canvas && !canvas->Enabled()) return;
    }
    if (auto* group = object.GetComponentPtr<CanvasGroup>(); group && group->Enabled()) {
        // The reset comes before the group's own values are applied, so it discards the ancestors'
        // state and not its own.
        if (group->IgnoresParentGroups()) state = GroupState{};
        state.alpha *= group->GetAlpha();
        state.interactable = state.interactable && group->IsInteractable();
        state.blocksInput = state.blocksInput && group->BlocksInput();
    }
    for (const auto& c : object.Components()) {
        if (c->IsDestroyed() || !c->Enabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get())) out.push_back({g, state});
    }
    // Nothing runs during the walk that could change the tree.
    for (const auto& child : object.Children()) Walk(*child, state, out, false);
}

}  // namespace

void CollectGraphics(Canvas& root, std::vector<GraphicEntry>& out) {
    Walk(root.Owner(), GroupState{}, out, true);
}

std::vector<GraphicEntry> CollectAll(Scene& scene) {
    std::vector<GraphicEntry> out;
    for (Canvas* canvas : Canvas::RootCanvases(scene)) CollectGraphics(*canvas, out);
    return out;
}

// The images of the origin and of the two unit axes determine the whole affine map.
render::Affine2D ToScreen(const Transform& t) {
    return {t.TransformPoint({0, 0}), t.TransformVector({1, 0}), t.TransformVector({0, 1})};
}

}  // namespace detail

GroupState EvaluateGroups(const SceneObject& object) {
    GroupState state;
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        auto* group = o->GetComponentPtr<CanvasGroup>();
        if (!group || !group->Enabled()) continue;
        state.alpha *= group->GetAlpha();
        state.interactable = state.interactable && group->IsInteractable();
        state.blocksInput = state.blocksInput && group->BlocksInput();
        // Stops after this group's values are counted, which matches the reset in Walk. Alphas of
        // 0.5 here and 0.5 in a parent give 0.5 with the break and 0.25 without it.
        if (group->IgnoresParentGroups()) break;
    }
    return state;
}

}  // namespace engine::ui
