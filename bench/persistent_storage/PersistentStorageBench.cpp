// A device-record-sized value written and read durably three ways, all storing the same bytes (the
// gzip member of the record): through PersistentStorage (queue, flush thread, journal, fsyncs), by
// hand (temp file, fsync, rename, folder fsync; once more with the store's journal beside it, which
// is what the store's format costs), and through SQLite (WAL, synchronous FULL). All on the real
// file system under the temp folder, timed in wall time (the store works on its own thread, so the
// caller's CPU time says nothing).
//
// Eight queued writes to eight keys are set beside eight writes one after the other: queued, they
// run as one batch that shares its syncs.
//
// Ratios come from one run, repetitions interleaved, pinned to one core. Sync times swing between
// runs on a shared disk, so the single writes want many short repetitions, e.g.:
//   taskset -c 3 bench_persistent_storage --benchmark_repetitions=41 --benchmark_min_time=0.1
//     --benchmark_enable_random_interleaving=true --benchmark_filter=_Write
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/DeviceData.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Gzip.h"
#include "engine/platform/Md5.h"
#include "engine/testing/TempFolder.h"
#include "engine/testing/TestLoop.h"
#include "persistent_storage/api/PersistentStorage.h"

using engine::platform::PosixFileSystem;
using qmodules::persistent_storage::OperationPriority;
using qmodules::persistent_storage::OperationResult;
using qmodules::persistent_storage::PersistentStorage;

namespace {

// The number feeds five fields, so successive writes never store the same record twice in a row.
// Record(1) holds 1, false, 1235.5, 1710408413751 and 1710408500001; Record(2) flips the flag to
// true and moves the others up by one.
std::string Record(std::int64_t i) {
    game::DeviceData data{static_cast<std::int32_t>(i),
                          i % 2 == 0,
                          1234.5f + static_cast<float>(i),
                          1710408413750 + i,
                          1710408500000 + i,
                          98765,
                          4321,
                          true};
    // The result is not yet compressed: the by-hand and SQLite paths gzip it themselves, while
    // PersistentStorage is handed it as it is.
    return game::ToStoredForm(data);
}

// Runs the loop's frames on the calling thread until the task is done, so those frames count in
// the measured time. A task that is already complete costs no frame; one that never completes
// would hang the benchmark.
template <class T>
T Await(engine::testkit::TestLoop& loop, engine::tasks::Task<T>& task) {
    while (!task.IsCompleted()) loop.RunFrames(1);
    return task.GetResult();
}

// Eight distinct keys, so no write of a batch replaces another. The list is built on the first
// call and returned by reference, which keeps its construction out of later iterations.
const std::vector<std::string>& Keys() {
    static const std::vector<std::string> keys = {
        "DeviceData", "deferred_events", "user_properties_data", "K3", "K4", "K5", "K6", "K7"};
    return keys;
}

// Pairs the storage with the loop that Await has to drive. The folder must outlive it, which is
// why each benchmark declares its TempFolder first.
class Store {
  public:
    explicit Store(const std::string& folder) : store(std::make_shared<PosixFileSystem>(), false, folder) {
        store.Initialize();
    }
    // Runs before the members are destroyed, so the loop still exists while the storage shuts
    // down.
    ~Store() { store.Dispose(); }
    bool Write(const std::string& key, std::string value) {
        auto task = store.WriteAsync(key, std::move(value), OperationPriority::Normal);
        // This IsCompleted belongs to the operation's result, not to the task: Await has already
        // seen the task finish, and this flag tells whether the write succeeded.
        return Await(loop, task).IsCompleted;
    }
    engine::testkit::TestLoop loop;
    PersistentStorage store;
};

void BM_PersistentStorage_Write(benchmark::State& state) {
    engine::testkit::TempFolder folder("peghero-bench");
    Store s(folder.Path());
    std::int64_t i = 0;
    for (auto _ : state) {
        if (!s.Write("DeviceData", Record(++i))) state.SkipWithError("write failed");
    }
    // Counts the uncompressed size of the last record for every iteration, so the rate describes
    // the caller's data, not the gzip bytes written.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Record(i).size()));
}

void BM_ByHand_Write(benchmark::State& state) {
    engine::testkit::TempFolder folder("peghero-bench");
    PosixFileSystem fs;
    const std::string path = folder.Path() + "/DeviceData";
    // The temp file sits beside the target because a rename replaces a file atomically only within
    // one file system.
    const std::string temp = path + ".pertmp";
    std::int64_t i = 0;
    for (auto _ : state) {
        fs.WriteAll(temp, engine::platform::GzipCompress(Record(++i)));
        // The contents must be on disk before the rename; otherwise a crash could leave the final
        // name pointing at incomplete data.
        fs.Fsync(temp);
        fs.Replace(temp, path);
        // The rename changes the folder's entries, which need their own sync to survive a power
        // loss.
        fs.FsyncDirectory(folder.Path());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Record(i).size()));
}

