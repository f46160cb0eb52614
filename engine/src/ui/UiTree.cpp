#include "UiTree.h"

#include <algorithm>

namespace engine::ui {
namespace detail {
namespace {

void Walk(SceneObject& object, GroupState state, std::vector<GraphicEntry>& out, bool isRoot) {
    if (!object.ActiveInHierarchy()) return;
    if (!isRoot) {
        if (auto* canvas = object.GetComponentPtr<Canvas>(); canvas && !canvas->Enabled()) return;
    }
    if (auto* group = object.GetComponentPtr<CanvasGroup>(); group && group->Enabled()) {
        if (group->IgnoresParentGroups()) state = GroupState{};
        state.alpha *= group->GetAlpha();
        state.interactable = state.interactable && group->IsInteractable();
        state.blocksInput = state.blocksInput && group->BlocksInput();
    }
    for (const auto& c : object.Components()) {
        if (c->IsDestroyed() || !c->Enabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get())) out.push_back({g, state});
    }
    auto children = object.Children();
    for (const auto& child : children) Walk(*child, state, out, false);
}

void FindRoots(SceneObject& object, std::vector<Canvas*>& out) {
    if (!object.ActiveInHierarchy()) return;
    if (auto* canvas = object.GetComponentPtr<Canvas>()) {
        if (canvas->Enabled()) out.push_back(canvas);
        return;  // canvases below this one are part of its tree
    }
    for (const auto& child : object.Children()) FindRoots(*child, out);
}

}  // namespace

std::vector<Canvas*> RootCanvases(Scene& scene) {
    std::vector<Canvas*> out;
    auto roots = scene.Roots();
    for (const auto& root : roots) FindRoots(*root, out);
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->GetSortingOrder() < b->GetSortingOrder();
    });
    return out;
}

void CollectGraphics(Canvas& root, std::vector<GraphicEntry>& out) {
    Walk(root.Owner(), GroupState{}, out, true);
}

std::vector<GraphicEntry> CollectAll(Scene& scene) {
    std::vector<GraphicEntry> out;
    for (Canvas* canvas : RootCanvases(scene)) CollectGraphics(*canvas, out);
    return out;
}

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
        if (group->IgnoresParentGroups()) break;
    }
    return state;
}

}  // namespace engine::ui
