/*
 * Tests loading of object templates, JSON settings and text resources, including bad keys, bad
 * values, reference loops and shutdown. The fixture installs a table of embedded files and
 * registers two settings classes before each test, then removes the files afterwards. Some tests
 * build their own AssetSystem to choose when loads complete, others use the shared instance or go
 * straight to the registry.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/assets/AssetSystem.h"
#include "engine/assets/EmbeddedFiles.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/assets/SettingsReference.h"
#include "engine/testing/TestLoop.h"

using namespace engine;
using namespace engine::assets;

namespace {
// The initial values serve as defaults: a key absent from the JSON leaves its field as it is.
// Fast.json gives just a speed, so the label stays "none".
struct SpeedSettings : SettingsAsset {
    float speed = 1;
    std::string label = "none";
    int laps = 0;
    void Deserialize(const nlohmann::json& j) override {
        ReadField(j, "speed", speed);
        ReadField(j, "laps", laps);
        ReadField(j, "label", label);
    }
};
// An asset that names another of its kind, so one load pulls in the next. The files below use it
// for a chain that ends, a loop of one and a loop of two.
struct LinkedSettings : SettingsAsset {
    std::shared_ptr<LinkedSettings> next;
    void Deserialize(const nlohmann::json& j) override {
        next = ReadSettingsReference<LinkedSettings>(j, "next");
    }
};

// The numeric files probe the limits of the fields. 1e39 fits a double but not a float, whose
// largest value is about 3.4e38; 3e9 is above the int maximum of 2147483647; 1e400 does not even
// fit a double. The array size must be kept in step with the entries, as a larger one would add
// empty files.
const std::array<EmbeddedFile, 12> kFiles{{
    {"settings/TooFast.json", R"({"class": "SpeedSettings", "speed": 1e39})"},
    {"settings/TooManyLaps.json", R"({"class": "SpeedSettings", "laps": 3e9})"},
    {"settings/MostLaps.json", R"({"class": "SpeedSettings", "laps": 2147483647.5, "speed": -3.4e38})"},
    {"settings/Overflow.json", R"({"class": "SpeedSettings", "speed": 1e400})"},
    {"settings/Self.json", R"({"class": "LinkedSettings", "next": "Self"})"},
    {"settings/Ping.json", R"({"class": "LinkedSettings", "next": "Pong"})"},
    {"settings/Pong.json", R"({"class": "LinkedSettings", "next": "Ping"})"},
    {"settings/Chain.json", R"({"class": "LinkedSettings", "next": "End"})"},
    {"settings/Fast.json", R"({"class": "SpeedSettings", "speed": 5})"},
    {"settings/Broken.json", R"({"class": "SpeedSettings", "speed": "fast"})"},
    {"resources/Configs/Hello.json", R"({"hello": 1})"},
    {"settings/End.json", R"({"class": "LinkedSettings"})"},
}};

class AssetSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EmbeddedFiles::Install(kFiles);
        // The names registered here must match the "class" values in the files, which is how a
        // file finds its C++ type.
        SettingsRegistry::Instance().Register<SpeedSettings>("SpeedSettings");
        SettingsRegistry::Instance().Register<LinkedSettings>("LinkedSettings");
    }
    void TearDown() override { EmbeddedFiles::Uninstall(kFiles); }
    // As a member of the fixture, the loop exists before SetUp runs and until after TearDown, and
    // each test gets a new one.
    engine::testkit::TestLoop loop;
};
}  // namespace

TEST_F(AssetSystemTest, Hello) {
    AssetSystem system;
    system.RegisterTemplate("Box",
                            [](Scene& s, SceneObject* parent) { return s.CreateObject("Box", parent); });
    auto handle = system.LoadAsync("Box");
    ASSERT_TRUE(handle->IsDone());  // the catalogue is in memory: no frame to wait
    // The result arrives as a base pointer, so the cast also checks that a template key yields an
    // ObjectTemplate.
    auto tmpl = std::dynamic_pointer_cast<ObjectTemplate>(handle->Result());
    ASSERT_TRUE(tmpl);
    EXPECT_EQ(tmpl->Instantiate(loop.GetScene())->Name(), "Box");
    EXPECT_EQ(system.LiveHandleCount(), 1);
    system.Release(handle);
    // The second release is deliberate: it must have no effect, leaving the count at 0 and not at
    // -1.
    system.Release(handle);
    EXPECT_EQ(system.LiveHandleCount(), 0);
}

TEST_F(AssetSystemTest, SettingsAssetsReadTheirFieldsAndKeepDefaults) {
    // A settings key is the file name without folder and extension, so "Fast" finds
    // settings/Fast.json.
    auto asset = std::dynamic_pointer_cast<SpeedSettings>(AssetSystem::Instance().LoadNow("Fast"));
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->speed, 5);
    EXPECT_EQ(asset->label, "none");
    // Broken.json holds text where a number is expected, and that must fail the load instead of
    // leaving the default speed.
    EXPECT_THROW(AssetSystem::Instance().LoadNow("Broken"), std::runtime_error);
    // A number no double holds is a JSON error like any other, and so is one beyond its field.
    for (const char* key : {"Overflow", "TooFast", "TooManyLaps"}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(SettingsRegistry::Instance().Load(key), std::runtime_error);
    }
    auto most = std::dynamic_pointer_cast<SpeedSettings>(SettingsRegistry::Instance().Load("MostLaps"));
    ASSERT_TRUE(most);
    // 2147483647.5 is accepted because dropping its fraction gives the int maximum. The speed of
    // -3.4e38 likewise sits just inside the float range on the negative side.
    EXPECT_EQ(most->laps, 2147483647);
    EXPECT_EQ(most->speed, -3.4e38f);
}

TEST_F(AssetSystemTest, ASettingsAssetThatRefersToItselfFailsTheLoad) {
    // Self names itself, while Ping returns to itself by way of Pong, so checking just the direct
    // reference would miss the second case.
    for (const char* key : {"Self", "Ping"}) {
        SCOPED_TRACE(key);
        try {
            SettingsRegistry::Instance().Load(key);
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            // Other load failures throw the same type, so the message is what shows that the loop
            // was detected.
            EXPECT_NE(std::string(e.what()).find("refers to itself"), std::string::npos) << e.what();
        }
    }
    // A chain without a loop still loads, and so does an asset loaded again after a failure.
    for (int i = 0; i < 2; ++i) {
        auto chain = std::dynamic_pointer_cast<LinkedSettings>(SettingsRegistry::Instance().Load("Chain"));
        ASSERT_TRUE(chain && chain->next);
        // End.json has no "next", so its pointer stays null and the chain stops there.
        EXPECT_EQ(chain->next->next, nullptr);
    }
}

TEST_F(AssetSystemTest, UnknownKeyFailsTheLoad) {
    // Both completion modes must report the same error; they may differ just in when it arrives.
    for (auto completion : {LoadCompletion::Immediate, LoadCompletion::NextFrame}) {
        SCOPED_TRACE(static_cast<int>(completion));
        AssetSystem system(completion);
        auto handle = system.LoadAsync("Nope");
        std::string error;
        // The lambda needs a name because the coroutine reaches its captures through the lambda
        // object. Called as a temporary, it would be gone when the coroutine resumed.
        auto waiter = [&]() -> tasks::Task<void> {
            try {
                co_await handle->Await();
            } catch (const std::runtime_error& e) {
                error = e.what();
            }
        };
        auto t = waiter();
        // Gives the deferred mode the frame it needs before the error is checked.
        loop.RunFrames(1);
        EXPECT_EQ(error, "Invalid key 'Nope'");
        EXPECT_TRUE(handle->IsDone());
        // A failed load still counts as done, so IsDone() alone does not promise a result.
        EXPECT_EQ(handle->Result(), nullptr);
    }
}

TEST_F(AssetSystemTest, DeferredLoadsCompleteAtTheNextTaskPhase) {
    // The same load as in Hello, but the handle must stay unfinished until a frame has run.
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
    // The shutdown comes before the load, which must then finish at once as cancelled instead of
    // waiting for a frame that will not come.
    loop.Loop().Shutdown();
    auto handle = system.LoadAsync("Box");
    ASSERT_TRUE(handle->IsDone());
    EXPECT_EQ(handle->Result(), nullptr);
    // The error is stored as an exception pointer, so it is rethrown to check its type.
    EXPECT_THROW(std::rethrow_exception(handle->Error()), tasks::OperationCanceledException);
}

TEST_F(AssetSystemTest, TextResourcesResolveWithoutExtension) {
    // The key leaves out both the "resources/" folder and the ".json" ending of the table entry. A
    // missing resource gives an empty optional, not an exception.
    EXPECT_EQ(TextResources::Load("Configs/Hello").value_or(""), R"({"hello": 1})");
    EXPECT_FALSE(TextResources::Load("Configs/Missing").has_value());
}
