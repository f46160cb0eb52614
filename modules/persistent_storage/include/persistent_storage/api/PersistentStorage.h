#pragma once
// PersistentStorage: a crash-safe store of text values in files, addressed by key.
//
// Contract:
// - Keys are file names and must match [A-Za-z0-9_]+; any other key fails at once (IsCompleted
//   false, Content naming the problem) and touches no file.
// - A write replaces the key's value whole or not at all: the value goes to "<key>.pertmp"
//   (one gzip member of its UTF-8 bytes), guarded by MD5 lines appended to the journal "<key>.per"
//   (never rewritten; removed whole once the value is in place), and is renamed over the main file
//   "<key>". The temporary file is fsynced before the rename and the folder after it, and a write is
//   answered only after that folder sync, so a write that reported success survives a crash or a
//   power loss.
// - A read first recovers what an interrupted write left behind: it promotes a complete temporary
//   file or discards an incomplete one (with its journal), and removes nothing else. Any failure of
//   that recovery fails the read (Io) and leaves the files as they are, so the next read repeats it;
//   a leftover that is not a regular file can never be promoted and is ignored.
// - No answer comes before the folder is synced: once per process (an earlier one may have been
//   killed before its own folder sync) and after every rename or removal a value depends on, so a
//   power loss never undoes what was answered.
// - A delete removes the main file, the temporary file and the journal before it answers, so nothing
//   that a delete answered for comes back.
// - Values are at most maxValueBytes of UTF-8 (DefaultMaxValueBytes unless the settings say
//   otherwise): a longer value is refused by a write, and a stored one that would inflate beyond it
//   is refused by a read as undecodable as soon as it does, without inflating the rest, as is one
//   whose text passes the limit only once decoded (malformed sequences replaced, UTF-16 widened).
// - Anything at a store path that is not a regular file (a directory, a FIFO, a link) is refused
//   with an I/O error naming it; nothing blocks on it.
//
// Threads: operations are called on the main thread and queued; one flush thread, started by Initialize,
// performs them one at a time, in batches sorted by priority (stable within a priority). Consecutive
// writes of a batch to distinct keys are performed together: each is journalled, written and synced
// in its own order, their syncs are issued side by side (by up to SyncHelperCount helper threads,
// which only sync), and one folder sync after their renames serves them all. An awaited operation
// resumes on the main thread. A caller's cancellation ends only its wait; the operation still runs in
// its turn.
//
// Lifetime: Dispose (and the destructor) stops and joins the flush thread; operations still queued
// then, and every operation issued later, complete as failed. Dispose it before the frame loop's
// scheduler goes away, and never from the flush thread.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/IDisposable.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Gzip.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"
#include "persistent_storage/api/OperationPriority.h"
#include "persistent_storage/api/OperationResult.h"
#include "persistent_storage/implementation/Operation.h"
#include "persistent_storage/implementation/ParallelRunner.h"
#include "value_logger/api/Logger.h"

namespace qmodules::persistent_storage {

class PersistentStorage final : public engine::IDisposable {
  public:
    static constexpr std::string_view ContentHashKey = "contentHash";
    static constexpr std::string_view FileHashKey = "fileHash";
    static constexpr std::string_view TempFileExtension = ".pertmp";
    static constexpr std::string_view MetadataFileExtension = ".per";
    static constexpr std::string_view CorruptFileExtension = ".corrupt";
    static constexpr std::string_view DisposedMessage = "PersistentStorage is disposed.";
    static constexpr std::size_t DefaultMaxValueBytes = 4 * 1024 * 1024;
    // Threads beside the flush thread that sync the temporary files of a run of writes together.
    static constexpr std::size_t SyncHelperCount = 7;

    // A store of the files in `storagePath`, reached through `fileSystem`. Touches no file.
    PersistentStorage(std::shared_ptr<engine::platform::IFileSystem> fileSystem, bool isLoggingEnabled,
                      std::string storagePath, std::size_t maxValueBytes = DefaultMaxValueBytes);
    ~PersistentStorage() override;
    PersistentStorage(const PersistentStorage&) = delete;
    PersistentStorage& operator=(const PersistentStorage&) = delete;

    // Starts the flush thread; operations queued before run as its first batch. Later calls do
    // nothing.
    void Initialize();

