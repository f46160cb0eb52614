#include "persistent_storage/api/PersistentStorage.h"

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "engine/platform/Gzip.h"
#include "engine/platform/Md5.h"
#include "persistent_storage/implementation/StoredText.h"

namespace qmodules::persistent_storage {

using engine::platform::FileSystemError;
using engine::platform::FileTime;
using engine::platform::FileType;
using engine::platform::GzipError;
using engine::tasks::CancellationToken;
using engine::tasks::Task;

namespace {
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// A failure's message for a result: never empty, so that callers can tell an error from "no value".
std::string MessageOf(const std::exception& e) {
    std::string message = e.what();
    return message.empty() ? "unknown error" : message;
}

// Stored bytes that are not a value: corrupt, truncated, or beyond the size limit.
class UndecodableError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

std::string NotRegularMessage(const std::string& path, FileType type) {
    return "'" + path + "' is " + (type == FileType::Directory ? "a directory" : "not a regular file") +
           "; the store keeps only regular files there.";
}

// The largest gzip member that a value within the limit can take (stored blocks at worst).
std::uint64_t MaxStoredBytes(std::size_t maxValueBytes) {
    const std::uint64_t n = maxValueBytes;
    return n + n / 8 + n / 64 + 64;
}

std::string JournalLine(std::string_view key, const std::string& value) {
    std::string line;
    line.reserve(key.size() + value.size() + 2);
    line.append(key).append(":").append(value).append("\n");
    return line;
}
}  // namespace

PersistentStorage::PersistentStorage(std::shared_ptr<engine::platform::IFileSystem> fileSystem,
                                     bool isLoggingEnabled, std::string storagePath,
                                     std::size_t maxValueBytes)
    : _fileSystem(std::move(fileSystem)),
      _storagePath(WithoutTrailingSlash(std::move(storagePath))),
      _maxValueBytes(maxValueBytes),
      _logger(value_logger::Logger::GetLogger<PersistentStorage>(isLoggingEnabled)) {
    if (!_fileSystem) throw std::invalid_argument("PersistentStorage needs a file system");
    if (_storagePath.empty()) throw std::invalid_argument("PersistentStorage needs a folder");
    if (_maxValueBytes == 0) throw std::invalid_argument("PersistentStorage needs a value limit above 0");
}

PersistentStorage::~PersistentStorage() {
    Dispose();
}

bool PersistentStorage::IsValidKey(std::string_view key) {
    if (key.empty()) return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::string PersistentStorage::GetFilePath(const std::string& key) const {
    return _storagePath + "/" + key;
}
std::string PersistentStorage::GetTempFilePath(const std::string& key) const {
    return GetFilePath(key) + std::string(TempFileExtension);
}
std::string PersistentStorage::GetMetadataFilePath(const std::string& key) const {
    return GetFilePath(key) + std::string(MetadataFileExtension);
}
std::string PersistentStorage::GetCorruptFilePath(const std::string& key) const {
    return GetFilePath(key) + std::string(CorruptFileExtension);
}

// ---- Lifecycle -----------------------------------------------------------------------------------

void PersistentStorage::Initialize() {
    std::lock_guard lock(_pipeMutex);
    if (_disposed || _loopThread.joinable()) return;
    _logger.LogInfo("Initializing PersistentStorage...");
    _loopThread = std::thread([this, token = _cancellationTokenSource.Token()] { ProcessPipes(token); });
}

void PersistentStorage::Dispose() {
    {
        std::lock_guard lock(_pipeMutex);
        if (_disposed) return;
        _disposed = true;
    }
    _cancellationTokenSource.Cancel();
    _logger.LogInfo("Disposing PersistentStorage...");
    SetSignal();
    // The loop finishes the operation in hand (and a batch it was woken for) before it stops;
    // nothing is released while it runs.
    if (_loopThread.joinable()) _loopThread.join();
    _syncHelpers.reset();
    std::deque<Operation> leftovers;
    {
        std::lock_guard lock(_pipeMutex);
        leftovers.swap(_outerPipe);
    }
    for (auto& operation : _innerPipe)
        operation.TaskSource.TrySetResult(OperationResult(false, std::string(DisposedMessage)));
    _innerPipe.clear();
    for (auto& operation : leftovers)
        operation.TaskSource.TrySetResult(OperationResult(false, std::string(DisposedMessage)));
    _cancellationTokenSource.Dispose();
}

// ---- Callers' side -------------------------------------------------------------------------------

Task<OperationResult> PersistentStorage::WriteAsync(std::string fileName, std::string content,
                                                    OperationPriority priority,
                                                    CancellationToken cancellationToken) {
    return EnqueueAsync(OperationType::Write, priority, std::move(fileName), std::move(content),
                        std::move(cancellationToken));
}

Task<OperationResult> PersistentStorage::ReadAsync(std::string fileName, OperationPriority priority,
                                                   CancellationToken cancellationToken) {
    return EnqueueAsync(OperationType::Read, priority, std::move(fileName), std::nullopt,
                        std::move(cancellationToken));
}

Task<OperationResult> PersistentStorage::DeleteAsync(std::string fileName, OperationPriority priority,
                                                     CancellationToken cancellationToken) {
    return EnqueueAsync(OperationType::Delete, priority, std::move(fileName), std::nullopt,
                        std::move(cancellationToken));
}

Task<OperationResult> PersistentStorage::MoveAsideAsync(std::string fileName, OperationPriority priority,
                                                        CancellationToken cancellationToken) {
    return EnqueueAsync(OperationType::MoveAside, priority, std::move(fileName), std::nullopt,
                        std::move(cancellationToken));
}

Task<OperationResult> PersistentStorage::EnqueueAsync(OperationType type, OperationPriority priority,
                                                      std::string key, std::optional<std::string> data,
                                                      CancellationToken cancellationToken) {
    if (!IsValidKey(key)) {
        // A key becomes a file name: anything but plain name characters could reach another file.
        std::string message = "Invalid key '" + key + "': a key must be one or more of A-Z, a-z, 0-9 and _.";
        _logger.LogError("{0} operation for key: {1} failed. Error: {2}", type, key, message);
        co_return OperationResult(false, std::move(message));
    }
    Operation::Source source;
    // Runs at once when the token is already cancelled; the operation is queued all the same.
    engine::tasks::CancellationRegistration registration =
        cancellationToken.Register([source]() mutable { source.TrySetCanceled(); });
    bool accepted = false;
    {
        std::lock_guard lock(_pipeMutex);
        if (!_disposed) {
            accepted = true;
            if (data) {
                _outerPipe.emplace_back(type, priority, std::move(key), std::move(*data), source);
            } else {
                _outerPipe.emplace_back(type, priority, std::move(key), source);
            }
            _pipeSignaled = true;
        }
    }
    if (accepted) {
        _pipeEvent.notify_one();
    } else {
        source.TrySetResult(OperationResult(false, std::string(DisposedMessage)));
    }
    co_return co_await source.GetTask();
}

void PersistentStorage::SetSignal() {
    {
        std::lock_guard lock(_pipeMutex);
        _pipeSignaled = true;
    }
    _pipeEvent.notify_one();
}

// ---- The flush loop ------------------------------------------------------------------------------

void PersistentStorage::ProcessPipes(CancellationToken token) {
    _logger.LogInfo("Processing pipes...");
    for (;;) {
        if (token.IsCancellationRequested()) {
            _logger.LogInfo("Flushing process stopped.");
            return;
        }
        std::string error;
        try {
            WaitForSignal();
            FlushOuterPipe();
            ProcessInnerPipe();
            continue;
        } catch (const std::exception& e) {
            error = MessageOf(e);
        } catch (...) {
            error = "unknown error";
        }
        _logger.LogError("An error occurred in the flushing process: {0}", error);
        if (!token.IsCancellationRequested()) {
            // The loop goes on as if restarted; the signal is set again so that what the failed
            // batch left behind runs without waiting for the next operation.
            _logger.LogWarning("Restarting the PersistentStorage system...");
            _logger.LogInfo("Initializing PersistentStorage...");
            _logger.LogInfo("Processing pipes...");
            SetSignal();
        }
    }
}

void PersistentStorage::WaitForSignal() {
    std::unique_lock lock(_pipeMutex);
    _pipeEvent.wait(lock, [this] { return _pipeSignaled; });
    _pipeSignaled = false;
}

void PersistentStorage::FlushOuterPipe() {
    {
        std::lock_guard lock(_pipeMutex);
        while (!_outerPipe.empty()) {
            _innerPipe.push_back(std::move(_outerPipe.front()));
            _outerPipe.pop_front();
        }
    }
    std::stable_sort(_innerPipe.begin(), _innerPipe.end(), [](const Operation& a, const Operation& b) {
        return static_cast<std::int32_t>(a.Priority) < static_cast<std::int32_t>(b.Priority);
    });
}

void PersistentStorage::ProcessInnerPipe() {
    while (!_innerPipe.empty()) {
        if (_innerPipe.front().Type == OperationType::Write) {
            ProcessWriteRun();
            continue;
        }
        Operation operation = std::move(_innerPipe.front());
        _innerPipe.pop_front();
        try {
            switch (operation.Type) {
                case OperationType::Read:
                    HandleReadOperation(operation);
                    break;
                case OperationType::Delete:
                    HandleDeleteOperation(operation);
                    break;
                case OperationType::MoveAside:
                    HandleMoveAsideOperation(operation);
                    break;
                case OperationType::Write:
                    break;
            }
        } catch (const std::exception& e) {
            operation.TaskSource.TrySetResult(OperationResult(false, MessageOf(e)));
            throw;
        } catch (...) {
            operation.TaskSource.TrySetResult(OperationResult(false, "unknown error"));
            throw;
        }
    }
}

// ---- Writes --------------------------------------------------------------------------------------

struct PersistentStorage::WriteInProgress {
    explicit WriteInProgress(Operation op) : operation(std::move(op)) {}

    Operation operation;
    std::string mainFilePath, tempFilePath, metadataFilePath;
    FileType mainType = FileType::Missing;
    std::unique_ptr<engine::platform::IWritableFile> tempFile;
    bool failed = false;
    bool renamed = false;
};

void PersistentStorage::ProcessWriteRun() {
    // The run: the writes at the front of the batch, up to the first other operation or the second
    // write of one key (which must see the first one finished).
    std::vector<WriteInProgress> run;
    std::set<std::string> keys;
    while (!_innerPipe.empty() && _innerPipe.front().Type == OperationType::Write &&
           !keys.count(_innerPipe.front().Key)) {
        keys.insert(_innerPipe.front().Key);
        run.emplace_back(std::move(_innerPipe.front()));
        _innerPipe.pop_front();
    }
    try {
        // Each write keeps its own order (journal line, temporary file, second journal line, sync,
        // rename, journal removal); the runs of syncs and of renames are merely side by side.
        for (auto& write : run) {
            try {
                PrepareWrite(write);
            } catch (const std::runtime_error& e) {
                FailWrite(write, e);
            }
        }
        SyncTempFiles(run);
        for (auto& write : run) {
            if (write.failed) continue;
            try {
                ReplaceMainFile(write.mainFilePath, write.tempFilePath, write.mainType);
                write.renamed = true;
            } catch (const std::runtime_error& e) {
                FailWrite(write, e);
            }
        }
        // One folder sync makes every rename of the run durable; only then is a write answered.
        const bool anyRenamed = std::any_of(run.begin(), run.end(), [](const auto& w) { return w.renamed; });
        if (anyRenamed) {
            try {
                _fileSystem->FsyncDirectory(_storagePath);
                _namesDurable = true;
            } catch (const std::runtime_error& e) {
                for (auto& write : run) {
                    if (write.renamed) FailWrite(write, e);
                }
            }
        }
        // The values are in place; a journal left behind never decides anything without a
        // temporary file, and the next write appends behind it and removes it. Removed after the
        // folder sync, which it need not wait for: whether it comes back after a power loss or
        // not, no value depends on it.
        for (auto& write : run) {
            if (write.failed) continue;
            try {
                _fileSystem->Delete(write.metadataFilePath);
            } catch (const std::runtime_error& e) {
                _logger.LogWarning(
                    "Write operation for key: {0} stored the value but could not delete its metadata: {1}",
                    write.operation.Key, MessageOf(e));
            }
        }
        for (auto& write : run) {
            if (write.failed) continue;
            write.operation.TaskSource.TrySetResult(OperationResult(true, ""));
            _logger.LogInfo("Write operation for key: {0} completed successfully.", write.operation.Key);
        }
    } catch (const std::exception& e) {
        for (auto& write : run) write.operation.TaskSource.TrySetResult(OperationResult(false, MessageOf(e)));
        throw;
    } catch (...) {
        for (auto& write : run)
            write.operation.TaskSource.TrySetResult(OperationResult(false, "unknown error"));
        throw;
    }
}

void PersistentStorage::SyncTempFiles(std::vector<WriteInProgress>& run) {
    // Syncs issued together let the file system commit them at once, where one after the other
    // each would wait for a commit of its own. Only the outcomes come back to this thread.
    std::vector<WriteInProgress*> pending;
    for (auto& write : run) {
        if (!write.failed) pending.push_back(&write);
    }
    std::vector<std::string> errors(pending.size());
    std::vector<std::function<void()>> jobs;
    jobs.reserve(pending.size());
    for (std::size_t i = 0; i < pending.size(); ++i) {
        jobs.emplace_back([&, i] {
            try {
                pending[i]->tempFile->Sync();
                pending[i]->tempFile->Close();
            } catch (const std::exception& e) {
                errors[i] = MessageOf(e);
            } catch (...) {
                errors[i] = "unknown error";
            }
        });
    }
    if (jobs.size() > 1 && !_syncHelpers) _syncHelpers = std::make_unique<ParallelRunner>(SyncHelperCount);
    if (_syncHelpers) {
        _syncHelpers->RunAll(jobs);
    } else {
        for (const auto& job : jobs) job();
    }
    for (std::size_t i = 0; i < pending.size(); ++i) {
        pending[i]->tempFile.reset();
        if (!errors[i].empty()) FailWrite(*pending[i], FileSystemError(errors[i]));
    }
}

void PersistentStorage::PrepareWrite(WriteInProgress& write) {
    const std::string& key = write.operation.Key;
    write.mainFilePath = GetFilePath(key);
    write.tempFilePath = GetTempFilePath(key);
    write.metadataFilePath = GetMetadataFilePath(key);
    EnsureFolder();
    write.mainType = RegularOrMissing(write.mainFilePath);
    // A leftover temporary file goes, whatever it is (a directory cannot, and fails the write): a
    // reused one would keep its old creation time. A leftover journal is appended to, never
    // rewritten: its older lines stay before ours, and a line of ours always comes later.
    if (_fileSystem->GetFileType(write.tempFilePath) != FileType::Missing) DeleteFile(write.tempFilePath);
    const std::string utf8 = ToValidUtf8(*write.operation.Data);
    if (utf8.size() > _maxValueBytes) {
        throw std::runtime_error("The value takes " + std::to_string(utf8.size()) +
                                 " bytes, more than the store's limit of " + std::to_string(_maxValueBytes) +
                                 " bytes.");
    }
    if (!_compressor) _compressor = std::make_unique<engine::platform::GzipCompressor>();
    const std::string compressed = _compressor->Compress(utf8);
    std::unique_ptr<engine::platform::IWritableFile> journal;
    try {
        journal = _fileSystem->NewAppendableFile(write.metadataFilePath);
    } catch (const FileSystemError&) {
        // Only what is not a regular file goes, and only then is the journal opened again.
        const FileType type = _fileSystem->GetFileType(write.metadataFilePath);
        if (type == FileType::Missing || type == FileType::Regular) throw;
        DeleteFile(write.metadataFilePath);
        journal = _fileSystem->NewAppendableFile(write.metadataFilePath);
    }
    journal->Append(JournalLine(ContentHashKey, engine::platform::Md5Hex(utf8)));
    write.tempFile = _fileSystem->NewWritableFile(write.tempFilePath);
    write.tempFile->Append(compressed);
    // The digest of the bytes just written, taken from memory rather than read back.
    journal->Append(JournalLine(FileHashKey, engine::platform::Md5Hex(compressed)));
    journal->Close();
}

void PersistentStorage::FailWrite(WriteInProgress& write, const std::exception& error) {
    if (write.failed) return;
    write.failed = true;
    _logger.LogError("Write operation for key: {0} failed. Error: {1}", write.operation.Key,
                     MessageOf(error));
    write.operation.TaskSource.TrySetResult(OperationResult(false, ""));
    write.tempFile.reset();
    if (!write.renamed && !write.tempFilePath.empty()) DeleteQuietly(write.tempFilePath);
    if (!write.metadataFilePath.empty()) DeleteQuietly(write.metadataFilePath);
}

// ---- Reads, recovery, deletes --------------------------------------------------------------------

void PersistentStorage::HandleReadOperation(Operation& operation) {
    const std::string& key = operation.Key;
    const std::string mainFilePath = GetFilePath(key);
    const std::string tempFilePath = GetTempFilePath(key);
    const std::string metadataFilePath = GetMetadataFilePath(key);
    OperationError kind = OperationError::Io;
    try {
        // Any failure of the recovery fails the read and leaves the files for the next one: an
        // answer from the main file now could be overturned by the recovery that succeeds later.
        if (_fileSystem->GetFileType(tempFilePath) != FileType::Missing)
            Recover(key, mainFilePath, tempFilePath, metadataFilePath);
        MakeNamesDurable();
        if (RegularOrMissing(mainFilePath) == FileType::Missing) {
            _logger.LogWarning("Main file not found for key: {0}.", key);
            operation.TaskSource.TrySetResult(OperationResult(false, ""));
            return;
        }
        kind = OperationError::Undecodable;
        std::string text = ReadAndDecompressData(mainFilePath);
        operation.TaskSource.TrySetResult(OperationResult(true, std::move(text)));
        _logger.LogInfo("Read operation for key: {0} completed successfully.", key);
    } catch (const std::runtime_error& e) {
        // The bytes were in hand only for undecodable content; anything else is an I/O failure.
        const bool undecodable =
            dynamic_cast<const GzipError*>(&e) || dynamic_cast<const UndecodableError*>(&e);
        if (!undecodable) kind = OperationError::Io;
        _logger.LogError("Read operation for key: {0} failed. Error: {1}", key, MessageOf(e));
        operation.TaskSource.TrySetResult(OperationResult(false, MessageOf(e), kind));
    }
}

void PersistentStorage::Recover(const std::string& key, const std::string& mainFilePath,
                                const std::string& tempFilePath, const std::string& metadataFilePath) {
    // A leftover that is not a regular file can never be promoted: the main file is read.
    const auto unusable = [&](const std::string& path, FileType type) {
        _logger.LogWarning(
            "Leftover files of key: {0} could not be used and were left as they are: {1} Reading the main "
            "file.",
            key, NotRegularMessage(path, type));
    };
    if (const FileType tempType = _fileSystem->GetFileType(tempFilePath); tempType != FileType::Regular) {
        unusable(tempFilePath, tempType);
        return;
    }
    const FileType mainType = RegularOrMissing(mainFilePath);
    const FileTime tempTime = _fileSystem->CreationTime(tempFilePath);
    const FileTime mainTime =
        mainType == FileType::Regular ? _fileSystem->CreationTime(mainFilePath) : FileTime::min();
    const FileType metadataType = _fileSystem->GetFileType(metadataFilePath);
    if (tempTime <= mainTime) {
        _logger.LogWarning(
            "Temporary file is not newer than the main file for key: {0}. Deleting temporary file and "
            "metadata.",
            key);
        DeleteFile(tempFilePath);
        if (metadataType != FileType::Missing) DeleteFile(metadataFilePath);
        return;
    }
    if (metadataType == FileType::Missing) {
        _logger.LogWarning("Metadata file does not exist for key: {0}. Deleting temporary file.", key);
        DeleteFile(tempFilePath);
        return;
    }
    if (metadataType != FileType::Regular) {
        unusable(metadataFilePath, metadataType);
        return;
    }
    const auto& metadata = ReadMetadata(metadataFilePath);
    if (!metadata.count(std::string(FileHashKey)) && !metadata.count(std::string(ContentHashKey))) {
        _logger.LogWarning(
            "No content hash found in metadata for key: {0}. Deleting temporary file and metadata.", key);
        DeleteFile(tempFilePath);
        DeleteFile(metadataFilePath);
        return;
    }
    if (IsCompleteTempFile(tempFilePath)) {
        // The interrupted writer may have stopped before its sync: the bytes go to disk before the
        // main name points at them.
        _fileSystem->Fsync(tempFilePath);
        ReplaceMainFile(mainFilePath, tempFilePath, mainType);
        return;
    }
    _logger.LogWarning(
        "Temporary file hash does not match metadata for key: {0}. Deleting temporary file and metadata.",
        key);
    DeleteFile(tempFilePath);
    DeleteFile(metadataFilePath);
}

bool PersistentStorage::IsCompleteTempFile(const std::string& tempFilePath) {
    // "fileHash" decides whenever it is present.
    if (auto fileHash = _metadata.find(std::string(FileHashKey)); fileHash != _metadata.end()) {
        return CalculateMD5ForFile(tempFilePath) == fileHash->second;
    }
    const std::string& contentHash = _metadata.at(std::string(ContentHashKey));
    try {
        return engine::platform::Md5Hex(ReadAndDecompressData(tempFilePath)) == contentHash;
    } catch (const GzipError&) {
        return false;
    } catch (const UndecodableError&) {
        return false;
    }
}

void PersistentStorage::ReplaceMainFile(const std::string& mainFilePath, const std::string& tempFilePath,
                                        FileType mainType) {
    // One rename, which either puts the file in place or fails: no check is needed afterwards.
    _namesDurable = false;
    try {
        if (mainType == FileType::Regular) {
            _fileSystem->Replace(tempFilePath, mainFilePath);
        } else {
            _fileSystem->Move(tempFilePath, mainFilePath);
        }
    } catch (const FileSystemError& e) {
        throw FileSystemError(std::string(mainType == FileType::Regular
                                              ? "Failed to replace the main file with the temporary file: "
                                              : "Failed to move the temporary file to the main file path: ") +
                              e.what());
    }
}

void PersistentStorage::HandleDeleteOperation(Operation& operation) {
    const std::string& key = operation.Key;
    try {
        // The temporary file and journal go first: a leftover complete temporary file would
        // otherwise bring the deleted value back at the next read.
        const std::string mainFilePath = GetFilePath(key);
        const FileType mainType = RegularOrMissing(mainFilePath);  // refused before anything goes
        for (const std::string& path : {GetTempFilePath(key), GetMetadataFilePath(key)}) {
            if (_fileSystem->GetFileType(path) != FileType::Missing) DeleteFile(path);
        }
        if (mainType == FileType::Regular) DeleteFile(mainFilePath);
        MakeNamesDurable();
        operation.TaskSource.TrySetResult(OperationResult(true, ""));
        _logger.LogInfo("Delete operation for key: {0} completed successfully.", key);
    } catch (const std::runtime_error& e) {
        _logger.LogError("Delete operation for key: {0} failed. Error: {1}", key, MessageOf(e));
        operation.TaskSource.TrySetResult(OperationResult(false, MessageOf(e), OperationError::Io));
    }
}

void PersistentStorage::HandleMoveAsideOperation(Operation& operation) {
    const std::string& key = operation.Key;
    const std::string mainFilePath = GetFilePath(key);
    try {
        const bool present = RegularOrMissing(mainFilePath) == FileType::Regular;
        const std::string corruptFilePath = GetCorruptFilePath(key);
        if (present) {
            _namesDurable = false;
            _fileSystem->Replace(mainFilePath, corruptFilePath);
        }
        MakeNamesDurable();
        if (present) _logger.LogWarning("The file of key: {0} was moved aside to {1}.", key, corruptFilePath);
        operation.TaskSource.TrySetResult(OperationResult(true, ""));
    } catch (const std::runtime_error& e) {
        _logger.LogError("MoveAside operation for key: {0} failed. Error: {1}", key, MessageOf(e));
        operation.TaskSource.TrySetResult(OperationResult(false, MessageOf(e), OperationError::Io));
    }
}

void PersistentStorage::DeleteFile(const std::string& path) {
    _namesDurable = false;
    _fileSystem->Delete(path);
}

void PersistentStorage::MakeNamesDurable() {
    if (_namesDurable) return;
    // No folder, no value: nothing that the store made can come back after a power loss.
    if (_fileSystem->GetFileType(_storagePath) != FileType::Directory) return;
    _fileSystem->FsyncDirectory(_storagePath);
    _namesDurable = true;
}

void PersistentStorage::EnsureFolder() {
    if (_folderReady) return;
    // The folders made here hold the first value: their own names must be durable as well.
    engine::platform::CreateDirectoriesDurably(*_fileSystem, _storagePath);
    _folderReady = true;
}

FileType PersistentStorage::RegularOrMissing(const std::string& path) {
    const FileType type = _fileSystem->GetFileType(path);
    if (type != FileType::Regular && type != FileType::Missing)
        throw FileSystemError(NotRegularMessage(path, type));
    return type;
}

void PersistentStorage::DeleteQuietly(const std::string& path) noexcept {
    try {
        if (_fileSystem->GetFileType(path) != FileType::Missing) DeleteFile(path);
    } catch (const std::exception& e) {
        _logger.LogWarning("Could not delete {0}: {1}", path, MessageOf(e));
    } catch (...) {
    }
}

// ---- Journal, digests and value files ------------------------------------------------------------

const std::map<std::string, std::string>& PersistentStorage::ReadMetadata(const std::string& metadataPath) {
    _metadata.clear();
    for (const std::string& line : _fileSystem->ReadAllLines(metadataPath)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        _metadata[line.substr(0, colon)] = line.substr(colon + 1);
    }
    return _metadata;
}

std::string PersistentStorage::CalculateMD5ForFile(const std::string& filePath) {
    return engine::platform::Md5Hex(_fileSystem->ReadAll(filePath));
}

std::string PersistentStorage::ReadAndDecompressData(const std::string& filePath) {
    if (_fileSystem->FileSize(filePath) > MaxStoredBytes(_maxValueBytes)) {
        throw UndecodableError("'" + filePath + "' is larger than any value within the store's limit of " +
                               std::to_string(_maxValueBytes) + " bytes.");
    }
    const std::string bytes = _fileSystem->ReadAll(filePath);
    if (bytes.empty()) return "";
    std::string text = DecodeStoredText(engine::platform::GzipDecompress(bytes, _maxValueBytes));
    // Replacement characters (or UTF-16 turned into UTF-8) can make the text longer than its bytes:
    // a value that a write would refuse is never handed out.
    if (text.size() > _maxValueBytes) {
        throw UndecodableError("'" + filePath + "' decodes to more than the store's limit of " +
                               std::to_string(_maxValueBytes) + " bytes.");
    }
    return text;
}

}  // namespace qmodules::persistent_storage
