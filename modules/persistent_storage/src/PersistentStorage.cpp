#include "persistent_storage/api/PersistentStorage.h"

#include <algorithm>

#include "engine/platform/DataFolder.h"
#include "engine/platform/Gzip.h"
#include "engine/platform/Md5.h"
#include "persistent_storage/implementation/StoredText.h"

namespace qmodules::persistent_storage {

using engine::platform::FileSystemError;
using engine::platform::FileTime;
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
}  // namespace

PersistentStorage::PersistentStorage(std::shared_ptr<engine::platform::IFileSystem> fileSystem,
                                     bool isLoggingEnabled)
    : PersistentStorage(std::move(fileSystem), isLoggingEnabled, engine::platform::DataFolder::Path()) {}

PersistentStorage::PersistentStorage(std::shared_ptr<engine::platform::IFileSystem> fileSystem,
                                     bool isLoggingEnabled, std::string storagePath)
    : _fileSystem(std::move(fileSystem)),
      _storagePath(WithoutTrailingSlash(std::move(storagePath))),
      _logger(value_logger::Logger::GetLogger<PersistentStorage>(isLoggingEnabled)) {
    if (!_fileSystem) throw std::invalid_argument("PersistentStorage needs a file system");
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
        Operation operation = std::move(_innerPipe.front());
        _innerPipe.pop_front();
        try {
            switch (operation.Type) {
                case OperationType::Write:
                    HandleWriteOperation(operation);
                    break;
                case OperationType::Read:
                    HandleReadOperation(operation);
                    break;
                case OperationType::Delete:
                    HandleDeleteOperation(operation);
                    break;
                case OperationType::MoveAside:
                    HandleMoveAsideOperation(operation);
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

// ---- Operations on disk --------------------------------------------------------------------------

void PersistentStorage::HandleWriteOperation(Operation& operation) {
    const std::string& key = operation.Key;
    const std::string mainFilePath = GetFilePath(key);
    const std::string tempFilePath = GetTempFilePath(key);
    const std::string metadataFilePath = GetMetadataFilePath(key);
    try {
        EnsureFolder();
        // Leftovers of an earlier interrupted write would mix their journal lines with ours, and a
        // reused temporary file would keep its old creation time.
        DeleteIfExists(tempFilePath);
        DeleteIfExists(metadataFilePath);
        const std::string utf8 = ToValidUtf8(*operation.Data);
        WriteMetadata(metadataFilePath, ContentHashKey, engine::platform::Md5Hex(utf8));
        CompressAndWriteData(tempFilePath, utf8);
        if (!_fileSystem->Exists(tempFilePath))
            throw FileSystemError("Temporary file write operation failed.");
        WriteMetadata(metadataFilePath, FileHashKey, CalculateMD5ForFile(tempFilePath));
        ReplaceMainFile(mainFilePath, tempFilePath);
    } catch (const std::runtime_error& e) {
        _logger.LogError("Write operation for key: {0} failed. Error: {1}", key, MessageOf(e));
        operation.TaskSource.TrySetResult(OperationResult(false, ""));
        DeleteQuietly(tempFilePath);
        DeleteQuietly(metadataFilePath);
        return;
    }
    // The value is stored and durable; a journal left behind is cleaned up by the next operation
    // on the key and never decides anything without a temporary file.
    try {
        _fileSystem->Delete(metadataFilePath);
    } catch (const std::runtime_error& e) {
        _logger.LogWarning(
            "Write operation for key: {0} stored the value but could not delete its metadata: {1}", key,
            MessageOf(e));
    }
    operation.TaskSource.TrySetResult(OperationResult(true, ""));
    _logger.LogInfo("Write operation for key: {0} completed successfully.", key);
}

void PersistentStorage::HandleReadOperation(Operation& operation) {
    const std::string& key = operation.Key;
    const std::string mainFilePath = GetFilePath(key);
    const std::string tempFilePath = GetTempFilePath(key);
    const std::string metadataFilePath = GetMetadataFilePath(key);
    try {
        if (_fileSystem->Exists(tempFilePath)) {
            Recover(key, mainFilePath, tempFilePath, metadataFilePath);
        } else if (_fileSystem->Exists(metadataFilePath)) {
            // A journal describes a temporary file; without one it is stale.
            DeleteQuietly(metadataFilePath);
        }
        if (_fileSystem->Exists(mainFilePath)) {
            std::string text = ReadAndDecompressData(mainFilePath);
            operation.TaskSource.TrySetResult(OperationResult(true, std::move(text)));
            _logger.LogInfo("Read operation for key: {0} completed successfully.", key);
        } else {
            _logger.LogWarning("Main file not found for key: {0}.", key);
            operation.TaskSource.TrySetResult(OperationResult(false, ""));
        }
    } catch (const std::runtime_error& e) {
        _logger.LogError("Read operation for key: {0} failed. Error: {1}", key, MessageOf(e));
        operation.TaskSource.TrySetResult(OperationResult(false, MessageOf(e)));
    }
}

void PersistentStorage::Recover(const std::string& key, const std::string& mainFilePath,
                                const std::string& tempFilePath, const std::string& metadataFilePath) {
    const FileTime tempTime = _fileSystem->CreationTime(tempFilePath);
    const FileTime mainTime =
        _fileSystem->Exists(mainFilePath) ? _fileSystem->CreationTime(mainFilePath) : FileTime::min();
    if (tempTime <= mainTime) {
        _logger.LogWarning(
            "Temporary file is not newer than the main file for key: {0}. Deleting temporary file and "
            "metadata.",
            key);
        _fileSystem->Delete(tempFilePath);
        DeleteIfExists(metadataFilePath);
        return;
    }
    if (!_fileSystem->Exists(metadataFilePath)) {
        _logger.LogWarning("Metadata file does not exist for key: {0}. Deleting temporary file.", key);
        _fileSystem->Delete(tempFilePath);
        return;
    }
    const auto& metadata = ReadMetadata(metadataFilePath);
    bool complete = false;
    if (auto fileHash = metadata.find(std::string(FileHashKey)); fileHash != metadata.end()) {
        complete = CalculateMD5ForFile(tempFilePath) == fileHash->second;
    } else if (auto contentHash = metadata.find(std::string(ContentHashKey)); contentHash != metadata.end()) {
        try {
            complete = engine::platform::Md5Hex(ReadAndDecompressData(tempFilePath)) == contentHash->second;
        } catch (const engine::platform::GzipError&) {
            complete = false;
        }
    } else {
        _logger.LogWarning(
            "No content hash found in metadata for key: {0}. Deleting temporary file and metadata.", key);
        _fileSystem->Delete(tempFilePath);
        _fileSystem->Delete(metadataFilePath);
        return;
    }
    if (complete) {
        ReplaceMainFile(mainFilePath, tempFilePath);
        return;
    }
    _logger.LogWarning(
        "Temporary file hash does not match metadata for key: {0}. Deleting temporary file and metadata.",
        key);
    _fileSystem->Delete(tempFilePath);
    _fileSystem->Delete(metadataFilePath);
}

void PersistentStorage::ReplaceMainFile(const std::string& mainFilePath, const std::string& tempFilePath) {
    // The bytes must be on disk before the name points at them, or a power loss could leave a main
    // file that is renamed but empty.
    _fileSystem->Fsync(tempFilePath);
    if (_fileSystem->Exists(mainFilePath)) {
        _fileSystem->Replace(tempFilePath, mainFilePath);
        if (!_fileSystem->Exists(mainFilePath)) {
            throw FileSystemError("Failed to replace the main file with the temporary file.");
        }
    } else {
        _fileSystem->Move(tempFilePath, mainFilePath);
        if (!_fileSystem->Exists(mainFilePath)) {
            throw FileSystemError("Failed to move the temporary file to the main file path.");
        }
    }
    _fileSystem->FsyncDirectory(_storagePath);
}

void PersistentStorage::HandleDeleteOperation(Operation& operation) {
    const std::string& key = operation.Key;
    try {
        // The temporary file and journal go first: a leftover complete temporary file would
        // otherwise bring the deleted value back at the next read.
        bool deleted = false;
        for (const std::string& path : {GetTempFilePath(key), GetMetadataFilePath(key), GetFilePath(key)}) {
            if (!_fileSystem->Exists(path)) continue;
            _fileSystem->Delete(path);
            deleted = true;
        }
        if (deleted) _fileSystem->FsyncDirectory(_storagePath);
        operation.TaskSource.TrySetResult(OperationResult(true, ""));
        _logger.LogInfo("Delete operation for key: {0} completed successfully.", key);
    } catch (const std::runtime_error& e) {
        _logger.LogError("Delete operation for key: {0} failed. Error: {1}", key, MessageOf(e));
        operation.TaskSource.TrySetResult(OperationResult(false, MessageOf(e)));
    }
}

void PersistentStorage::HandleMoveAsideOperation(Operation& operation) {
    const std::string& key = operation.Key;
    const std::string mainFilePath = GetFilePath(key);
    try {
        if (_fileSystem->Exists(mainFilePath)) {
            const std::string corruptFilePath = GetCorruptFilePath(key);
            _fileSystem->Replace(mainFilePath, corruptFilePath);
            _fileSystem->FsyncDirectory(_storagePath);
            _logger.LogWarning("The file of key: {0} was moved aside to {1}.", key, corruptFilePath);
        }
        operation.TaskSource.TrySetResult(OperationResult(true, ""));
    } catch (const std::runtime_error& e) {
        _logger.LogError("MoveAside operation for key: {0} failed. Error: {1}", key, MessageOf(e));
        operation.TaskSource.TrySetResult(OperationResult(false, MessageOf(e)));
    }
}

void PersistentStorage::EnsureFolder() {
    if (_folderReady) return;
    _fileSystem->CreateDirectories(_storagePath);
    _folderReady = true;
}

void PersistentStorage::DeleteIfExists(const std::string& path) {
    if (_fileSystem->Exists(path)) _fileSystem->Delete(path);
}

void PersistentStorage::DeleteQuietly(const std::string& path) noexcept {
    try {
        DeleteIfExists(path);
    } catch (const std::exception& e) {
        _logger.LogWarning("Could not delete {0}: {1}", path, MessageOf(e));
    } catch (...) {
    }
}

// ---- Journal, digests and value files ------------------------------------------------------------

const std::map<std::string, std::string>& PersistentStorage::ReadMetadata(const std::string& metadataPath) {
    _metadata.clear();
    if (!_fileSystem->Exists(metadataPath)) return _metadata;
    for (const std::string& line : _fileSystem->ReadAllLines(metadataPath)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        _metadata[line.substr(0, colon)] = line.substr(colon + 1);
    }
    return _metadata;
}

void PersistentStorage::WriteMetadata(const std::string& metadataPath, std::string_view key,
                                      const std::string& value) {
    std::string line;
    line.reserve(key.size() + value.size() + 2);
    line.append(key).append(":").append(value).append("\n");
    _fileSystem->Append(metadataPath, line);
}

std::string PersistentStorage::CalculateMD5ForFile(const std::string& filePath) {
    return engine::platform::Md5Hex(_fileSystem->ReadAll(filePath));
}

void PersistentStorage::CompressAndWriteData(const std::string& filePath, const std::string& utf8) {
    _fileSystem->WriteAll(filePath, engine::platform::GzipCompress(utf8));
}

std::string PersistentStorage::ReadAndDecompressData(const std::string& filePath) {
    const std::string bytes = _fileSystem->ReadAll(filePath);
    if (bytes.empty()) return "";
    return DecodeStoredText(engine::platform::GzipDecompress(bytes));
}

}  // namespace qmodules::persistent_storage
