// Three processes in a row over the fault-injecting file system. The first runs a script of writes,
// overwrites and deletes over three keys with one of its mutating calls failed, crashed or torn,
// and is then killed or loses power. The second reads every key with one of its own mutating calls
// failed or crashed, and is then killed or loses power. The third reads every key, and once more
// after a further power loss.
//
// Every answer is the key's last acknowledged value or one that was in flight; what one process
// answered, no later one contradicts; and no power loss undoes an answer.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/FaultInjectingFileSystem.h"
#include "engine/testing/TestLoop.h"
#include "persistent_storage/api/PersistentStorage.h"

namespace {

using Fs = engine::platform::FaultInjectingFileSystem;
using qmodules::persistent_storage::OperationError;
using qmodules::persistent_storage::OperationPriority;
using qmodules::persistent_storage::OperationResult;
using qmodules::persistent_storage::PersistentStorage;

const std::string kFolder = "/data";
const std::vector<std::string> kKeys = {"A", "B", "C"};

// What a read answers for a key: a value, or none.
using Value = std::optional<std::string>;

// Distinct values whose gzip members span several kilobytes, so that a torn write cuts into them.
std::string Text(const std::string& label) {
    std::string text = label + ":";
    for (unsigned i = 1; text.size() < 6000; ++i) text += std::to_string(i * 2654435761u % 100003) + ",";
    return text;
}

std::string Label(const Value& value) {
    if (!value) return "none";
    const auto colon = value->find(':');
    return colon != std::string::npos && *value == Text(value->substr(0, colon)) ? value->substr(0, colon)
                                                                                 : "garbage";
}

struct Step {
    std::string key;
    Value value;  // none: a delete
};

const std::vector<Step> kScript = {
    {"A", Text("a1")},   {"B", Text("b1")}, {"C", Text("c1")}, {"A", Text("a2")},
    {"B", std::nullopt}, {"C", Text("c2")}, {"B", Text("b2")}, {"A", std::nullopt},
};

// One process: a store over the shared file system and the frame loop its answers come back on.
class Process {
  public:
    explicit Process(std::shared_ptr<Fs> fs) : store(std::move(fs), false, kFolder) { store.Initialize(); }

    OperationResult Await(engine::tasks::Task<OperationResult> task) {
        if (!loop.RunUntil([&] { return task.IsCompleted(); }, 100000)) {
            ADD_FAILURE() << "an operation did not complete";
            return OperationResult(false, "did not complete", OperationError::Io);
        }
        return task.GetResult();
    }
    OperationResult Run(const Step& step) {
        if (step.value) return Await(store.WriteAsync(step.key, *step.value, OperationPriority::Normal));
        return Await(store.DeleteAsync(step.key, OperationPriority::High));
    }
    OperationResult Read(const std::string& key) {
        return Await(store.ReadAsync(key, OperationPriority::High));
    }

    // Declared first: the store answers through the loop and goes before it.
    engine::testkit::TestLoop loop;
    PersistentStorage store;
};

struct Fault {
    std::uint64_t call = 0;  // 0: none
    Fs::FaultKind kind = Fs::FaultKind::Fail;
};

const char* Name(Fs::FaultKind kind) {
    switch (kind) {
        case Fs::FaultKind::Fail:
            return "failed";
        case Fs::FaultKind::Crash:
            return "crashed";
        case Fs::FaultKind::TornCrash:
            return "torn";
    }
    return "";
}
const char* Name(Fs::RebootKind kind) {
    return kind == Fs::RebootKind::ProcessKill ? "killed" : "power lost";
}

class FaultTable : public ::testing::Test {
  protected:
    // The mutating calls of the script when nothing goes wrong, by name, in order.
    std::vector<std::string> ScriptCalls() {
        auto fs = std::make_shared<Fs>();
        std::vector<std::string> calls;
        std::mutex mutex;
        fs->SetHook([&](const Fs::Call& call) {
            std::lock_guard lock(mutex);
            if (call.mutating) calls.push_back(call.op);
        });
        Process process(fs);
        for (const Step& step : kScript) EXPECT_TRUE(process.Run(step).IsCompleted);
        process.store.Dispose();
        fs->SetHook(nullptr);
        return calls;
    }

