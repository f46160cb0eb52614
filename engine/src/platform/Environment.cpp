/*
 * Joins a data folder and a file system into one place that builds paths and lends out the
 * preferences bridge. Trailing slashes are cut once at construction, so PathOf can add exactly one
 * separator. The bridge is created under the mutex on first request, and later callers share it.
 */
#include "engine/platform/Environment.h"

#include <stdexcept>

namespace engine::platform {

Environment::Environment(std::shared_ptr<IFileSystem> fileSystem, std::string dataFolder)
    : _fileSystem(std::move(fileSystem)), _dataFolder(std::move(dataFolder)) {
    if (!_fileSystem) throw std::invalid_argument("An environment needs a file system");
    while (_dataFolder.size() > 1 && _dataFolder.back() == '/') _dataFolder.pop_back();
    if (_dataFolder.empty()) throw std::invalid_argument("An environment needs a data folder");
}

std::string Environment::PathOf(std::string_view name) const {
    std::string path = _dataFolder;
    // The root folder already ends in its separator: "/" and "a" give "/a", "/data" and "a" give
    // "/data/a".
    if (path != "/") path += '/';
    path.append(name);
    return path;
}

std::shared_ptr<IApplicationBridge> Environment::ApplicationBridge() {
    std::lock_guard lock(_mutex);
    // The bridge keeps a reference to the file system; the environment keeps the file system.
    if (!_bridge) _bridge = std::make_shared<SharedPreferencesBridge>(_fileSystem, _dataFolder);
    return _bridge;
}

}  // namespace engine::platform
