/*
 * Checks the provider against a real secure store in a temporary folder, looking at the
 * preferences file itself as well as at the API. Storage() opens a new store over the same folder
 * at each call, so calling it again stands for the next launch. LogCapture gathers the provider's
 * messages, which show which path Initialize took and that no more than 4 digits of a token are
 * logged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <stdexcept>
#include <unordered_set>

#include "engine/assets/SettingsAsset.h"
#include "engine/platform/Environment.h"
#include "engine/platform/SharedPreferences.h"
#include "engine/testing/TempFolder.h"
#include "installation_token/api/InstallationTokenFactory.h"
#include "secure_storage/api/SecureStorageFactory.h"
#include "service_locator/api/ScriptableContextProcessor.h"
#include "service_locator/api/ServiceLocatorContext.h"

using namespace qmodules::installation_token;
using namespace qmodules::value_logger;
using engine::platform::PosixFileSystem;
using engine::platform::SharedPreferencesBridge;
using qmodules::secure_storage::AbstractSecureStorage;
using qmodules::secure_storage::SecureStorageFactory;

namespace {

// Collects the provider's log messages for as long as it lives. The observer holds this, so the
// destructor has to take it off before lines is gone, and a capture must not be copied or moved.
class LogCapture {
  public:
    LogCapture() {
        LoggerManager::SetEntryObserver([this](LogLevel level, const LogEntry& e) {
            if (e.Context != "InstallationTokenProvider") return;
            // Cuts everything up to and including "InstallationTokenProvider - ": 25 characters
            // for the name and 3 for the separator. Has can then compare the bare message.
            const auto pos = e.Log.find(e.Context + " - ");
            lines.emplace_back(level, e.Log.substr(pos + e.Context.size() + 3));
        });
    }
    ~LogCapture() { LoggerManager::SetEntryObserver(nullptr); }
    bool Has(LogLevel level, const std::string& text) const {
        for (const auto& [l, t] : lines) {
            if (l == level && t == text) return true;
        }
        return false;
    }
    bool Mentions(const std::string& fragment) const {
        for (const auto& [l, t] : lines) {
            if (t.find(fragment) != std::string::npos) return true;
        }
        return false;
    }
    std::vector<std::pair<LogLevel, std::string>> lines;
};

bool IsVersion7Token(const std::string& token) {
    // 32 lowercase hex digits; the 13th is the version 7, the 17th carries the variant bits 10.
    return std::regex_match(token, std::regex("[0-9a-f]{12}7[0-9a-f]{3}[89ab][0-9a-f]{15}"));
}

// Googletest makes a new fixture object for each test, and with it a new TempFolder, so a token
// stored by one test is not there for the next.
class InstallationTokenTest : public ::testing::Test {
  protected:
    // A secure store as a new launch of the application opens it.
    std::shared_ptr<AbstractSecureStorage> Storage() {
        auto storage =
            SecureStorageFactory::Create(false, std::make_shared<SharedPreferencesBridge>(fs, folder));
        // Opens the store. Without this call the provider's Initialize throws std::logic_error, as
        // the end of LifecycleAndErrors shows.
        storage->Initialize();
        return storage;
    }
    std::string File() const { return fs.ReadAll(folder + "/shared_prefs/SecureStorage.xml"); }

    // Must stay above folder: members are initialized in the order of declaration, and folder
    // takes temp.Path().
    engine::testkit::TempFolder temp{"installation-token"};
    std::string folder = temp.Path();
    mutable PosixFileSystem fs;
};

}  // namespace

TEST_F(InstallationTokenTest, Hello) {
    auto provider = InstallationTokenFactory::Create(Storage());
    provider->Initialize();
    const InstallationTokenData token = provider->GetToken();
    // The 36 characters of the UUID text less its 4 hyphens.
    EXPECT_EQ(token.Token().size(), 32u);
}

TEST_F(InstallationTokenTest, FirstLaunchStoresAVersion7TokenThatLaterLaunchesKeep) {
    std::string token;
    {
        // The block ends this capture, the provider and its store before the second launch, so the
        // token can reach that launch only through the folder.
        LogCapture log;
        auto provider = InstallationTokenFactory::Create(Storage());
        EXPECT_FALSE(provider->IsInitialized());
        provider->Initialize();
        EXPECT_TRUE(provider->IsInitialized());
        token = provider->GetToken().Token();
        EXPECT_TRUE(IsVersion7Token(token)) << token;
        EXPECT_TRUE(log.Has(LogLevel::INFO, "Generated and stored new token: " + token.substr(0, 4) + "..."));
        EXPECT_TRUE(log.Has(LogLevel::INFO, "InstallationToken initialized."));
        EXPECT_FALSE(log.Mentions(token.substr(0, 5)));  // never more than 4 digits in the log
    }
    const std::string file = File();
    EXPECT_NE(file.find("<string name=\"InstallationToken\">" + token + "</string>"), std::string::npos)
        << file;

    LogCapture log;
    auto second = InstallationTokenFactory::Create(Storage());  // another launch over the same folder
    second->Initialize();
    EXPECT_EQ(second->GetToken().Token(), token);
    EXPECT_TRUE(log.Has(LogLevel::INFO, "Retrieved existing token: " + token.substr(0, 4) + "..."));
    EXPECT_FALSE(log.Mentions(token.substr(0, 5)));
    EXPECT_EQ(File(), file);  // not written again
}

TEST_F(InstallationTokenTest, StoredTokenWithHyphensIsRewrittenWithout) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b", "0190a1b2c3d47e5f8a9b0c1d2e3f4a5b"},
        {"0190A1B2-C3D4-7E5F-8A9B-0C1D2E3F4A5B", "0190A1B2C3D47E5F8A9B0C1D2E3F4A5B"},  // case kept
    };
    for (const auto& [stored, expected] : rows) {
        SCOPED_TRACE(stored);
        // Written through a store of its own, replacing the token left by the row before; the
        // provider then opens the folder afresh.
        Storage()->Set(InstallationTokenProvider::TokenKey, stored);
        LogCapture log;
        auto provider = InstallationTokenFactory::Create(Storage());
        provider->Initialize();
        EXPECT_EQ(provider->GetToken().Token(), expected);
        // Read through yet another store, so this checks what was written back and not the
        // provider's cached copy.
        EXPECT_EQ(Storage()->Get(InstallationTokenProvider::TokenKey), expected);
        EXPECT_TRUE(
            log.Has(LogLevel::INFO, "Fixed existing token by removing hyphens: " + stored.substr(0, 4) +
                                        "... -> " + expected.substr(0, 4) + "..."));
        // The first hyphen comes after 8 digits, so the stored and the fixed form share their
        // first 5 characters and one search covers both halves of the message.
        EXPECT_FALSE(log.Mentions(expected.substr(0, 5)));
    }
}

TEST_F(InstallationTokenTest, AnUnusableStoredTokenIsReplacedWithAWarning) {
    struct Case {
        const char* name;
        std::string entry;  // the <map> entry as the file holds it
        // A fragment the warning must contain. For the int entry it comes from the exception that
        // the store's Get throws, not from the provider's own checks.
        std::string reason;
    };
    const std::string oversized(2000, 'a');
    const Case cases[] = {
        {"empty", "<string name=\"InstallationToken\"></string>", "it is empty or holds only hyphens"},
        {"one hyphen", "<string name=\"InstallationToken\">-</string>", "it is empty or holds only hyphens"},
        {"only hyphens", "<string name=\"InstallationToken\">" + std::string(36, '-') + "</string>",
         "it is empty or holds only hyphens"},
        {"an int entry", "<int name=\"InstallationToken\" value=\"5\" />", "is an <int> entry, not a string"},
        {"too long to store", "<string name=\"InstallationToken\">" + oversized + "</string>",
         "it takes 2000 bytes, more than the secure store keeps"},
        {"too long, with hyphens", "<string name=\"InstallationToken\">-" + oversized + "</string>",
         "it takes 2001 bytes, more than the secure store keeps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(folder + "/shared_prefs");
        // Writing the file directly puts the entry there exactly as given, whatever the store's
        // own Set would accept. It also replaces the file left by the case before.
        fs.WriteAll(
            folder + "/shared_prefs/SecureStorage.xml",
            "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<map>\n    " + c.entry + "\n</map>\n");
        LogCapture log;
        auto provider = InstallationTokenFactory::Create(Storage());
        ASSERT_NO_THROW(provider->Initialize());  // the bootstrap goes on
        const std::string token = provider->GetToken().Token();
        EXPECT_TRUE(IsVersion7Token(token)) << token;
        EXPECT_EQ(Storage()->Get(InstallationTokenProvider::TokenKey), token);
        // The replacement warning, the message from StoreNewToken and the closing one from
        // Initialize; a failed write would put an error in place of the second.
        ASSERT_EQ(log.lines.size(), 3u);
        EXPECT_EQ(log.lines[0].first, LogLevel::WARN);
        EXPECT_NE(log.lines[0].second.find(c.reason), std::string::npos) << log.lines[0].second;
        EXPECT_NE(log.lines[0].second.find("replacing it with a new token."), std::string::npos);
        EXPECT_TRUE(log.Has(LogLevel::INFO, "Generated and stored new token: " + token.substr(0, 4) + "..."));
    }
}

TEST_F(InstallationTokenTest, ATokenTheStoreCannotWriteIsReportedOnceAndKeptForTheRun) {
    // A directory where the preferences file's temporary copy goes: every write of the file fails.
    std::filesystem::create_directories(folder + "/shared_prefs/SecureStorage.xml.tmp");
    // Declared before log so that it outlives the observer: locals are destroyed in reverse order,
    // and log's destructor takes off the lambda that refers to this vector.
    std::vector<std::string> secureStoreLines;
    LogCapture log;
    // Takes the place of the observer that log installed, to hear the secure store as well. The
    // lines now keep their full text with the prefix, which is why the checks below search for
    // fragments instead of calling Has.
    LoggerManager::SetEntryObserver([&](LogLevel level, const LogEntry& e) {
        if (e.Context == "AndroidSecureStorage") secureStoreLines.push_back(e.Log);
        if (e.Context == "InstallationTokenProvider") log.lines.emplace_back(level, e.Log);
    });
    auto provider = InstallationTokenFactory::Create(Storage());
    ASSERT_NO_THROW(provider->Initialize());
    EXPECT_TRUE(provider->IsInitialized());
    EXPECT_TRUE(IsVersion7Token(provider->GetToken().Token()));
    int errors = 0;
    for (const auto& [level, line] : log.lines) {
        if (level != LogLevel::ERROR) continue;
        ++errors;
        EXPECT_NE(line.find("The installation token could not be stored ("), std::string::npos) << line;
        EXPECT_NE(line.find("this run goes on with it in memory."), std::string::npos) << line;
    }
    // Initialize takes the path for a missing token, which calls Store once and does not try
    // again.
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(log.Mentions("Generated and stored new token"));
    for (const auto& line : secureStoreLines)
        EXPECT_EQ(line.find("Set operation completed"), std::string::npos);
    // The failed write left no preferences file behind, so the token exists only in this provider.
    EXPECT_FALSE(fs.Exists(folder + "/shared_prefs/SecureStorage.xml"));
}

TEST_F(InstallationTokenTest, LifecycleAndErrors) {
    // A try block instead of EXPECT_THROW, so that the message can be compared too; ADD_FAILURE
    // reports the case where nothing is thrown.
    try {
        InstallationTokenProvider provider(nullptr);
        ADD_FAILURE() << "accepted a null store";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Secure storage cannot be null.");
    }

    auto provider = InstallationTokenFactory::Create(Storage());
    try {
        (void)provider->GetToken();
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Token not initialized. Call Initialize() first.");
    }
    provider->Initialize();
    const auto token = provider->GetToken();
    {
        // Gone at the end of the block, so its destructor cannot take off the observer that the
        // later capture installs.
        LogCapture log;
        provider->Initialize();
        EXPECT_TRUE(log.Has(LogLevel::WARN, "Already initialized."));
        // The second call returned at its first check, so no new token was generated.
        EXPECT_EQ(provider->GetToken(), token);
    }
    LogCapture log;
    provider->Dispose();
    EXPECT_FALSE(provider->IsInitialized());
    EXPECT_TRUE(log.Has(LogLevel::INFO, "InstallationToken disposed."));
    // Dispose empties the same optional that GetToken tests, so the provider is back in its state
    // before Initialize.
    EXPECT_THROW((void)provider->GetToken(), std::logic_error);

    // A store that was never opened is a programming error: it reaches the caller.
    auto closed = SecureStorageFactory::Create(false, std::make_shared<SharedPreferencesBridge>(fs, folder));
    auto failing = InstallationTokenFactory::Create(closed);
    // Initialize and Store catch only std::runtime_error, and std::logic_error does not derive
    // from it, so the exception passes through before a token is cached.
    EXPECT_THROW(failing->Initialize(), std::logic_error);
    EXPECT_FALSE(failing->IsInitialized());
}

TEST_F(InstallationTokenTest, TokenDataIsAValue) {
    try {
        InstallationTokenData empty("");
        ADD_FAILURE() << "accepted an empty token";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "The installation token cannot be null or empty.");
    }
    InstallationTokenData a("0190abcd"), b("0190abcd"), c("0190ABCD");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a.ToString(), "0190abcd");
    // a and b are equal and hash alike, so they share one place; c differs in letter case and
    // takes the second.
    std::unordered_set<InstallationTokenData> set{a, b, c};
    EXPECT_EQ(set.size(), 2u);
}

TEST_F(InstallationTokenTest, ContextProcessorsComposeTheProviderOverTheSecureStore) {
    auto& registry = engine::assets::SettingsRegistry::Instance();
    using qmodules::service_locator::ScriptableContextProcessor;
    // The token's asset first: its factory asks for a store that a later asset registers.
    auto token = std::dynamic_pointer_cast<ScriptableContextProcessor>(
        registry.Load("InstallationTokenContextProcessorScriptable"));
    auto secure = std::dynamic_pointer_cast<ScriptableContextProcessor>(
        registry.Load("SecureStorageContextProcessorScriptable"));
    ASSERT_TRUE(token && secure);
    qmodules::service_locator::ServiceLocatorContext context;
    context.Set(std::make_shared<engine::platform::Environment>(std::make_shared<PosixFileSystem>(), folder));
    token->PrefillContext(context);
    secure->PrefillContext(context);
    // The token's factory runs here, after both assets have registered, so it finds the store
    // although its own asset was prefilled first.
    context.CompleteComposition();
    auto provider = context.Get<InstallationTokenProvider>();
    ASSERT_TRUE(provider);
    // Composition builds the provider but makes no token; that waits for Initialize.
    EXPECT_FALSE(provider->IsInitialized());

    // Without a store the fault shows as early as CompleteComposition, not at the first use of the
    // token. The expected type is the one that the provider's constructor throws for a null store.
    qmodules::service_locator::ServiceLocatorContext withoutStore;
    token->PrefillContext(withoutStore);
    EXPECT_THROW(withoutStore.CompleteComposition(), std::invalid_argument);
}
