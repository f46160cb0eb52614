/*
 * Tests the configuration loader end to end against a scripted HTTP server on the loopback
 * interface, with stored preferences in a temporary directory. Each source of configuration
 * carries its own row id ("server", "cached", "default"), so the delivered id tells which road a
 * load took. The fixture runs frames until a load has delivered or failed, and the tests then look
 * at the recorded requests, the log and the preferences. Prefs() shows the values in memory,
 * SavedString() those in the file, and several tests depend on the difference.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <filesystem>

#include "TestConfig.h"
#include "engine/assets/EmbeddedFiles.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/log/DebugLog.h"
#include "engine/platform/FileSystem.h"
#include "engine/prefs/StoredPreferences.h"
#include "engine/testing/LoopbackHttpServer.h"
#include "game_configuration/api/QuorvConfigServerDataLoader.h"
#include "game_configuration/api/WebRequestHelper.h"

using namespace qmodules::game_configuration;
using namespace qmodules::game_configuration::testing;
using engine::log::LogType;
using engine::log::ScopedLogCapture;
using engine::prefs::StoredPreferences;
using engine::testkit::RecordedRequest;

namespace {

constexpr const char* kClientIdKey = QuorvConfigServerLoginController::CACHED_CLIENT_ID_KEY;
constexpr const char* kConfigKey = QuorvConfigServerDataLoader::CACHED_GAME_CONFIG_KEY;
constexpr const char* kVersionKey = QuorvConfigServerDataLoader::CACHED_DATA_VERSION_KEY;
constexpr const char* kClientId = "client-0123456789abcdef";

// The built-in configuration, found through the name "ServerTestDefault" that MakeLoader() sets.
const std::array<engine::assets::EmbeddedFile, 1> kFiles{{
    {"resources/Configs/ServerTestDefault.json", R"({"rows": [{"id": "default"}]})"},
}};

// The configuration server as the tests script it. Handlers run on the server's threads.
struct ScriptedServer {
    engine::testkit::LoopbackHttpServer http;
    std::mutex mutex;
    std::string clientId = kClientId;
    std::string dataVersion = "1.0.1";
    std::string config = R"({"rows": [{"id": "server"}]})";
    int versionStatus = 200;
    int configStatus = 200;
    int stallConfigRequests = 0;  // the next N configuration requests wait until released

    ScriptedServer() {
        http.Routes().Post("/configuration-feeder/clientId",
                           [this](const httplib::Request&, httplib::Response& res) {
                               std::lock_guard lock(mutex);
                               res.set_content(clientId, "text/plain");
                           });
        http.Routes().Get("/configuration-feeder/config",
                          [this](const httplib::Request& req, httplib::Response& res) {
                              bool stall = false;
                              {
                                  std::lock_guard lock(mutex);
                                  // Version and configuration requests share one path; only the
                                  // client id parameter tells them apart. An empty id still counts
                                  // as present.
                                  if (!req.has_param("coordinate.clientId")) {
                                      res.status = versionStatus;
                                      res.set_content(dataVersion, "text/plain");
                                      return;
                                  }
                                  if (stallConfigRequests > 0) {
                                      --stallConfigRequests;
                                      stall = true;
                                  }
                                  // The answer is complete before the stall, so a released request
                                  // ends like an ordinary one.
                                  res.status = configStatus;
                                  res.set_content(config, "application/json");
                              }
                              // Stalls after the lock is gone; holding it would block the other
                              // handlers and any test that changes the script.
                              if (stall) http.Stall();
                          });
        http.Start();
    }
    std::vector<RecordedRequest> Requests() const { return http.Requests(); }
    // Counts the recorded requests of one method. For GET, configRequest chooses between
    // configuration and version requests; for POST it has no effect.
    int Count(const std::string& method, bool configRequest) const {
        int n = 0;
        for (const auto& r : Requests()) {
            const bool isConfig =
                r.path == "/configuration-feeder/config" && r.HasParam("coordinate.clientId");
            const bool isVersion = r.path == "/configuration-feeder/config" && !isConfig;
            if (r.method != method) continue;
            if (method == "POST" || (configRequest ? isConfig : isVersion)) ++n;
        }
        return n;
    }
};

class ConfigServerLoader : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::assets::EmbeddedFiles::Install(kFiles);
        // Process id and test name keep tests that run at the same time out of each other's
        // directory.
        dir = std::filesystem::temp_directory_path() /
              ("peghero-config-server-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Needs the directory, and must come before anything that uses the preferences.
        ReopenPrefs();
        engine::http::HttpClientOptions options;
        // The loopback server speaks plain HTTP.
        options.allowPlainHttp = true;
        WebRequestHelper::SetClient(std::make_shared<engine::http::HttpClient>(options));
        settings = std::make_shared<QuorvConfigServerSettings>();
        settings->serverOptions.push_back(
            {"local", "peghero.test", QuorvConfigServerSettings::EServerType::DEVELOPMENT});
        settings->selectedServerAppId = "peghero.test";
        settings->developmentServerOrigin = server.http.BaseUrl();
        // The reserved ending "invalid" never resolves, so a request sent to production by mistake
        // could not reach a real server.
        settings->productionServerOrigin = "https://production.invalid";
        settings->applicationVersion = "2.3.4";
        // One second keeps the timeout test short; tests that hold a request open on purpose raise
        // it.
        settings->requestTimeout = 1;
        loader = MakeLoader();
    }
    void TearDown() override {
        // Frees handlers that are still stalled before the rest is taken down. The loader then
        // goes before the HTTP client and the preferences it works with.
        server.http.ReleaseStalls();
        loader.reset();
        WebRequestHelper::SetClient(nullptr);
        StoredPreferences::Install(nullptr);
        engine::assets::EmbeddedFiles::Uninstall(kFiles);
        std::filesystem::remove_all(dir);
    }

    // Every loader shares the fixture's settings object, so a test can change the settings after
    // the loader was made.
    std::shared_ptr<QuorvConfigServerDataLoader> MakeLoader() {
        auto l = std::make_shared<QuorvConfigServerDataLoader>();
        l->m_configServerSettings = settings;
        l->m_fileSettings = std::make_shared<GeneratedFileSettings>();
        l->m_fileSettings->m_configName = "ServerTestDefault";
        l->OnConfigDataLoadError = [this] { ++loadErrors; };
        return l;
    }
    // Replaces the preferences in memory with what the file holds, so values that were never saved
    // are gone, as after a restart.
    void ReopenPrefs() {
        StoredPreferences::Install(std::make_shared<StoredPreferences>(fs, (dir / "prefs.json").string()));
    }
    // What another process would read from the stored preferences' file now.
    std::string SavedString(const char* key) {
        // A second object reads the file afresh and does not see unsaved changes in the installed
        // one.
        StoredPreferences fromDisk(fs, (dir / "prefs.json").string());
        return fromDisk.GetString(key, "<none>");
    }
    StoredPreferences& Prefs() { return StoredPreferences::Instance(); }

    // Runs the full road and waits for its outcome.
    bool Load() {
        // Only the deliveries start afresh with each load; loadErrors counts through the whole
        // test.
        delivered.clear();
        loader->LoadAsync<TestConfig>(
            [this](std::shared_ptr<TestConfig> c) { delivered.push_back(c->rows[0]->id); });
        return RunUntilSettled();
    }
    // A first launch against a server that issues `clientId` and announces `dataVersion`.
    bool FirstLoadWith(const std::string& clientId, const std::string& dataVersion) {
        // Without a stored id, version or configuration, the load has to go through all three
        // requests.
        Prefs().DeleteAll();
        {
            std::lock_guard lock(server.mutex);
            server.clientId = clientId;
            server.dataVersion = dataVersion;
        }
        // Leaves only the requests of the coming load to be counted.
        server.http.ClearRequests();
        return Load();
    }
    // Waits for an outcome and also for the last request to end, so that the recorded requests are
    // final when a test counts them.
    bool RunUntilSettled() {
        return engine::testkit::RunFramesUntil(loop, [&] {
            return (!delivered.empty() || loadErrors > 0) && WebRequestHelper::RequestsInFlight() == 0;
        });
    }

    // Members are destroyed in reverse order, so the loop and the server outlive the loader that
    // uses them.
    engine::testkit::TestLoop loop;
    ScriptedServer server;
    engine::platform::PosixFileSystem fs;
    std::filesystem::path dir;
    std::shared_ptr<QuorvConfigServerSettings> settings;
    std::shared_ptr<QuorvConfigServerDataLoader> loader;
    std::vector<std::string> delivered;
    int loadErrors = 0;
};

TEST_F(ConfigServerLoader, Hello) {
    ASSERT_TRUE(Load());
    EXPECT_EQ(delivered, std::vector<std::string>{"server"});
}

TEST_F(ConfigServerLoader, FirstLaunchIssuesAClientIdAndCachesTheDownload) {
    ScopedLogCapture log;
    ASSERT_TRUE(Load());
    EXPECT_EQ(delivered, std::vector<std::string>{"server"});
    EXPECT_EQ(server.Count("POST", false), 1);
    EXPECT_EQ(server.Count("GET", false), 1);
    EXPECT_EQ(server.Count("GET", true), 1);

    const auto requests = server.Requests();
    // The order is fixed because each request needs the one before: the issued id and the
    // announced version both go into the configuration request.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].Param("appId"), "peghero.test");
    EXPECT_EQ(requests[1].Param("coordinate.dataVersion"), "0.0.0");
    EXPECT_EQ(requests[1].Param("protocolVersion"), "2.0");
    EXPECT_EQ(requests[1].Param("coordinate.appVersion"), "2.3.4");
    EXPECT_EQ(requests[2].Param("coordinate.appId"), "peghero.test");
    EXPECT_EQ(requests[2].Param("coordinate.dataVersion"), "1.0.1");
    EXPECT_EQ(requests[2].Param("coordinate.clientId"), kClientId);

    // Read from the file, which proves that the load saved the id, the configuration and the
    // version and did not just set them.
    EXPECT_EQ(SavedString(kClientIdKey), kClientId);
    EXPECT_EQ(SavedString(kConfigKey), server.config);
    EXPECT_EQ(SavedString(kVersionKey), "1.0.1");
    EXPECT_TRUE(log.Contains(LogType::Log, "Returning Qourv server config"));
    // The client id never reaches the log in full, neither on its own nor inside an address.
    for (const auto& e : log.Entries()) EXPECT_EQ(e.message.find(kClientId), std::string::npos) << e.message;
    EXPECT_TRUE(log.Contains(LogType::Log, "coordinate.clientId=clie***"));
}

TEST_F(ConfigServerLoader, NeitherTheIssuedClientIdNorItsDeletionSavesThePreferences) {
    server.versionStatus = 500;  // the login fails after the id was issued
    ASSERT_TRUE(Load());
    // The id was set in memory before the version request failed, but nothing has saved it yet.
    EXPECT_EQ(Prefs().GetString(kClientIdKey), kClientId);
    EXPECT_EQ(SavedString(kClientIdKey), "<none>");

    server.versionStatus = 200;
    ASSERT_TRUE(Load());  // the download's save takes the id along
    EXPECT_EQ(SavedString(kClientIdKey), kClientId);
    loader->ClearUserCache();
    // Clearing the user works in memory alone: the file keeps the id until something saves.
    EXPECT_FALSE(Prefs().HasKey(kClientIdKey));
    EXPECT_EQ(SavedString(kClientIdKey), kClientId);
}

TEST_F(ConfigServerLoader, ACachedLaunchWithAnUnchangedVersionDownloadsNothing) {
    ASSERT_TRUE(Load());
    server.http.ClearRequests();
    // Drops everything unsaved, so the second load can rely only on what the first one wrote to
    // the file.
    ReopenPrefs();  // as on the next launch
    loader = MakeLoader();
    ScopedLogCapture log;
    ASSERT_TRUE(Load());
    EXPECT_EQ(delivered, std::vector<std::string>{"server"});
    EXPECT_EQ(server.Count("POST", false), 0);
    // The version is asked for on every launch; since it still equals the cached 1.0.1, the cached
    // configuration is delivered and no download follows.
    EXPECT_EQ(server.Count("GET", false), 1);
    EXPECT_EQ(server.Count("GET", true), 0);
    EXPECT_TRUE(log.Contains(LogType::Log, "Returning Cached config"));
}

TEST_F(ConfigServerLoader, ANewDataVersionReplacesTheCache) {
    ASSERT_TRUE(Load());
    {
        std::lock_guard lock(server.mutex);
        // 1.0.2 differs from the cached 1.0.1, which is what makes the loader download again.
        server.dataVersion = "1.0.2";
        server.config = R"({"rows": [{"id": "newer"}]})";
    }
    ASSERT_TRUE(Load());
    EXPECT_EQ(delivered, std::vector<std::string>{"newer"});
    EXPECT_EQ(SavedString(kVersionKey), "1.0.2");
    EXPECT_EQ(SavedString(kConfigKey), R"({"rows": [{"id": "newer"}]})");
}

TEST_F(ConfigServerLoader, AnUnreachableServerFallsBackToTheBuiltInConfiguration) {
    // Nothing listens on this port, so the first request, the one for a client id, already fails.
    // With no HTTP status to report, the code is 0.
    settings->developmentServerOrigin =
        "http://127.0.0.1:" + std::to_string(engine::testkit::UnusedLoopbackPort());
    ScopedLogCapture log;
    ASSERT_TRUE(Load());
    EXPECT_EQ(delivered, std::vector<std::string>{"default"});
    EXPECT_TRUE(log.Contains(LogType::Error, "Login Error: 0 :: NetworkError: "));
    EXPECT_TRUE(log.Contains(LogType::Log, "Returning Default config"));
    // Falling back to the built-in configuration counts as a delivery, not as a load error.
    EXPECT_EQ(loadErrors, 0);

    // Without a built-in configuration nothing can be delivered: then, and only then, the error.
    loader->m_fileSettings->m_configName = "NoSuchConfig";
    ASSERT_TRUE(Load());
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(loadErrors, 1);
    EXPECT_TRUE(
        log.Contains(LogType::Error, "Couldn't find 'Configs/NoSuchConfig' file on a Resource folder"));
}

TEST_F(ConfigServerLoader, AServerErrorDeliversTheCacheOfAnOlderVersion) {
    // A stored id spares the request for a new one, so the login consists of the version request
    // alone.
    Prefs().SetString(kClientIdKey, kClientId);
    Prefs().SetString(kConfigKey, R"({"rows": [{"id": "cached"}]})");
    // Older than the server's 1.0.1, so a download is tried; its status 500 then leads back to the
    // cache.
    Prefs().SetString(kVersionKey, "0.9.0");
    server.configStatus = 500;
    ScopedLogCapture log;
    ASSERT_TRUE(Load());
    EXPECT_EQ(delivered, std::vector<std::string>{"cached"});
    EXPECT_TRUE(log.Contains(LogType::Error,
                             "Couldn't load game config from server: erroCorde = 500 :: HttpError: "));
    EXPECT_TRUE(log.Contains(LogType::Error, " :: url: "));
    // The old version stays beside the old configuration, so the next load sees a difference and
    // tries the download again.
    EXPECT_EQ(Prefs().GetString(kVersionKey), "0.9.0");
    EXPECT_EQ(server.Count("POST", false), 0);
}

TEST_F(ConfigServerLoader, AStalledDownloadTimesOutAndFallsBack) {
    // Only the configuration request hangs; the login before it is answered normally.
    server.stallConfigRequests = 1;
    ScopedLogCapture log;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Load());
    // The timeout is one second; the wider bound leaves room for a slow machine and still catches
    // a load that waits for the stall to be released.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // Nothing was cached before, so the built-in configuration is the only one left.
    EXPECT_EQ(delivered, std::vector<std::string>{"default"});
    EXPECT_TRUE(log.Contains(LogType::Error, "erroCorde = 0 :: NetworkError: "));
    EXPECT_FALSE(Prefs().HasKey(kConfigKey));
}

TEST_F(ConfigServerLoader, ADownloadThatIsNoUsableConfigurationIsNotCached) {
    Prefs().SetString(kConfigKey, R"({"rows": [{"id": "cached"}]})");
    Prefs().SetString(kVersionKey, "0.9.0");
    // Text that is not JSON, a configuration without rows, and a row with an unusable value: each
    // arrives with status 200 and is refused only once it is read.
    for (const char* body : {"{not json", R"({"rows": []})", R"({"rows": [{"heroHealth": "x"}]})"}) {
        SCOPED_TRACE(body);
        server.config = body;
        ScopedLogCapture log;
        ASSERT_TRUE(Load());
        EXPECT_EQ(delivered, std::vector<std::string>{"cached"});
        EXPECT_TRUE(log.Contains(LogType::Error, "it was not cached"));
        EXPECT_EQ(Prefs().GetString(kConfigKey), R"({"rows": [{"id": "cached"}]})");
        // The unchanged version also keeps the loop working: had 1.0.1 been stored, the next body
        // would never be downloaded.
        EXPECT_EQ(Prefs().GetString(kVersionKey), "0.9.0");
    }
}

TEST_F(ConfigServerLoader, AnAnswerBeyondTheLimitIsRefusedAndNeverCached) {
    Prefs().SetString(kConfigKey, R"({"rows": [{"id": "cached"}]})");
    Prefs().SetString(kVersionKey, "0.9.0");
    // Lowered to 65536 bytes, so that a body of a little over 204800 bytes is well beyond it.
    settings->maxResponseBytes = 64 * 1024;
    {
        std::lock_guard lock(server.mutex);
        server.config = R"({"rows": [{"id": "server", "name": ")" + std::string(200 * 1024, 'x') + R"("}]})";
    }
    ScopedLogCapture log;
    ASSERT_TRUE(Load());
    EXPECT_EQ(delivered, std::vector<std::string>{"cached"});
    EXPECT_TRUE(log.Contains(LogType::Error, "Couldn't load game config from server"));
    EXPECT_TRUE(log.Contains(LogType::Error, "the response is larger than 65536 bytes"));
    EXPECT_EQ(Prefs().GetString(kConfigKey), R"({"rows": [{"id": "cached"}]})");
    const auto saved = dir / "prefs.json";  // nothing of it was saved
    // A file that was never written counts as 0 bytes. Had the large body been stored, the file
    // would exceed the limit.
    EXPECT_LT(std::filesystem::exists(saved) ? std::filesystem::file_size(saved) : 0, 64u * 1024);
    // Without a setting of its own the limit is 4 MiB.
    EXPECT_EQ(QuorvConfigServerSettings().maxResponseBytes, 4u * 1024 * 1024);
}

TEST_F(ConfigServerLoader, AnUnusableCacheIsDroppedForTheBuiltInConfiguration) {
    Prefs().SetString(kClientIdKey, kClientId);
    Prefs().SetString(kConfigKey, "{broken");
    // Equal to the server's version, so the loader skips the download and turns to the cache,
    // which cannot be read.
    Prefs().SetString(kVersionKey, "1.0.1");
    ASSERT_TRUE(Load());
    EXPECT_EQ(delivered, std::vector<std::string>{"default"});
    // Configuration and version go together: a version left behind would match the server's again
    // and keep the next load from downloading.
    EXPECT_FALSE(Prefs().HasKey(kConfigKey));
    EXPECT_FALSE(Prefs().HasKey(kVersionKey));
}

TEST_F(ConfigServerLoader, ClearingTheCacheMakesTheNextLoadDownload) {
    ASSERT_TRUE(Load());
    loader->ClearConfigCache();
    // Unlike the deletion of the client id, clearing the configuration cache is saved at once.
    EXPECT_EQ(SavedString(kConfigKey), "<none>");
    EXPECT_EQ(SavedString(kVersionKey), "<none>");
    server.http.ClearRequests();
    ASSERT_TRUE(Load());
    EXPECT_EQ(server.Count("GET", true), 1);
    EXPECT_EQ(delivered, std::vector<std::string>{"server"});

    // Equal versions with the configuration deleted alone: the built-in one, and no download.
    Prefs().DeleteKey(kConfigKey);
    server.http.ClearRequests();
    ASSERT_TRUE(Load());
    EXPECT_EQ(delivered, std::vector<std::string>{"default"});
    // The version alone decides about the download, even when the configuration it belongs to is
    // gone.
    EXPECT_EQ(server.Count("GET", true), 0);
}

TEST_F(ConfigServerLoader, IdsAndVersionsAreTakenAsTheServerSendsThemAndEscaped) {
    // The first pair holds characters with a meaning in a query, the second tries to add
    // parameters of its own, and the third has an empty id, which is accepted like any other.
    const struct {
        std::string clientId;
        std::string dataVersion;
    } cases[] = {
        {"aB3+/x9==", "1.0+build/7="},
        {"id with spaces&coordinate.appId=x", "2.0&coordinate.clientId=y"},
        {"", "1.0.3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clientId);
        ScopedLogCapture log;
        ASSERT_TRUE(FirstLoadWith(c.clientId, c.dataVersion));
        EXPECT_EQ(delivered, std::vector<std::string>{"server"});
        EXPECT_FALSE(log.Contains(LogType::Error, "Login Error"));
        EXPECT_EQ(Prefs().GetString(kClientIdKey, "<none>"), c.clientId);
        EXPECT_EQ(Prefs().GetString(kVersionKey, "<none>"), c.dataVersion);
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[2].Param("coordinate.clientId"), c.clientId);
        EXPECT_EQ(requests[2].Param("coordinate.dataVersion"), c.dataVersion);
        // The '&' inside the second id stayed part of its value; otherwise a second appId could
        // have slipped in.
        EXPECT_EQ(requests[2].Param("coordinate.appId"), "peghero.test");
    }

    // A stored id is used as it stands: no new one is asked for.
    Prefs().DeleteAll();
    Prefs().SetString(kClientIdKey, "stored id&x=1");
    server.http.ClearRequests();
    ASSERT_TRUE(Load());
    EXPECT_EQ(server.Count("POST", false), 0);
    // The configuration request comes last and carries the stored id unchanged, including its
    // space and '&'.
    EXPECT_EQ(server.Requests().back().Param("coordinate.clientId"), "stored id&x=1");
}

// Each case is one byte over its bound, 129 for 128 and 65 for 64. An overlong id stops the login
// before the version is asked for, hence no version request; an overlong version stops it one step
// later.
TEST_F(ConfigServerLoader, AnIdOrVersionBeyondItsBoundIsALoginError) {
    const struct {
        std::string clientId;
        std::string dataVersion;
        const char* error;
        int posts, versionGets;
    } cases[] = {
        {std::string(129, 'a'), "1.0.1",
         "Login Error: 200 :: InvalidResponse: the client id is longer than 128 bytes", 1, 0},
        {kClientId, std::string(65, '1'),
         "Login Error: 200 :: InvalidResponse: the data version is longer than 64 bytes", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        ScopedLogCapture log;
        ASSERT_TRUE(FirstLoadWith(c.clientId, c.dataVersion));
        EXPECT_EQ(delivered, std::vector<std::string>{"default"});
        EXPECT_TRUE(log.Contains(LogType::Error, c.error));
        EXPECT_EQ(server.Count("POST", false), c.posts);
        EXPECT_EQ(server.Count("GET", false), c.versionGets);
        // A failed login never gets as far as the configuration request.
        EXPECT_EQ(server.Count("GET", true), 0);
        EXPECT_FALSE(Prefs().HasKey(kVersionKey));
    }
    // At the bounds both are taken.
    ASSERT_TRUE(FirstLoadWith(std::string(128, 'a'), std::string(64, '1')));
    // Exactly 128 and 64 bytes still pass, as only a greater length is refused.
    EXPECT_EQ(delivered, std::vector<std::string>{"server"});
}

TEST_F(ConfigServerLoader, ASecondLoadSupersedesTheOneInFlight) {
    server.stallConfigRequests = 1;
    // Long enough that the first load cannot end by a timeout, which would hide whether it was
    // superseded.
    settings->requestTimeout = 10;
    std::vector<std::string> first, second;
    loader->LoadAsync<TestConfig>([&](std::shared_ptr<TestConfig> c) { first.push_back(c->rows[0]->id); });
    // The second load must not start before the first one's request has reached the server;
    // otherwise the single stall could hit the wrong request.
    ASSERT_TRUE(engine::testkit::RunFramesUntil(loop, [&] { return server.Count("GET", true) == 1; }));
    loader->LoadAsync<TestConfig>([&](std::shared_ptr<TestConfig> c) { second.push_back(c->rows[0]->id); });
    ASSERT_TRUE(engine::testkit::RunFramesUntil(loop, [&] { return !second.empty(); }));
    server.http.ReleaseStalls();
    // Gives the late answer to the first load time to arrive, so that an unwanted delivery would
    // show up.
    loop.RunFrames(30);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<std::string>{"server"});
    // Being superseded is silent: the first load neither delivers nor reports an error.
    EXPECT_EQ(loadErrors, 0);
}

TEST_F(ConfigServerLoader, DestroyingTheLoaderEndsItsLoadSilently) {
    server.stallConfigRequests = 1;
    settings->requestTimeout = 10;
    bool called = false;
    loader->LoadAsync<TestConfig>([&](std::shared_ptr<TestConfig>) { called = true; });
    // Makes sure that a download is really under way when the loader goes.
    ASSERT_TRUE(engine::testkit::RunFramesUntil(loop, [&] { return server.Count("GET", true) == 1; }));
    loader.reset();
    // Holds right after the reset, before another frame has run: destroying the loader ends its
    // request at once.
    EXPECT_EQ(WebRequestHelper::RequestsInFlight(), 0);
    server.http.ReleaseStalls();
    loop.RunFrames(10);
    EXPECT_FALSE(called);
}

TEST_F(ConfigServerLoader, CacheAndDefaultLoadsDeliverBeforeTheyReturn) {
    std::vector<std::string> got;
    // No frame runs in this test, so whatever is collected was delivered during the calls
    // themselves.
    auto collect = [&](std::shared_ptr<TestConfig> c) { got.push_back(c->rows[0]->id); };
    loader->LoadCachedDataAsync<TestConfig>(collect);  // nothing cached: the built-in one
    Prefs().SetString(kConfigKey, R"({"rows": [{"id": "cached"}]})");
    loader->LoadCachedDataAsync<TestConfig>(collect);
    loader->LoadDefaultDataAsync<TestConfig>(collect);
    EXPECT_EQ(got, (std::vector<std::string>{"default", "cached", "default"}));
    // Neither road contacts the server, not even for a version.
    EXPECT_EQ(server.Requests().size(), 0u);
}

TEST_F(ConfigServerLoader, ServerAddressesComeFromTheSettings) {
    using Type = QuorvConfigServerSettings::EServerType;
    EXPECT_EQ(QuorvConfigServerDataLoader::GetServerUrl(Type::PRODUCTION, *settings),
              "https://production.invalid/configuration-feeder");
    EXPECT_EQ(QuorvConfigServerDataLoader::GetServerUrl(Type::DEVELOPMENT, *settings),
              server.http.BaseUrl() + "/configuration-feeder");
    // A value outside the enumeration is treated as development.
    EXPECT_EQ(QuorvConfigServerDataLoader::GetServerUrl(static_cast<Type>(7), *settings),
              server.http.BaseUrl() + "/configuration-feeder");
}

TEST_F(ConfigServerLoader, ValidatesItsSettings) {
    std::vector<std::string> messages;
    EXPECT_TRUE(settings->IsValid(messages));
    QuorvConfigServerSettings empty;
    // An id of blanks alone counts as not defined.
    empty.selectedServerAppId = "  ";
    EXPECT_FALSE(empty.IsValid(messages));
    EXPECT_EQ(messages, (std::vector<std::string>{"At least 1 server option has to be set",
                                                  "the selected server option has to have 'appId' defined"}));
    QuorvConfigServerDataLoader bare;
    EXPECT_FALSE(bare.IsValid(messages));
    // The same vector is passed each time, yet only the last call's messages are in it: a
    // validation replaces the list and does not add to it.
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Invalid Config Server Settings", "Invalid File settings"}));
}

// The "class" entry selects the type to create, and nested objects become the loader's own
// settings. The number 1 for selectedServerType reads as PRODUCTION, so the address is built from
// the production origin.
TEST(ConfigServerSettingsAsset, ReadsNestedSettingsInlineOrByKey) {
    auto asset = engine::assets::SettingsRegistry::Instance().Create(nlohmann::json::parse(R"({
        "class": "QuorvConfigServerDataLoader",
        "m_configServerSettings": {"requestTimeout": 7, "selectedServerAppId": "app", "selectedServerType": 1,
                                   "productionServerOrigin": "https://config.example"},
        "m_fileSettings": {"m_configName": "Other"}
    })"));
    auto loader = std::dynamic_pointer_cast<QuorvConfigServerDataLoader>(asset);
    ASSERT_TRUE(loader);
    EXPECT_EQ(loader->m_configServerSettings->requestTimeout, 7);
    EXPECT_EQ(loader->m_configServerSettings->selectedServerType,
              QuorvConfigServerSettings::EServerType::PRODUCTION);
    EXPECT_EQ(QuorvConfigServerDataLoader::GetServerUrl(loader->m_configServerSettings->selectedServerType,
                                                        *loader->m_configServerSettings),
              "https://config.example/configuration-feeder");
    EXPECT_EQ(loader->m_fileSettings->m_configName, "Other");
}

}  // namespace