// The by-hand write plus the store's journal beside it, kept in the store's order (first line
// appended, temp file, second line, close, sync, rename, folder sync, journal removal): what the
// store's format costs on this file system, whatever the store does around it.
void BM_ByHandWithJournal_Write(benchmark::State& state) {
    engine::testkit::TempFolder folder("peghero-bench");
    PosixFileSystem fs;
    const std::string path = folder.Path() + "/DeviceData";
    const std::string temp = path + ".pertmp";
    const std::string journalPath = path + ".per";
    std::int64_t i = 0;
    for (auto _ : state) {
        const std::string value = Record(++i);
        const std::string compressed = engine::platform::GzipCompress(value);
        auto journal = fs.NewAppendableFile(journalPath);
        journal->Append(std::string(PersistentStorage::ContentHashKey) + ":" +
                        engine::platform::Md5Hex(value) + "\n");
        auto file = fs.NewWritableFile(temp);
        file->Append(compressed);
        journal->Append(std::string(PersistentStorage::FileHashKey) + ":" +
                        engine::platform::Md5Hex(compressed) + "\n");
        journal->Close();
        file->Sync();
        file->Close();
        fs.Replace(temp, path);
        fs.FsyncDirectory(folder.Path());
        fs.Delete(journalPath);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Record(i).size()));
}

// One iteration is eight complete writes, so divide its time by eight to compare it with the
// single-write benchmark.
void BM_PersistentStorage_EightWritesInTurn(benchmark::State& state) {
    engine::testkit::TempFolder folder("peghero-bench");
    Store s(folder.Path());
    std::int64_t i = 0;
    for (auto _ : state) {
        for (const auto& key : Keys()) {
            if (!s.Write(key, Record(++i))) state.SkipWithError("write failed");
        }
    }
}

void BM_PersistentStorage_EightQueuedWrites(benchmark::State& state) {
    engine::testkit::TempFolder folder("peghero-bench");
    Store s(folder.Path());
    std::int64_t i = 0;
    std::vector<engine::tasks::Task<OperationResult>> writes;
    for (auto _ : state) {
        writes.clear();
        // All eight are queued before the first is awaited; awaiting inside this loop would turn
        // it back into writes in turn.
        for (const auto& key : Keys())
            writes.push_back(s.store.WriteAsync(key, Record(++i), OperationPriority::Normal));
        for (auto& w : writes) {
            // SkipWithError does not leave the loop body, so the remaining writes are still
            // awaited before the tasks are cleared.
            if (!Await(s.loop, w).IsCompleted) state.SkipWithError("write failed");
        }
    }
}

void BM_PersistentStorage_Read(benchmark::State& state) {
    engine::testkit::TempFolder folder("peghero-bench");
    Store s(folder.Path());
    s.Write("DeviceData", Record(1));
    for (auto _ : state) {
        auto task = s.store.ReadAsync("DeviceData", OperationPriority::High);
        auto result = Await(s.loop, task);
        benchmark::DoNotOptimize(result.Content.data());
    }
}

