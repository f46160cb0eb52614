#include <gtest/gtest.h>

#include <array>

#include "engine/assets/AssetSystem.h"
#include "engine/assets/EmbeddedFiles.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/testing/TestLoop.h"

using namespace engine;
using namespace engine::assets;

namespace {
struct SpeedSettings : SettingsAsset {
    float speed = 1;
    std::string label = "none";
    void Deserialize(const nlohmann::json& j) override {
        ReadField(j, "speed", speed);
        ReadField(j, "label", label);
    }
};

const std::array<EmbeddedFile, 3> kFiles{{
    {"settings/Fast.json", R"({"class": "SpeedSettings", "speed": 5})"},
    {"settings/Broken.json", R"({"class": "SpeedSettings", "speed": "fast"})"},
    {"resources/Configs/Hello.json", R"({"hello": 1})"},
}};

class AssetSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EmbeddedFiles::Install(kFiles);
        SettingsRegistry::Instance().Register<SpeedSettings>("SpeedSettings");
    }
    void TearDown() override { EmbeddedFiles::Uninstall(kFiles); }
    engine::testkit::TestLoop loop;
};
}  // namespace

TEST_F(AssetSystemTest, Hello) {
    AssetSystem system;
    system.RegisterTemplate("Box",
                            [](Scene& s, SceneObject* parent) { return s.CreateObject("Box", parent); });
    auto handle = system.LoadAsync("Box");
    ASSERT_TRUE(handle->IsDone());  // the catalogue is in memory: no frame to wait
    auto tmpl = std::dynamic_pointer_cast<ObjectTemplate>(handle->Result());
    ASSERT_TRUE(tmpl);
    EXPECT_EQ(tmpl->Instantiate(loop.GetScene())->Name(), "Box");
    EXPECT_EQ(system.LiveHandleCount(), 1);
    system.Release(handle);
    system.Release(handle);
    EXPECT_EQ(system.LiveHandleCount(), 0);
}

TEST_F(AssetSystemTest, SettingsAssetsReadTheirFieldsAndKeepDefaults) {
    auto asset = std::dynamic_pointer_cast<SpeedSettings>(AssetSystem::Instance().LoadNow("Fast"));
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->speed, 5);
    EXPECT_EQ(asset->label, "none");
    EXPECT_THROW(AssetSystem::Instance().LoadNow("Broken"), std::runtime_error);
}

TEST_F(AssetSystemTest, UnknownKeyFailsTheLoad) {
    for (auto completion : {LoadCompletion::Immediate, LoadCompletion::NextFrame}) {
        SCOPED_TRACE(static_cast<int>(completion));
        AssetSystem system(completion);
        auto handle = system.LoadAsync("Nope");
        std::string error;
        auto waiter = [&]() -> tasks::Task<void> {
            try {
                co_await handle->Await();
            } catch (const std::runtime_error& e) {
                error = e.what();
            }
        };
        auto t = waiter();
        loop.RunFrames(1);
        EXPECT_EQ(error, "Invalid key 'Nope'");
        EXPECT_TRUE(handle->IsDone());
        EXPECT_EQ(handle->Result(), nullptr);
    }
}

TEST_F(AssetSystemTest, DeferredLoadsCompleteAtTheNextTaskPhase) {
    AssetSystem system(LoadCompletion::NextFrame);
    system.RegisterTemplate("Box",
                            [](Scene& s, SceneObject* parent) { return s.CreateObject("Box", parent); });
    auto handle = system.LoadAsync("Box");
    EXPECT_FALSE(handle->IsDone());
    loop.RunFrames(1);
    ASSERT_TRUE(handle->IsDone());
    EXPECT_TRUE(std::dynamic_pointer_cast<ObjectTemplate>(handle->Result()));
}

TEST_F(AssetSystemTest, ALoadAfterShutdownIsCancelled) {
    AssetSystem system;
    system.RegisterTemplate("Box",
                            [](Scene& s, SceneObject* parent) { return s.CreateObject("Box", parent); });
    loop.Loop().Shutdown();
    auto handle = system.LoadAsync("Box");
    ASSERT_TRUE(handle->IsDone());
    EXPECT_EQ(handle->Result(), nullptr);
    EXPECT_THROW(std::rethrow_exception(handle->Error()), tasks::OperationCanceledException);
}

TEST_F(AssetSystemTest, TextResourcesResolveWithoutExtension) {
    EXPECT_EQ(TextResources::Load("Configs/Hello").value_or(""), R"({"hello": 1})");
    EXPECT_FALSE(TextResources::Load("Configs/Missing").has_value());
}
