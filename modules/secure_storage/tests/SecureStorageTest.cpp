#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "engine/assets/SettingsAsset.h"
#include "engine/platform/Environment.h"
#include "engine/testing/TempFolder.h"
#include "secure_storage/api/SecureStorageFactory.h"
#include "secure_storage/contextprocessor/SecureStorageContextProcessorScriptable.h"
#include "service_locator/api/ServiceLocatorContext.h"
#include "value_logger/api/Logger.h"

using namespace qmodules::secure_storage;
using namespace qmodules::value_logger;
using engine::platform::IApplicationBridge;
using engine::platform::ISharedPreferences;
using engine::platform::ISharedPreferencesEditor;
using engine::platform::PosixFileSystem;
using engine::platform::SharedPreferencesBridge;

namespace {

struct Line {
    LogLevel level;
    std::string context;
    std::string text;  // the message after the metadata
};

// Collects log entries for as long as it lives. The observer holds `this` and is static state of
// the logger, so the destructor must remove it before `lines` goes away.
class LogCapture {
  public:
    LogCapture() {
        LoggerManager::SetEntryObserver([this](LogLevel level, const LogEntry& e) {
            // The message begins after the context and the three characters of " - ". For the
            // 20-character context "AndroidSecureStorage" that is 23 past the match, which drops
            // whatever metadata comes before.
            const auto pos = e.Log.find(e.Context + " - ");
            lines.push_back({level, e.Context, e.Log.substr(pos + e.Context.size() + 3)});
        });
    }
    ~LogCapture() { LoggerManager::SetEntryObserver(nullptr); }
    bool Has(LogLevel level, const std::string& text) const {
        for (const auto& l : lines) {
            // Level and full text must both match; a message that merely contains the text does
            // not count.
            if (l.level == level && l.text == text) return true;
        }
        return false;
    }
    std::vector<Line> lines;
};

class SecureStorageTest : public ::testing::Test {
  protected:
    // A store over a fresh bridge: what a new launch of the application sees.
    std::shared_ptr<AbstractSecureStorage> Launch(bool initialize = true) {
        auto storage =
            SecureStorageFactory::Create(true, std::make_shared<SharedPreferencesBridge>(fs, folder));
        if (initialize) storage->Initialize();
        return storage;
    }

    // Must stay declared before `folder`, which is initialised from its path. It also keeps the
    // directory for the whole test.
    engine::testkit::TempFolder temp{"secure-storage"};
    std::string folder = temp.Path();
    PosixFileSystem fs;
};

// A bridge whose every call fails, as a missing platform class would.
class FailingBridge final : public IApplicationBridge {
  public:
    std::shared_ptr<ISharedPreferences> GetSharedPreferences(const std::string&, int) override {
        throw std::runtime_error("no current activity");
    }
};

// Preferences whose editor fails on "putString".
class FailingEditPreferences final : public ISharedPreferences, public IApplicationBridge {
  public:
    // Acts like an empty store: each look-up hands back the caller's default.
    std::optional<std::string> GetString(const std::string&, const std::optional<std::string>& d) override {
        return d;
    }
    bool Contains(const std::string&) override { return false; }
    std::unique_ptr<ISharedPreferencesEditor> Edit() override {
        struct Editor final : ISharedPreferencesEditor {
            // Fails before Apply is reached, so the error arises while the value is still being
            // staged.
            ISharedPreferencesEditor& PutString(const std::string&, const std::string&) override {
                throw std::runtime_error("editor is gone");
            }
            void Apply() override {}
        };
        return std::make_unique<Editor>();
    }
    std::shared_ptr<ISharedPreferences> GetSharedPreferences(const std::string&, int) override {
        // Serves as its own preferences. Aliasing an empty shared_ptr gives a non-null pointer
        // that owns nothing; an owning pointer to `this` would delete the object a second time.
        // The object must therefore outlive its users, which the shared_ptr held by the test
        // ensures.
        return std::shared_ptr<ISharedPreferences>(std::shared_ptr<void>(), this);
    }
};

}  // namespace

TEST_F(SecureStorageTest, Hello) {
    auto storage = SecureStorageFactory::Create(true, std::make_shared<SharedPreferencesBridge>(fs, folder));
    storage->Initialize();
    storage->Set("InstallationToken", "0190abcdef");
    EXPECT_TRUE(storage->Contains("InstallationToken"));
    EXPECT_EQ(storage->Get("InstallationToken"), "0190abcdef");
}

