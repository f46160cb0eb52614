#include "engine/platform/SharedPreferences.h"

#include <pugixml.hpp>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/log/DebugLog.h"
#include "engine/platform/DataFolder.h"

namespace engine::platform {
namespace {

constexpr const char* kDeclaration = "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n";
constexpr unsigned kFileMode = 0600;
// Values are stored verbatim: whitespace-only text is kept and "\r" is not folded into "\n".
constexpr unsigned kParseOptions = (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_eol;

class StringWriter final : public pugi::xml_writer {
  public:
    explicit StringWriter(std::string& out) : _out(out) {}
    void write(const void* data, size_t size) override { _out.append(static_cast<const char*>(data), size); }

  private:
    std::string& _out;
};

class SharedPreferencesFile final : public ISharedPreferences,
                                    public std::enable_shared_from_this<SharedPreferencesFile> {
  public:
    SharedPreferencesFile(IFileSystem& fs, std::string path) : _fs(fs), _path(std::move(path)) { Load(); }

    std::optional<std::string> GetString(const std::string& key,
                                         const std::optional<std::string>& defaultValue) override {
        std::lock_guard lock(_mutex);
        pugi::xml_node entry = Find(key);
        if (!entry) return defaultValue;
        if (std::string_view(entry.name()) != "string") {
            throw std::runtime_error("Shared preference '" + key + "' is not a string");
        }
        return std::string(entry.child_value());
    }

    bool Contains(const std::string& key) override {
        std::lock_guard lock(_mutex);
        return static_cast<bool>(Find(key));
    }

    std::unique_ptr<ISharedPreferencesEditor> Edit() override;

    void Commit(const std::vector<std::pair<std::string, std::string>>& puts) {
        std::lock_guard lock(_mutex);
        for (const auto& [key, value] : puts) {
            pugi::xml_node entry = Find(key);
            if (entry && std::string_view(entry.name()) != "string") {
                _document.child("map").remove_child(entry);
                entry = {};
            }
            if (!entry) {
                entry = _document.child("map").append_child("string");
                entry.append_attribute("name").set_value(key.c_str());
            }
            while (entry.first_child()) entry.remove_child(entry.first_child());
            entry.append_child(pugi::node_pcdata).set_value(value.c_str());
        }
        Write();
    }

  private:
    pugi::xml_node Find(const std::string& key) const {
        for (pugi::xml_node entry : _document.child("map").children()) {
            if (entry.type() == pugi::node_element && key == entry.attribute("name").value()) return entry;
        }
        return {};
    }

    void Load() {
        _document.append_child("map");
        std::string reason;
        try {
            if (!_fs.Exists(_path)) return;
            const std::string text = _fs.ReadAll(_path);
            pugi::xml_document parsed;
            pugi::xml_parse_result result = parsed.load_buffer(text.data(), text.size(), kParseOptions);
            if (result && parsed.child("map")) {
                _document.reset(parsed);
                return;
            }
            reason = result ? "no <map> element" : result.description();
        } catch (const std::exception& e) {
            reason = e.what();
        }
        MoveAside(reason);
    }

    // Keeps the unreadable file for inspection instead of overwriting it at the next Apply.
    void MoveAside(const std::string& reason) {
        std::string message = "Shared preferences '" + _path + "' are unreadable (" + reason + ")";
        try {
            std::string target = _path + ".unreadable";
            for (int n = 1; _fs.Exists(target); ++n) target = _path + ".unreadable." + std::to_string(n);
            _fs.Move(_path, target);
            message += "; moved to '" + target + "'";
        } catch (const std::exception& e) {
            message += "; could not move it aside: " + std::string(e.what());
        }
        log::DebugLog::Error(message + "; starting empty");
    }

    void Write() {
        std::string text = kDeclaration;
        StringWriter writer(text);
        _document.save(writer, "    ", pugi::format_indent | pugi::format_no_declaration,
                       pugi::encoding_utf8);
        try {
            _fs.CreateDirectories(DirectoryOf(_path));
            WriteFileAtomically(_fs, _path, text, kFileMode);
        } catch (const std::exception& e) {
            log::DebugLog::Error("Shared preferences '" + _path +
                                 "' could not be written; the values stay in memory: " + e.what());
        }
    }

    IFileSystem& _fs;
    const std::string _path;
    std::mutex _mutex;
    pugi::xml_document _document;
};

class Editor final : public ISharedPreferencesEditor {
  public:
    explicit Editor(std::shared_ptr<SharedPreferencesFile> file) : _file(std::move(file)) {}

    ISharedPreferencesEditor& PutString(const std::string& key, const std::string& value) override {
        _puts.emplace_back(key, value);
        return *this;
    }
    void Apply() override {
        _file->Commit(_puts);
        _puts.clear();
    }

  private:
    std::shared_ptr<SharedPreferencesFile> _file;
    std::vector<std::pair<std::string, std::string>> _puts;
};

std::unique_ptr<ISharedPreferencesEditor> SharedPreferencesFile::Edit() {
    return std::make_unique<Editor>(shared_from_this());
}

std::mutex g_currentMutex;
std::shared_ptr<IApplicationBridge>& CurrentSlot() {
    static std::shared_ptr<IApplicationBridge> slot;
    return slot;
}

}  // namespace

std::shared_ptr<IApplicationBridge> IApplicationBridge::Current() {
    std::lock_guard lock(g_currentMutex);
    auto& slot = CurrentSlot();
    if (!slot) {
        static PosixFileSystem fileSystem;
        slot = std::make_shared<SharedPreferencesBridge>(fileSystem, DataFolder::Path());
    }
    return slot;
}

void IApplicationBridge::Install(std::shared_ptr<IApplicationBridge> bridge) {
    std::lock_guard lock(g_currentMutex);
    CurrentSlot() = std::move(bridge);
}

SharedPreferencesBridge::SharedPreferencesBridge(IFileSystem& fs, std::string dataFolder)
    : _fs(fs), _dataFolder(std::move(dataFolder)) {}

std::string SharedPreferencesBridge::FilePath(const std::string& name) const {
    return _dataFolder + "/shared_prefs/" + name + ".xml";
}

std::shared_ptr<ISharedPreferences> SharedPreferencesBridge::GetSharedPreferences(const std::string& name,
                                                                                  int /*mode*/) {
    // Every file is private to the application (0600), whatever mode is asked for.
    if (name.empty()) throw std::invalid_argument("Shared preferences need a name");
    if (name.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
        throw std::invalid_argument("Shared preferences name '" + name + "' contains a path separator");
    }
    std::lock_guard lock(_mutex);
    auto& open = _open[name];
    if (!open) open = std::make_shared<SharedPreferencesFile>(_fs, FilePath(name));
    return open;
}

}  // namespace engine::platform