    engine::tasks::Task<OperationResult> WriteAsync(std::string fileName, std::string content,
                                                    OperationPriority priority,
                                                    engine::tasks::CancellationToken cancellationToken = {});
    // (true, value) when the key has a value, (false, "") when it has none, (false, error) else.
    engine::tasks::Task<OperationResult> ReadAsync(std::string fileName, OperationPriority priority,
                                                   engine::tasks::CancellationToken cancellationToken = {});
    // Succeeds also when the key has no value.
    engine::tasks::Task<OperationResult> DeleteAsync(std::string fileName, OperationPriority priority,
                                                     engine::tasks::CancellationToken cancellationToken = {});
    // Renames the key's main file to "<key>.corrupt" (replacing an older one) so that an unreadable
    // value is kept for inspection instead of being overwritten. Succeeds when there is no file.
    engine::tasks::Task<OperationResult> MoveAsideAsync(
        std::string fileName, OperationPriority priority,
        engine::tasks::CancellationToken cancellationToken = {});

    void Dispose() override;

    static bool IsValidKey(std::string_view key);
    const std::string& StoragePath() const { return _storagePath; }
    std::size_t MaxValueBytes() const { return _maxValueBytes; }
    std::string GetFilePath(const std::string& key) const;
    std::string GetTempFilePath(const std::string& key) const;
    std::string GetMetadataFilePath(const std::string& key) const;
    std::string GetCorruptFilePath(const std::string& key) const;

  private:
    engine::tasks::Task<OperationResult> EnqueueAsync(OperationType type, OperationPriority priority,
                                                      std::string key, std::optional<std::string> data,
                                                      engine::tasks::CancellationToken cancellationToken);
    void SetSignal();

    struct WriteInProgress;

    // The flush loop and its steps (flush thread only).
    void ProcessPipes(engine::tasks::CancellationToken token);
    void WaitForSignal();
    void FlushOuterPipe();
    void ProcessInnerPipe();
    void ProcessWriteRun();
    void PrepareWrite(WriteInProgress& write);
    void SyncTempFiles(std::vector<WriteInProgress>& run);
    void FailWrite(WriteInProgress& write, const std::exception& error);
    void HandleReadOperation(Operation& operation);
    void HandleDeleteOperation(Operation& operation);
    void HandleMoveAsideOperation(Operation& operation);
    void Recover(const std::string& key, const std::string& mainFilePath, const std::string& tempFilePath,
                 const std::string& metadataFilePath);
    // Judges the temporary file by the journal just read into _metadata.
    bool IsCompleteTempFile(const std::string& tempFilePath);
    void ReplaceMainFile(const std::string& mainFilePath, const std::string& tempFilePath,
                         engine::platform::FileType mainType);
    void DeleteFile(const std::string& path);
    // Syncs the folder unless every name change this process made or found is known to be on disk.
    void MakeNamesDurable();
    void EnsureFolder();
    engine::platform::FileType RegularOrMissing(const std::string& path);
    void DeleteQuietly(const std::string& path) noexcept;

    const std::map<std::string, std::string>& ReadMetadata(const std::string& metadataPath);
    std::string CalculateMD5ForFile(const std::string& filePath);
    std::string ReadAndDecompressData(const std::string& filePath);

    std::shared_ptr<engine::platform::IFileSystem> _fileSystem;
    std::string _storagePath;
    std::size_t _maxValueBytes;

    // Guarded by _pipeMutex: the outer pipe, the manual-reset signal and the disposed flag.
    std::mutex _pipeMutex;
    std::condition_variable _pipeEvent;
    bool _pipeSignaled = false;
    bool _disposed = false;
    std::deque<Operation> _outerPipe;

    // Flush thread only (and Dispose, after the join).
    std::deque<Operation> _innerPipe;
    std::map<std::string, std::string> _metadata;
    bool _folderReady = false;
    // False until the folder has been synced, and again after every rename or removal that a value
    // depends on; an answer waits for it. It starts false because an earlier process may have been
    // killed between its renames or removals and its folder sync: what it left in the page cache is
    // not answered before it is on disk.
    bool _namesDurable = false;
    // Kept from write to write (flush thread).
    std::unique_ptr<engine::platform::GzipCompressor> _compressor;
    // Made at the first run of more than one write (flush thread), stopped by Dispose.
    std::unique_ptr<ParallelRunner> _syncHelpers;

    engine::tasks::CancellationTokenSource _cancellationTokenSource;
    value_logger::Logger _logger;
    std::thread _loopThread;
};

}  // namespace qmodules::persistent_storage
