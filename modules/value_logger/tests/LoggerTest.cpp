/*
 * Runs whole log calls through Logger and compares the entries that reach the fixture's observer.
 * The tests cover the line layout, level filtering, message formatting, settings, shared names and
 * threads. Several state what must not happen: a log call must not throw, and a disabled logger
 * must not produce an entry. Tests that swap the clock or observer rely on the fixture's TearDown
 * to remove them.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "LoggerFixture.h"
#include "value_logger/api/Logger.h"

using namespace qmodules::value_logger;
using namespace std::chrono;

namespace {
namespace one {
// Shares its short name with the struct in `two`, to show that the namespace does not reach the
// log line.
struct FlowTracker {};
}  // namespace one
namespace two {
struct FlowTracker {};
}  // namespace two

enum class Fruit { Apple = 642543, Pear = 2 };
// Supplies the text for the "enum by name" case, which expects "type Apple" and not a number.
std::string_view EnumName(Fruit f) {
    return f == Fruit::Apple ? "Apple" : "Pear";
}

using loggertest::kMoment;
using LoggerTest = loggertest::LoggerFixture;
}  // namespace

TEST_F(LoggerTest, Hello) {
    Logger logger = Logger::GetLogger<one::FlowTracker>();
    logger.LogInfo("FlowTracker initialized");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Log, "[2025-03-14 09:26:53] - INFO - FlowTracker - FlowTracker initialized");
    EXPECT_EQ(entries[0].Level, LogLevel::INFO);
    EXPECT_EQ(entries[0].Context, "FlowTracker");
    // The entry keeps the full time point, including the 750 ms that the text leaves out.
    EXPECT_EQ(entries[0].Timestamp, kMoment);
}

TEST_F(LoggerTest, DisabledAndDefaultLoggersProduceNothing) {
    Logger disabled = Logger::GetLogger<one::FlowTracker>(false);
    // A logger can be silent in two ways: switched off by the argument, or default-constructed.
    // Both go through the same calls below.
    Logger defaulted;
    for (const Logger* l : {&disabled, &defaulted}) {
        l->LogInfo("x");
        l->LogWarning("x {0}", 1);
        l->LogError("x");
        l->LogFatal("x");
    }
    EXPECT_TRUE(entries.empty());
}

TEST_F(LoggerTest, TraceAndDebugCallsCompileToNothingByDefault) {
    // The lowest level lets everything through, so an empty result cannot be the level filter's
    // doing.
    SetMinimal(LogLevel::TRACE);
    Logger logger("L", true);
    logger.LogTrace("t {0}", 1);
    logger.LogDebug("d");
    EXPECT_TRUE(entries.empty());
}

TEST_F(LoggerTest, MinimalLevelFilters) {
    struct Case {
        LogLevel minimal;
        std::vector<LogLevel> expected;
    };
    // Four calls are made for each row, from info to fatal, so the TRACE row expects the same
    // levels as the INFO row.
    const Case cases[] = {
        {LogLevel::TRACE, {LogLevel::INFO, LogLevel::WARN, LogLevel::ERROR, LogLevel::FATAL}},
        {LogLevel::INFO, {LogLevel::INFO, LogLevel::WARN, LogLevel::ERROR, LogLevel::FATAL}},
        {LogLevel::WARN, {LogLevel::WARN, LogLevel::ERROR, LogLevel::FATAL}},
        {LogLevel::FATAL, {LogLevel::FATAL}},
    };
    Logger logger("L", true);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.minimal));
        // The rows share one fixture, so entries from the row before must go first.
        entries.clear();
        SetMinimal(c.minimal);
        logger.LogInfo("i");
        logger.LogWarning("w");
        logger.LogError("e");
        logger.LogFatal("f");
        // Comparing the whole list checks the order of the entries as well as which ones passed.
        std::vector<LogLevel> got;
        for (auto& e : entries) got.push_back(e.Level);
        EXPECT_EQ(got, c.expected);
    }
    entries.clear();
    SetMinimal(LogLevel::WARN);
    logger.LogWarning("w");
    // at() throws on an empty vector, so a missing entry fails the test instead of reading past
    // the end.
    EXPECT_EQ(entries.at(0).Log, "[2025-03-14 09:26:53] - WARN - L - w");
}

// Each row holds a complete call, because the argument types differ and must reach the logger
// unconverted. A call without arguments keeps its braces; one with arguments is formatted.
TEST_F(LoggerTest, MessageFormats) {
    struct Case {
        const char* name;
        std::function<void(const Logger&)> call;
        const char* message;
    };
    const Case cases[] = {
        {"plain text keeps braces", [](const Logger& l) { l.LogInfo("a {0} b {x} }{"); }, "a {0} b {x} }{"},
        {"booleans", [](const Logger& l) { l.LogInfo("{0}/{1}", true, false); }, "True/False"},
        {"enum by name", [](const Logger& l) { l.LogInfo("type {0}", Fruit::Apple); }, "type Apple"},
        {"fixed point", [](const Logger& l) { l.LogInfo("{0:F2} {1:0.0}", 3.14159, 2.0f); }, "3.14 2.0"},
        {"integers", [](const Logger& l) { l.LogInfo("{0} {1:D4} {2:X}", -5, 42, 255); }, "-5 0042 FF"},
        {"floats shortest", [](const Logger& l) { l.LogInfo("{0} {1}", 0.1f, 1.0); }, "0.1 1"},
        {"escaped braces", [](const Logger& l) { l.LogInfo("{{{0}}}", "v"); }, "{v}"},
        {"repeated and reordered", [](const Logger& l) { l.LogInfo("{1}{0}{1}", "a", "b"); }, "bab"},
        {"eight arguments",
         [](const Logger& l) { l.LogInfo("{0}{1}{2}{3}{4}{5}{6}{7}", 1, 2, 3, 4, 5, 6, 7, 8); }, "12345678"},
        {"custom date", [](const Logger& l) { l.LogInfo("{0:yyyy-MM-dd HH:mm:ss.fff}", kMoment); },
         "2025-03-14 09:26:53.750"},
        // A bad template does not fail the caller: the entry carries it unformatted.
        {"missing argument", [](const Logger& l) { l.LogInfo("value {1}", 5); }, "value {1}"},
        {"unclosed brace", [](const Logger& l) { l.LogError("oops {0", 5); }, "oops {0"},
    };
    Logger logger("Fmt", true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        entries.clear();
        c.call(logger);
        ASSERT_EQ(entries.size(), 1u);
        const std::string& line = entries[0].Log;
        auto prefixEnd = line.find(" - Fmt - ");
        ASSERT_NE(prefixEnd, std::string::npos);
        // " - Fmt - " is nine characters long, so the message starts nine after the match. This
        // leaves the timestamp and level out of the comparison.
        EXPECT_EQ(line.substr(prefixEnd + 9), c.message);
    }
}

TEST_F(LoggerTest, UtcTimeWith24HourClock) {
    // Replaces the fixture's clock with a late evening hour, which a 12-hour clock would print as
    // 11. The date would also move in a time zone ahead of UTC by an hour or more.
    LoggerManager::SetClock(
        []() -> system_clock::time_point { return sys_days{year{2024} / 12 / 31} + hours{23} + minutes{5}; });
    Logger("T", true).LogInfo("late");
    // The first 21 characters are the 19 of the timestamp and its two brackets.
    EXPECT_EQ(entries.at(0).Log.substr(0, 21), "[2024-12-31 23:05:00]");
}

TEST_F(LoggerTest, SameShortNameInDifferentNamespaces) {
    Logger::GetLogger<one::FlowTracker>().LogInfo("a");
    Logger::GetLogger<two::FlowTracker>().LogInfo("b");
    ASSERT_EQ(entries.size(), 2u);
    // Compares the two contexts with each other: both are the bare struct name.
    EXPECT_EQ(entries[0].Context, entries[1].Context);
}

TEST_F(LoggerTest, ShippedSettingsLoadAndApplyStackTraceModes) {
    auto settings = LoggerSettings::Load();
    // Stops the test here on null, since the lines below dereference the pointer.
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->MinimalLogLevel, LogLevel::INFO);
    // Swaps the fixture's settings for the loaded ones and applies their modes, which storing
    // settings alone does not do.
    LoggerManager::ResetStaticState();
    EXPECT_EQ(engine::log::DebugLog::GetStackTraceMode(engine::log::LogType::Warning),
              settings->WarnStackTraceLogType);
}

// Whatever the template, the arguments or the widths, a log call returns normally; an entry that
// does not format carries its template as it stands.
TEST_F(LoggerTest, NoTemplateArgumentOrWidthThrows) {
    // Fails while its text is being made, before any template is parsed, and with an exception
    // other than FormatError.
    struct Unprintable {
        std::string ToString() const { throw std::runtime_error("no text form"); }
    };
    Logger logger("Fmt", true);
    // Checked at compile time for both a formatted and a plain call.
    static_assert(noexcept(logger.LogInfo("{0}", 1))&& noexcept(logger.LogError("x")));
    const char* templates[] = {
        "{ }",
        "{0:F99999999999}",
        "{99999999999999999999}",
        "{0,99999999999}",
        "{0,-99999999999}",
        "{0,}",
        "{0,-}",
        "{ 0}",
        "{0:F100}",
        "{1000000}",
        "{-1}",
        "{0,1000000}",
        "{0:D}",
        "{0:Q}",
        "{0 0}",
    };
    for (const char* t : templates) {
        SCOPED_TRACE(t);
        entries.clear();
        // The argument is a fraction so that "{0:D}" fails for its type; the other templates fail
        // on syntax, range or an unknown letter.
        logger.LogInfo(t, 2.5);
        ASSERT_EQ(entries.size(), 1u);
        // The template itself must follow the normal prefix, with no half-formatted text between
        // them.
        EXPECT_EQ(entries[0].Log, std::string("[2025-03-14 09:26:53] - INFO - Fmt - ") + t);
    }
    entries.clear();
    logger.LogWarning("value {0}", Unprintable{});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Log, "[2025-03-14 09:26:53] - WARN - Fmt - value {0}");

    // An observer that throws loses its entry, not the caller's call.
    LoggerManager::SetEntryObserver([](LogLevel, const LogEntry&) { throw std::runtime_error("sink"); });
    // A plain and a formatted call take different routes to the observer, so both are tried. There
    // is nothing to assert afterwards: an exception leaving a noexcept call would end the process.
    logger.LogInfo("plain");
    logger.LogInfo("formatted {0}", 1);
}

// A logger's name is stored once per distinct name: loggers and their copies share it, so making
// or copying one allocates nothing, however long the name.
TEST_F(LoggerTest, NamesAreSharedWhateverTheirLength) {
    struct AVeryLongServiceClassName {};
    const std::string longName = "AVeryLongServiceClassName";
    Logger a(longName, true);
    // Built from a literal and disabled, where the first came from a std::string and is enabled:
    // neither difference may lead to a second stored name.
    Logger b("AVeryLongServiceClassName", false);
    Logger copy = a;
    Logger typed = Logger::GetLogger<AVeryLongServiceClassName>();
    // Addresses are compared, not texts, because equal text alone would not prove that the storage
    // is shared.
    EXPECT_EQ(&a.Context(), &b.Context());
    EXPECT_EQ(&a.Context(), &copy.Context());
    EXPECT_EQ(&a.Context(), &typed.Context());
    // A different name must have its own storage, or the equal addresses above would mean nothing.
    EXPECT_NE(&a.Context(), &Logger("Other", true).Context());
    typed.LogInfo("x");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Log, "[2025-03-14 09:26:53] - INFO - AVeryLongServiceClassName - x");
    EXPECT_EQ(Logger().Context(), "");
}

TEST_F(LoggerTest, CallsFromManyThreads) {
    std::mutex m;
    int count = 0;
    // The observer runs on the logging threads with no manager lock held, so the counter needs its
    // own mutex. It also replaces the fixture's observer, which keeps the threads away from the
    // unguarded `entries`.
    LoggerManager::SetEntryObserver([&](LogLevel, const LogEntry&) {
        std::lock_guard lock(m);
        ++count;
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            // Each thread creates its own logger, so storing names is exercised concurrently as
            // well as logging.
            Logger logger("T" + std::to_string(t), true);
            for (int i = 0; i < 200; ++i) logger.LogInfo("n {0}", i);
        });
    }
    // Joining first makes it fine to read `count` without the lock, and keeps the captured locals
    // alive for as long as the threads use them.
    for (auto& th : threads) th.join();
    // Four threads with 200 calls each; a lost or doubled entry would change the sum.
    EXPECT_EQ(count, 800);
}