    // Runs one case; returns whether the second process's fault was reached.
    bool RunCase(Fault first, Fs::RebootKind firstEnd, Fault second, Fs::RebootKind secondEnd) {
        std::string name = first.call == 0 ? std::string("script whole")
                                           : std::string("script ") + Name(first.kind) + " at call " +
                                                 std::to_string(first.call);
        name += std::string(", ") + Name(firstEnd) + "; reads ";
        name += second.call == 0 ? std::string("whole")
                                 : std::string(Name(second.kind)) + " at call " + std::to_string(second.call);
        name += std::string(", ") + Name(secondEnd);

        std::map<std::string, std::set<Value>> allowed;
        for (const auto& key : kKeys) allowed[key] = {std::nullopt};
        auto answered = [&](const std::string& phase, const std::string& key, const OperationResult& result,
                            bool mayFail) {
            if (!result.IsCompleted && result.Error != OperationError::None) {
                if (!mayFail || result.Error == OperationError::Undecodable)
                    Violation(name, phase + " read of " + key + " failed: " + result.Content);
                return;
            }
            const Value value = result.IsCompleted ? Value(result.Content) : Value();
            if (!allowed[key].count(value)) {
                std::string expected;
                for (const auto& v : allowed[key]) expected += " " + Label(v);
                Violation(name, phase + " read of " + key + " answered " + Label(value) + ", not one of" +
                                    expected);
            }
            allowed[key] = {value};
        };

        auto fs = std::make_shared<Fs>();
        {
            Process process(fs);
            if (first.call) fs->InjectFault(first.call, first.kind);
            for (const Step& step : kScript) {
                if (process.Run(step).IsCompleted) {
                    allowed[step.key] = {step.value};
                } else {
                    allowed[step.key].insert(step.value);
                }
            }
        }
        fs->Reboot(firstEnd);

        bool reached = false;
        {
            Process process(fs);
            const std::uint64_t before = fs->MutatingCallCount();
            if (second.call) fs->InjectFault(second.call, second.kind);
            for (const auto& key : kKeys) answered("second", key, process.Read(key), second.call != 0);
            process.store.Dispose();
            reached = second.call != 0 && fs->MutatingCallCount() - before >= second.call;
        }
        fs->Reboot(secondEnd);

        for (const char* phase : {"third", "after a further power loss"}) {
            Process process(fs);
            for (const auto& key : kKeys) answered(phase, key, process.Read(key), false);
            process.store.Dispose();
            fs->Reboot(Fs::RebootKind::PowerLoss);
        }
        ++cases;
        return reached;
    }

    void Violation(const std::string& name, const std::string& what) {
        if (violations.empty() || violations.back().first != name) violations.emplace_back(name, "");
        violations.back().second += (violations.back().second.empty() ? "" : "; ") + what;
    }

    int cases = 0;
    std::vector<std::pair<std::string, std::string>> violations;
};

}  // namespace

TEST_F(FaultTable, NoAnswerIsEverContradictedOrUndone) {
    const std::vector<std::string> calls = ScriptCalls();
    ASSERT_GT(calls.size(), 50u);
    const Fs::RebootKind ends[] = {Fs::RebootKind::ProcessKill, Fs::RebootKind::PowerLoss};

    std::vector<Fault> firstFaults = {{}};
    for (std::uint64_t n = 1; n <= calls.size(); ++n) {
        firstFaults.push_back({n, Fs::FaultKind::Fail});
        firstFaults.push_back({n, Fs::FaultKind::Crash});
        // A torn crash differs from a crash only where bytes are written.
        const std::string& op = calls[n - 1];
        if (op == "Append" || op == "WriteAll") firstFaults.push_back({n, Fs::FaultKind::TornCrash});
    }
    for (const Fault& first : firstFaults) {
        for (Fs::RebootKind firstEnd : ends) {
            for (Fs::RebootKind secondEnd : ends) RunCase(first, firstEnd, {}, secondEnd);
            for (std::uint64_t n = 1;; ++n) {
                bool reached = false;
                for (Fs::FaultKind kind : {Fs::FaultKind::Fail, Fs::FaultKind::Crash}) {
                    for (Fs::RebootKind secondEnd : ends)
                        reached |= RunCase(first, firstEnd, {n, kind}, secondEnd);
                }
                if (!reached) break;
            }
        }
    }
    RecordProperty("cases", cases);
    std::string report;
    for (std::size_t i = 0; i < violations.size() && i < 40; ++i)
        report += "\n  " + violations[i].first + ": " + violations[i].second;
    EXPECT_TRUE(violations.empty()) << violations.size() << " of " << cases
                                    << " cases broke an invariant:" << report;
}
