#pragma once
// The application bridge's shared preferences: small named maps of string entries, private to the
// application, one file per name at <data folder>/shared_prefs/<name>.xml in the platform's own map
// format (<map> of <string name="...">value</string>; other entry kinds are kept as they are).
//
// The interfaces mirror the bridge's calls ("getSharedPreferences", "getString", "contains",
// "edit", "putString", "apply") so that callers and tests can substitute a bridge of their own.
//
// SharedPreferencesBridge hands out one shared instance per name and reads its file once. An
// unreadable file (bad XML, no <map>, elements nested more than 64 levels deep, a read error) is
// moved aside to "<file>.unreadable[.N]", logged as an error naming it, and the map starts empty.
// Keys and values are escaped on write (markup, quotes and control characters as references, NUL
// included), so every string reads back byte for byte. Apply commits the staged entries in memory
// at once and then rewrites the file atomically (temp file, fsync, rename) with mode 0600; when that
// write fails, Apply throws FileSystemError and the values stay in memory, so the next Apply writes
// them again. Every call is thread-safe.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/FileSystem.h"

namespace engine::platform {

class ISharedPreferencesEditor {
  public:
    virtual ~ISharedPreferencesEditor() = default;
    // Stages a string entry and returns this editor, for chained calls.
    virtual ISharedPreferencesEditor& PutString(const std::string& key, const std::string& value) = 0;
    // Commits the staged entries in memory at once, then writes them to disk; throws when the disk
    // write fails (the entries stay committed in memory).
    virtual void Apply() = 0;
};

class ISharedPreferences {
  public:
    virtual ~ISharedPreferences() = default;
    // The string stored under `key`, else `defaultValue`. Throws std::runtime_error when the entry
    // holds another kind of value.
    virtual std::optional<std::string> GetString(const std::string& key,
                                                 const std::optional<std::string>& defaultValue) = 0;
    virtual bool Contains(const std::string& key) = 0;
    virtual std::unique_ptr<ISharedPreferencesEditor> Edit() = 0;
};

class IApplicationBridge {
  public:
    static constexpr int ModePrivate = 0;

    virtual ~IApplicationBridge() = default;
    // The preferences named `name`. Throws std::invalid_argument for an empty name or one with a
    // path separator.
    virtual std::shared_ptr<ISharedPreferences> GetSharedPreferences(const std::string& name, int mode) = 0;
};

class SharedPreferencesBridge final : public IApplicationBridge {
  public:
    SharedPreferencesBridge(std::shared_ptr<IFileSystem> fs, std::string dataFolder);
    // Over a file system that outlives the bridge and every preferences object it handed out.
    SharedPreferencesBridge(IFileSystem& fs, std::string dataFolder);

    std::shared_ptr<ISharedPreferences> GetSharedPreferences(const std::string& name, int mode) override;

    // <data folder>/shared_prefs/<name>.xml
    std::string FilePath(const std::string& name) const;

  private:
    std::shared_ptr<IFileSystem> _fs;
    std::string _dataFolder;
    std::mutex _mutex;
    std::map<std::string, std::shared_ptr<ISharedPreferences>> _open;
};

// The text of `value` with every character that markup, quoting or line handling could change
// written as a reference; XmlUnescape undoes it (and any other character reference) exactly.
std::string XmlEscape(std::string_view value);
std::string XmlUnescape(std::string_view text);

}  // namespace engine::platform