TEST_F(SecureStorageTest, ValueSizeLimitCountsUtf8Bytes) {
    const std::string twoByte = "\xC3\xA9";        // é
    const std::string threeByte = "\xE2\x82\xAC";  // €
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Row {
        const char* name;
        std::string value;
        bool stored;
    };
    // The rows sit on both sides of the limit. A check that counted characters would wrongly
    // accept 513 two-byte or 342 three-byte characters, since both are far below 1024 characters
    // but come to 1026 bytes.
    const std::vector<Row> rows = {
        {"1024 ASCII", std::string(1024, 'a'), true},
        {"1025 ASCII", std::string(1025, 'a'), false},
        {"512 two-byte (1024 bytes)", repeat(twoByte, 512), true},
        {"513 two-byte (1026 bytes)", repeat(twoByte, 513), false},
        {"341 three-byte + 1 ASCII (1024 bytes)", repeat(threeByte, 341) + "x", true},
        {"342 three-byte (1026 bytes)", repeat(threeByte, 342), false},
        {"empty", "", true},
    };
    auto storage = Launch();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new capture for each row, so a message from an earlier row cannot satisfy a later
        // check.
        LogCapture log;
        const std::string key = std::string("k-") + row.name;
        if (row.stored) {
            EXPECT_NO_THROW(storage->Set(key, row.value));
            EXPECT_EQ(storage->Get(key), row.value);
            EXPECT_TRUE(log.Has(LogLevel::INFO, "Set operation completed for key: " + key));
        } else {
            // Written as try and catch rather than EXPECT_THROW so that the message can be
            // compared too.
            try {
                storage->Set(key, row.value);
                ADD_FAILURE() << "accepted";
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), "Value exceeds 1024 bytes limit");
            }
            // The refused key must be absent altogether, not present with a shortened or empty
            // value.
            EXPECT_FALSE(storage->Contains(key));
            EXPECT_TRUE(log.Has(LogLevel::ERROR,
                                "Set operation failed: Value for key " + key + " exceeds 1024 bytes."));
        }
    }
    // What was stored is read back unchanged by the next launch.
    auto next = Launch();
    for (const auto& row : rows) {
        const std::string key = std::string("k-") + row.name;
        // Refused rows expect std::nullopt, while the "empty" row expects a present empty string,
        // so the two must still differ after a reload.
        EXPECT_EQ(next->Get(key), row.stored ? std::optional<std::string>(row.value) : std::nullopt)
            << row.name;
    }
}