void BM_ByHand_Read(benchmark::State& state) {
    engine::testkit::TempFolder folder("peghero-bench");
    PosixFileSystem fs;
    const std::string path = folder.Path() + "/DeviceData";
    // No fsync is needed here: a later read sees the contents without it, and only the read is
    // timed.
    fs.WriteAll(path, engine::platform::GzipCompress(Record(1)));
    for (auto _ : state) {
        std::string text = engine::platform::GzipDecompress(fs.ReadAll(path));
        benchmark::DoNotOptimize(text.data());
    }
}

// Keeps one connection and two statements prepared once, so opening the file and compiling SQL
// stay outside the timed loops.
class Database {
  public:
    explicit Database(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            throw std::runtime_error("cannot open the database");
        Exec("PRAGMA journal_mode=WAL");
        // In WAL mode, FULL syncs the log at each commit; NORMAL would leave that out and make the
        // writes less durable than the other two ways.
        Exec("PRAGMA synchronous=FULL");
        // The table must exist before the statements below are prepared, since SQLite compiles
        // them against the schema.
        Exec("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value BLOB NOT NULL)");
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(key, value) VALUES(?1, ?2)", -1, &write, nullptr);
        sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &read, nullptr);
    }
    ~Database() {
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        sqlite3_finalize(write);
        sqlite3_finalize(read);
        sqlite3_close(db);
    }
    void Exec(const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sql);
    }
    // Stores the value as the other two do: its gzip member.
    bool Write(const std::string& key, const std::string& value) {
        const std::string bytes = engine::platform::GzipCompress(value);
        // SQLITE_STATIC makes SQLite use the caller's memory without copying, so key and bytes
        // must stay alive until the step is over. Both parameters are bound anew on every call.
        sqlite3_bind_text(write, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_blob(write, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
        // With no explicit transaction open, this single step also commits, so each call pays for
        // its own sync.
        const bool ok = sqlite3_step(write) == SQLITE_DONE;
        // A stepped statement must be reset before it can be bound again.
        sqlite3_reset(write);
        return ok;
    }
    std::string Read(const std::string& key) {
        sqlite3_bind_text(read, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        std::string value;
        // A key without a row leaves the value empty.
        if (sqlite3_step(read) == SQLITE_ROW) {
            value = engine::platform::GzipDecompress(
                std::string_view(static_cast<const char*>(sqlite3_column_blob(read, 0)),
                                 static_cast<std::size_t>(sqlite3_column_bytes(read, 0))));
        }
        // The column's memory is valid only until this reset, so the value is decompressed before
        // it.
        sqlite3_reset(read);
        return value;
    }

    sqlite3* db = nullptr;
    sqlite3_stmt* write = nullptr;
    sqlite3_stmt* read = nullptr;
};

void BM_Sqlite_Write(benchmark::State& state) {
    engine::testkit::TempFolder folder("peghero-bench");
    Database db(folder.Path() + "/store.db");
    std::int64_t i = 0;
    for (auto _ : state) {
        if (!db.Write("DeviceData", Record(++i))) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Record(i).size()));
}

void BM_Sqlite_Read(benchmark::State& state) {
    engine::testkit::TempFolder folder("peghero-bench");
    Database db(folder.Path() + "/store.db");
    db.Write("DeviceData", Record(1));
    for (auto _ : state) {
        std::string value = db.Read("DeviceData");
        benchmark::DoNotOptimize(value.data());
    }
}

}  // namespace

BENCHMARK(BM_PersistentStorage_Write)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ByHand_Write)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ByHandWithJournal_Write)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Sqlite_Write)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PersistentStorage_EightWritesInTurn)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PersistentStorage_EightQueuedWrites)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PersistentStorage_Read)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ByHand_Read)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Sqlite_Read)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
