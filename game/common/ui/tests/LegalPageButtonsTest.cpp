/*
 * Checks that the legal page buttons open their own address, and only while shown. The fixture
 * swaps the browser's opener for one that records addresses, so a click ends in a list the tests
 * can compare. Each test builds a canvas and a button, assigns the button to the component, then
 * hides and shows it so that the handler is armed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common_ui/LegalPageButtons.h"
#include "engine/browser/WebBrowser.h"
#include "engine/testing/TestLoop.h"
#include "engine/ui/UiFactory.h"

using namespace game;

namespace {
struct RecordingOpener : engine::browser::IWebPageOpener {
    std::vector<std::string> opened;
    bool Open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

class LegalPageButtonsTest : public ::testing::Test {
  protected:
    void SetUp() override { previous = engine::browser::WebBrowser::SetOpener(opener); }
    // The opener is shared static state, so the earlier one goes back before the next test.
    void TearDown() override { engine::browser::WebBrowser::SetOpener(previous); }
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::shared_ptr<engine::browser::IWebPageOpener> previous;
    engine::testkit::TestLoop loop;
};
}  // namespace

TEST_F(LegalPageButtonsTest, Hello) {
    auto& scene = loop.GetScene();
    auto canvas = engine::ui::CreateCanvas(scene, "Canvas");
    auto button = engine::ui::CreateButton(scene, "Privacy", &canvas->Owner(), "Privacy", {}, {});
    auto legal = button->Owner().AddComponent<PrivacyPolicyButton>();
    legal->_privacyPolicyButton = button;
    // Armed at show: the field was set after the component was added, so show it again.
    button->Owner().SetActive(false);
    button->Owner().SetActive(true);
    button->Click();
    EXPECT_EQ(opener->opened, std::vector<std::string>{PrivacyPolicyButton::PrivacyPolicyURL});
    // Searching backwards from position 0 can match only at the start, so 0 means the address
    // begins with https.
    EXPECT_EQ(PrivacyPolicyButton::PrivacyPolicyURL.rfind("https://", 0), 0u);
}

TEST_F(LegalPageButtonsTest, HidingDisarmsAndShowingArmsOnce) {
    auto& scene = loop.GetScene();
    auto canvas = engine::ui::CreateCanvas(scene, "Canvas");
    auto screen = engine::ui::CreateElement(scene, "Screen", &canvas->Owner());
    auto button = engine::ui::CreateButton(scene, "Terms", &screen->Owner(), "Terms", {}, {});
    auto legal = button->Owner().AddComponent<TermsOfServiceButton>();
    legal->_termsOfServiceButton = button;
    // The first round starts unarmed, because the field was still null when the component was
    // added; later rounds hide an armed button. Handlers that piled up would push the count past
    // 1.
    for (int i = 0; i < 4; ++i) {
        screen->Owner().SetActive(false);
        // The click event itself, which a hidden button would never raise: no handler is left.
        EXPECT_EQ(button->OnClick().Count(), 0u);
        button->OnClick().Invoke();
        screen->Owner().SetActive(true);
        EXPECT_EQ(button->OnClick().Count(), 1u);
    }
    button->Click();
    // One entry proves both points: the four invokes while hidden opened nothing, and the final
    // click ran a single handler.
    EXPECT_EQ(opener->opened, std::vector<std::string>{TermsOfServiceButton::TermsOfServiceURL});
}
