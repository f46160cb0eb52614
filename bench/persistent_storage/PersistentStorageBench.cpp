// A device-record-sized value written and read durably three ways: through PersistentStorage (queue,
// flush thread, journal, gzip, fsyncs), by hand (gzip, temp file, fsync, rename, folder fsync), and
// through SQLite (WAL, synchronous FULL). All on the real file system under the temp folder.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "device/DeviceData.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Gzip.h"
#include "engine/testing/TestLoop.h"
#include "persistent_storage/api/PersistentStorage.h"

using engine::platform::PosixFileSystem;
using qmodules::persistent_storage::OperationPriority;
using qmodules::persistent_storage::PersistentStorage;

namespace {

std::string Record(std::int64_t i) {
    game::DeviceData data{static_cast<std::int32_t>(i),
                          i % 2 == 0,
                          1234.5f + static_cast<float>(i),
                          1710408413750 + i,
                          1710408500000 + i,
                          98765,
                          4321,
                          true};
    return game::ToStoredForm(data);
}

class Folder {
  public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "peghero-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

template <class T>
T Await(engine::testkit::TestLoop& loop, engine::tasks::Task<T> task) {
    while (!task.IsCompleted()) loop.RunFrames(1);
    return task.GetResult();
}

void BM_PersistentStorage_Write(benchmark::State& state) {
    Folder folder;
    engine::testkit::TestLoop loop;
    PersistentStorage store(std::make_shared<PosixFileSystem>(), false, folder.path);
    store.Initialize();
    std::int64_t i = 0;
    for (auto _ : state) {
        if (!Await(loop, store.WriteAsync("DeviceData", Record(++i), OperationPriority::Normal))
                 .IsCompleted) {
            state.SkipWithError("write failed");
        }
    }
    store.Dispose();
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Record(i).size()));
}

void BM_PersistentStorage_Read(benchmark::State& state) {
    Folder folder;
    engine::testkit::TestLoop loop;
    PersistentStorage store(std::make_shared<PosixFileSystem>(), false, folder.path);
    store.Initialize();
    Await(loop, store.WriteAsync("DeviceData", Record(1), OperationPriority::Normal));
    for (auto _ : state) {
        auto result = Await(loop, store.ReadAsync("DeviceData", OperationPriority::High));
        benchmark::DoNotOptimize(result.Content.data());
    }
    store.Dispose();
}

void BM_ByHand_Write(benchmark::State& state) {
    Folder folder;
    PosixFileSystem fs;
    const std::string path = folder.path + "/DeviceData";
    const std::string temp = path + ".pertmp";
    std::int64_t i = 0;
    for (auto _ : state) {
        fs.WriteAll(temp, engine::platform::GzipCompress(Record(++i)));
        fs.Fsync(temp);
        fs.Replace(temp, path);
        fs.FsyncDirectory(folder.path);
    }
}

void BM_ByHand_Read(benchmark::State& state) {
    Folder folder;
    PosixFileSystem fs;
    const std::string path = folder.path + "/DeviceData";
    fs.WriteAll(path, engine::platform::GzipCompress(Record(1)));
    for (auto _ : state) {
        std::string text = engine::platform::GzipDecompress(fs.ReadAll(path));
        benchmark::DoNotOptimize(text.data());
    }
}

class Database {
  public:
    explicit Database(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            throw std::runtime_error("cannot open the database");
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=FULL");
        Exec("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(key, value) VALUES(?1, ?2)", -1, &write, nullptr);
        sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &read, nullptr);
    }
    ~Database() {
        sqlite3_finalize(write);
        sqlite3_finalize(read);
        sqlite3_close(db);
    }
    void Exec(const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sql);
    }
    bool Write(const std::string& key, const std::string& value) {
        sqlite3_bind_text(write, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(write, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        const bool ok = sqlite3_step(write) == SQLITE_DONE;
        sqlite3_reset(write);
        return ok;
    }
    std::string Read(const std::string& key) {
        sqlite3_bind_text(read, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        std::string value;
        if (sqlite3_step(read) == SQLITE_ROW) {
            value.assign(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)),
                         static_cast<std::size_t>(sqlite3_column_bytes(read, 0)));
        }
        sqlite3_reset(read);
        return value;
    }

    sqlite3* db = nullptr;
    sqlite3_stmt* write = nullptr;
    sqlite3_stmt* read = nullptr;
};

void BM_Sqlite_Write(benchmark::State& state) {
    Folder folder;
    Database db(folder.path + "/store.db");
    std::int64_t i = 0;
    for (auto _ : state) {
        if (!db.Write("DeviceData", Record(++i))) state.SkipWithError("write failed");
    }
}

void BM_Sqlite_Read(benchmark::State& state) {
    Folder folder;
    Database db(folder.path + "/store.db");
    db.Write("DeviceData", Record(1));
    for (auto _ : state) {
        std::string value = db.Read("DeviceData");
        benchmark::DoNotOptimize(value.data());
    }
}

}  // namespace

BENCHMARK(BM_PersistentStorage_Write)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByHand_Write)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqlite_Write)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PersistentStorage_Read)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByHand_Read)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqlite_Read)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
