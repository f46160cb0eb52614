/*
 * Tests the manager against real scene objects built in a test loop. A shared fixture supplies
 * three popups that count their hooks, and the tests send requests and then check visibility, hook
 * counts and metadata. The last test builds its own scene because it needs two popups of one type.
 */
#include <gtest/gtest.h>

#include "core/popups/PopupManager.h"
#include "engine/core/Scene.h"
#include "engine/testing/TestLoop.h"

using namespace game;

namespace {

// A popup that counts its show and hide hooks.
class CountingPopup : public BasePopup {
  public:
    int shows = 0;
    int hides = 0;

  protected:
    void OnShow() override { ++shows; }
    void OnHide() override { ++hides; }
};

// The loop is declared first and so destroyed last, after the handles into its scene.
struct Popups {
    Popups() {
        root = loop.GetScene().Instantiate([this](engine::Scene& scene, engine::SceneObject* parent) {
            auto object = scene.CreateObject("Popups", parent);
            // The manager is added before its children exist, so registration depends on the
            // creation hook running after this builder has finished.
            object->AddComponent<PopupManager>();
            for (auto type : {PopupType::Settings, PopupType::Lose, PopupType::Perks}) {
                auto child = scene.CreateObject(std::string(EnumName(type)) + "Popup", object);
                auto popup = child->AddComponent<CountingPopup>();
                popup->SetPopupType(type);
                popups.push_back(popup);
            }
            return object;
        });
        manager = root->GetComponent<PopupManager>();
    }
    // Dereferences the handle unchecked, so it may be asked only for Settings, Lose or Perks.
    CountingPopup& Of(PopupType type) { return *manager->GetPopup(type).As<CountingPopup>(); }

    engine::testkit::TestLoop loop;
    engine::Handle<engine::SceneObject> root;
    engine::Handle<PopupManager> manager;
    std::vector<engine::Handle<CountingPopup>> popups;
};

}  // namespace

TEST(PopupManagerTest, HelloShowAndHideThroughRequests) {
    Popups f;
    EXPECT_FALSE(f.manager->IsShown(PopupType::Settings));  // hidden at creation

    f.manager->SetPopupRequest(PopupRequest(PopupType::Settings, true));
    EXPECT_TRUE(f.manager->IsShown(PopupType::Settings));
    EXPECT_EQ(f.Of(PopupType::Settings).shows, 1);

    f.manager->SetPopupRequest(PopupRequest(PopupType::Settings, false));
    EXPECT_FALSE(f.manager->IsShown(PopupType::Settings));
}

TEST(PopupManagerTest, RepeatedRequestsRunNoHookTwiceAndUnknownTypesAreIgnored) {
    Popups f;
    auto& lose = f.Of(PopupType::Lose);
    // Taken as a baseline, because hiding at creation may already have run the hide hook; the
    // check below then counts only hides caused by requests.
    int hidesAtCreation = lose.hides;
    f.manager->SetPopupRequest(PopupRequest(PopupType::Lose, true));
    f.manager->SetPopupRequest(PopupRequest(PopupType::Lose, true));
    EXPECT_EQ(lose.shows, 1);
    f.manager->SetPopupRequest(PopupRequest(PopupType::Lose, false));
    f.manager->SetPopupRequest(PopupRequest(PopupType::Lose, false));
    // Two hide requests add one hide, as the second finds the object already inactive.
    EXPECT_EQ(lose.hides, hidesAtCreation + 1);

    f.manager->SetPopupRequest(PopupRequest(PopupType::Win, true));  // no win popup here
    f.manager->SetPopupRequest(PopupRequest(PopupType::Unknown, true));
    EXPECT_FALSE(f.manager->GetPopup(PopupType::Win));
}

TEST(PopupManagerTest, RequestHandsItsMetadataToThePopup) {
    Popups f;
    auto metadata = std::make_shared<const game::Metadata>(game::Metadata{{"source", 1}});
    f.manager->SetPopupRequest(PopupRequest(PopupType::Perks, true, metadata));
    // Comparing shared pointers checks identity: the popup must hold the same map, not an equal
    // copy.
    EXPECT_EQ(f.Of(PopupType::Perks).Metadata(), metadata);
    f.manager->SetPopupRequest(PopupRequest(PopupType::Perks, false));
    // The hide request has null metadata, which replaces the earlier pointer.
    EXPECT_EQ(f.Of(PopupType::Perks).Metadata(), nullptr);
}

TEST(PopupManagerTest, LaterPopupOfATypeReplacesTheEarlierWhichStaysHidden) {
    engine::testkit::TestLoop loop;
    engine::Handle<BasePopup> first, second;
    auto root = loop.GetScene().Instantiate([&](engine::Scene& scene, engine::SceneObject* parent) {
        auto object = scene.CreateObject("Popups", parent);
        object->AddComponent<PopupManager>();
        first = scene.CreateObject("A", object)->AddComponent<CountingPopup>();
        second = scene.CreateObject("B", object)->AddComponent<CountingPopup>();
        // Both types are set inside the builder, before the manager reads them as map keys.
        first->SetPopupType(PopupType::Win);
        second->SetPopupType(PopupType::Win);
        return object;
    });
    auto manager = root->GetComponent<PopupManager>();
    // B comes after A in hierarchy order, so its handle overwrites A's under Win.
    EXPECT_EQ(manager->GetPopup(PopupType::Win), second);
    manager->SetPopupRequest(PopupRequest(PopupType::Win, true));
    EXPECT_TRUE(second->IsShown());
    EXPECT_FALSE(first->IsShown());
}
