// A real crash test: a writer process stores one key in a loop and is killed with SIGKILL at random
// moments; after each kill a fresh store must read a whole value that is the last acknowledged one
// or the one that was in flight.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "KillValue.h"
#include "StorageTestSupport.h"
#include "engine/platform/FileSystem.h"
#include "engine/testing/TempFolder.h"

// POSIX leaves this declaration to the program. It is passed on so that the writer runs with the
// environment of the test.
extern char** environ;

using namespace storage_test;
using namespace std::chrono;

namespace {

// One writer process whose stdout is a pipe of acknowledged sequence numbers.
class Writer {
  public:
    Writer(const std::string& folder, std::uint64_t firstSeq) {
        int fds[2];
        // Close-on-exec keeps the two original descriptors out of the writer. The copy that dup2
        // makes as its stdout does not inherit the flag and stays open.
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        const std::string seq = std::to_string(firstSeq);
        char* argv[] = {const_cast<char*>(KILL_WRITER_PATH), const_cast<char*>(folder.c_str()),
                        const_cast<char*>(seq.c_str()), nullptr};
        const int rc = posix_spawn(&_pid, KILL_WRITER_PATH, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its write end. Otherwise the pipe would never report end of
        // stream after the writer's death, and the loop in Kill would not finish.
        close(fds[1]);
        _fd = fds[0];
        if (rc != 0) throw std::runtime_error("cannot start the writer");
    }
    ~Writer() {
        // Kill sets _pid to -1, so a writer already killed is not signalled again. The test
        // matters because kill with -1 addresses every process the caller may signal.
        if (_pid > 0) Kill();
        close(_fd);
    }

    // Reads what is available within `timeout`; false at end of stream.
    bool ReadFor(milliseconds timeout) {
        pollfd p{_fd, POLLIN, 0};
        // A timeout returns true like a successful read, because the stream has not ended. Callers
        // learn of progress from Acks, not from this result.
        if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return true;
        char buffer[4096];
        ssize_t n = read(_fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        _pending.append(buffer, static_cast<std::size_t>(n));
        // A read may end inside a number, so only complete lines are used. From "17\n18\n1" it
        // takes 17 and 18 and keeps "1" for the next read.
        for (auto nl = _pending.find('\n'); nl != std::string::npos; nl = _pending.find('\n')) {
            _lastAcked = std::stoull(_pending.substr(0, nl));
            ++_acks;
            _pending.erase(0, nl + 1);
        }
        return true;
    }
    void Kill() {
        kill(_pid, SIGKILL);
        int status = 0;
        // Waits until the process is really gone, so nothing writes to the folder any more when
        // the test opens its own store.
        waitpid(_pid, &status, 0);
        _pid = -1;
        // Acknowledgements already in the pipe outlive the writer. Without draining them LastAcked
        // would lag behind, and a correct value would look too new.
        while (ReadFor(milliseconds(1000))) {
        }
    }
    int Acks() const { return _acks; }
    std::optional<std::uint64_t> LastAcked() const {
        return _acks > 0 ? std::optional<std::uint64_t>(_lastAcked) : std::nullopt;
    }

  private:
    pid_t _pid = -1;
    int _fd = -1;
    std::string _pending;
    std::uint64_t _lastAcked = 0;
    int _acks = 0;
};

}  // namespace

TEST(KillTest, Hello) {
    // The values tell a whole one from anything else.
    const std::string value = kill_test::MakeValue(42);
    EXPECT_EQ(kill_test::SequenceOf(value), 42u);
    EXPECT_FALSE(kill_test::SequenceOf(value.substr(0, value.size() - 1)));
    // The header says 42 but the rest belongs to 43, so a mix of two values is not taken for a
    // whole one.
    EXPECT_FALSE(kill_test::SequenceOf(kill_test::MakeValue(43).replace(0, 6, "seq=42")));
}

TEST(KillTest, AKilledWriterLeavesTheLastAcknowledgedOrTheInFlightValue) {
    constexpr int kRounds = 200;
    // The seed is recorded and shown in the trace. It repeats the chosen delays, though not the
    // exact point at which a kill lands.
    const auto seed = static_cast<unsigned>(steady_clock::now().time_since_epoch().count());
    std::mt19937 random(seed);
    RecordProperty("seed", std::to_string(seed));
    engine::testkit::TempFolder folder{"peghero-kill"};
    engine::testkit::TestLoop loop;
    auto fileSystem = std::make_shared<engine::platform::PosixFileSystem>();

    std::uint64_t stored = 0;  // the sequence number the store holds (0: none yet)
    int inFlightRead = 0, leftovers = 0;
    const auto started = steady_clock::now();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
        // Numbering continues from the value the store holds. With 41 stored the writer starts at
        // 42, so a number read later tells which write it came from.
        Writer writer(folder.Path(), stored + 1);
        const auto deadline = steady_clock::now() + seconds(10);
        while (writer.Acks() == 0 && steady_clock::now() < deadline) writer.ReadFor(milliseconds(10));
        ASSERT_GT(writer.Acks(), 0) << "the writer acknowledged nothing";
        // Kill somewhere inside one of the following writes.
        const auto until =
            steady_clock::now() + microseconds(std::uniform_int_distribution<int>(0, 6000)(random));
        while (steady_clock::now() < until) writer.ReadFor(milliseconds(0));
        writer.Kill();
        const std::uint64_t lastAcked = *writer.LastAcked();

        // Counted before the store is opened, because its read promotes or removes the temporary
        // file.
        if (fileSystem->Exists(folder.Path() + "/" + kill_test::kKey + ".pertmp")) ++leftovers;
        PersistentStorage store(fileSystem, false, folder.Path());
        store.Initialize();
        OperationResult read = Await(loop, store.ReadAsync(kill_test::kKey, OperationPriority::High));
        store.Dispose();
        ASSERT_TRUE(read.IsCompleted) << read.Content;
        const auto seq = kill_test::SequenceOf(read.Content);
        ASSERT_TRUE(seq) << "not a whole value: " << read.Content.substr(0, 60);
        // If 57 was acknowledged last, 57 and 58 are both right: the kill may fall after 58 was
        // stored but before its number was sent. A 56 would be a lost write.
        ASSERT_TRUE(*seq == lastAcked || *seq == lastAcked + 1)
            << *seq << " read, " << lastAcked << " acknowledged";
        if (*seq != lastAcked) ++inFlightRead;
        // Taken from the read and not from lastAcked, since the write in flight may have been
        // kept.
        stored = *seq;
    }
    const auto elapsed = duration_cast<milliseconds>(steady_clock::now() - started);
    RecordProperty("in_flight_reads", inFlightRead);
    RecordProperty("leftover_temp_files", leftovers);
    std::cout << kRounds << " kills in " << elapsed.count() << " ms; " << inFlightRead
              << " reads returned the write in flight, " << leftovers << " found a temp file\n";
}
