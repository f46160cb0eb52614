// Built with the switch that turns LogTrace and LogDebug on, and with DEBUG defined as a macro, as
// the debug builds of other code often have it: the two must not collide.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "LoggerFixture.h"
#include "value_logger/api/Logger.h"

#if !defined(DEBUG) || !defined(QMODULES_LOG_TRACE_AND_DEBUG)
#error "this suite is built with DEBUG and QMODULES_LOG_TRACE_AND_DEBUG defined"
#endif

using namespace qmodules::value_logger;
using namespace std::chrono;

using DebugCallsTest = loggertest::LoggerFixture;

TEST_F(DebugCallsTest, Hello) {
    SetMinimal(LogLevel::TRACE);
    Logger logger("FlowTracker", true);
    logger.LogTrace("pass {0}", 1);
    logger.LogDebug("state {0}", true);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Log, "[2025-03-14 09:26:53] - TRACE - FlowTracker - pass 1");
    EXPECT_EQ(entries[1].Log, "[2025-03-14 09:26:53] - DEBUG - FlowTracker - state True");
    EXPECT_EQ(EnumName(entries[1].Level), "DEBUG");
}

TEST_F(DebugCallsTest, FilteredAndSwitchedOffLikeEveryOtherLevel) {
    Logger logger("L", true);
    SetMinimal(LogLevel::INFO);
    logger.LogTrace("t");
    logger.LogDebug("d {0}", 2);
    EXPECT_TRUE(entries.empty());
    SetMinimal(LogLevel::TRACE);
    Logger("L", false).LogDebug("off");
    Logger().LogTrace("default");
    EXPECT_TRUE(entries.empty());
    logger.LogDebug("plain {0} braces");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Log, "[2025-03-14 09:26:53] - DEBUG - L - plain {0} braces");
}