TEST_F(SecureStorageTest, InvalidArgumentsAreLoggedAndRaised) {
    auto storage = Launch();
    struct Row {
        std::function<void()> call;
        std::string message;
        std::string logged;
    };
    // An empty key and a null value share one message in Set, so two rows expect the same texts.
    const std::vector<Row> rows = {
        {[&] { storage->Set("", "v"); }, "Key must be non-empty and value must not be null",
         "Invalid Set operation: Key is empty or value is null."},
        {[&] { storage->Set("k", std::nullopt); }, "Key must be non-empty and value must not be null",
         "Invalid Set operation: Key is empty or value is null."},
        {[&] { (void)storage->Get(""); }, "Key must be non-empty", "Invalid Get operation: Key is empty."},
        {[&] { (void)storage->Contains(""); }, "Key must be non-empty",
         "Invalid Contains operation: Key is empty."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.logged);
        LogCapture log;
        try {
            row.call();
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), row.message);
        }
        // Exactly one line shows that the error is not logged twice and that no completion
        // follows. ASSERT stops the test here, because the checks below index into the vector.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, LogLevel::ERROR);
        EXPECT_EQ(log.lines[0].text, row.logged);
        EXPECT_EQ(log.lines[0].context, "AndroidSecureStorage");
    }
    // "k" was used only with the null value, so this shows that the refused Set left no entry
    // behind.
    EXPECT_FALSE(storage->Contains("k"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/shared_prefs/SecureStorage.xml"));  // nothing written
}

TEST_F(SecureStorageTest, MissingKeysAndUseBeforeInitialize) {
    // Skips Initialize: reads must answer as if empty, while a write has to throw, because
    // silently losing the value would be worse than an error.
    auto storage = Launch(false);
    EXPECT_FALSE(storage->IsInitialized());
    EXPECT_EQ(storage->Get("InstallationToken"), std::nullopt);
    EXPECT_FALSE(storage->Contains("InstallationToken"));
    EXPECT_THROW(storage->Set("InstallationToken", "t"), std::logic_error);

    // Starts after the early calls, so their error messages stay out of this capture.
    LogCapture log;
    storage->Initialize();
    EXPECT_TRUE(storage->IsInitialized());
    EXPECT_TRUE(log.Has(LogLevel::INFO, "Initializing Android SecureStorage..."));
    EXPECT_TRUE(log.Has(LogLevel::INFO, "Android SecureStorage initialized successfully."));
    EXPECT_EQ(storage->Get("never-set"), std::nullopt);
    EXPECT_FALSE(storage->Contains("never-set"));
    // The same store that refused this write before Initialize now accepts it, so the earlier
    // failure left no lasting effect.
    storage->Set("InstallationToken", "t");
    EXPECT_EQ(storage->Get("InstallationToken"), "t");
}

TEST_F(SecureStorageTest, BridgeFailuresReachTheCaller) {
    auto storage = SecureStorageFactory::Create(true, std::make_shared<FailingBridge>());
    {
        LogCapture log;
        try {
            storage->Initialize();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            // The original text must arrive unwrapped; the store only logs it and rethrows.
            EXPECT_STREQ(e.what(), "no current activity");
        }
        EXPECT_TRUE(log.Has(LogLevel::FATAL,
                            "Exception during Android SecureStorage initialization: no current activity"));
    }
    EXPECT_FALSE(storage->IsInitialized());
    // After a failed Initialize the store still answers reads like one that was never opened.
    EXPECT_EQ(storage->Get("k"), std::nullopt);

    // One object plays both bridge and preferences, so Initialize succeeds here and only the later
    // edit fails.
    auto bridge = std::make_shared<FailingEditPreferences>();
    auto editing = SecureStorageFactory::Create(true, bridge);
    editing->Initialize();
    LogCapture log;
    EXPECT_THROW(editing->Set("k", "v"), std::runtime_error);
    EXPECT_FALSE(log.Has(LogLevel::INFO, "Set operation completed for key: k"));
}

TEST_F(SecureStorageTest, AValueThatCannotBeWrittenToDiskIsAFailureNotACompletion) {
    // Opened before the obstacle is created, so that only the write can fail.
    auto storage = Launch();
    // A directory where the file's temporary copy goes: the disk write fails.
    std::filesystem::create_directories(folder + "/shared_prefs/SecureStorage.xml.tmp");
    LogCapture log;
    try {
        storage->Set("InstallationToken", "0190abcdef");
        ADD_FAILURE() << "a failed write was reported as done";
    } catch (const engine::platform::FileSystemError& e) {
        EXPECT_NE(std::string(e.what()).find("could not be written"), std::string::npos) << e.what();
    }
    // Apply throws inside SetInternal, so control never gets to the completion message in Set.
    EXPECT_FALSE(log.Has(LogLevel::INFO, "Set operation completed for key: InstallationToken"));
    EXPECT_EQ(storage->Get("InstallationToken"), "0190abcdef");  // kept in memory for this run
    EXPECT_FALSE(std::filesystem::exists(folder + "/shared_prefs/SecureStorage.xml"));
}

TEST_F(SecureStorageTest, ContextProcessorRegistersAnUninitialisedStore) {
    // Loads the asset by its registered class name, which also exercises the registration macro.
    auto asset = engine::assets::SettingsRegistry::Instance().Load("SecureStorageContextProcessorScriptable");
    auto processor = std::dynamic_pointer_cast<SecureStorageContextProcessorScriptable>(asset);
    ASSERT_TRUE(processor);
    EXPECT_TRUE(processor->isLoggingEnabled);
    auto environment =
        std::make_shared<engine::platform::Environment>(std::make_shared<PosixFileSystem>(), folder);
    qmodules::service_locator::ServiceLocatorContext context;
    // The processor looks the environment up while composing, so it has to be registered before
    // PrefillContext.
    context.Set(environment);
    processor->PrefillContext(context);
    context.CompleteComposition();
    auto storage = context.Get<AbstractSecureStorage>();
    ASSERT_TRUE(storage);
    EXPECT_FALSE(storage->IsInitialized());
    EXPECT_EQ(storage->Logger.Context(), "AndroidSecureStorage");
    EXPECT_FALSE(std::filesystem::exists(folder + "/shared_prefs"));  // nothing touched yet
    // Its values live in the environment's folder, in the preferences of the environment's bridge.
    storage->Initialize();
    storage->Set("k", "v");
    EXPECT_TRUE(std::filesystem::exists(folder + "/shared_prefs/SecureStorage.xml"));
    // Reads through the environment's own bridge, which shows the store was built over that one
    // and not over a separate copy.
    EXPECT_EQ(environment->ApplicationBridge()->GetSharedPreferences("SecureStorage", 0)->GetString("k", {}),
              "v");

    // Built from inline fields, so the false has to travel through Deserialize and the factory to
    // the store's logger.
    auto quiet = engine::assets::SettingsRegistry::Instance().Create(
        {{"class", "SecureStorageContextProcessorScriptable"}, {"isLoggingEnabled", false}});
    // A second context keeps this store apart from the one already registered above.
    qmodules::service_locator::ServiceLocatorContext other;
    other.Set(environment);
    std::dynamic_pointer_cast<SecureStorageContextProcessorScriptable>(quiet)->PrefillContext(other);
    EXPECT_FALSE(other.Get<AbstractSecureStorage>()->Logger.IsEnabled());
}
