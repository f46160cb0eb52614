#pragma once
// Stored player preferences: int, float and string values by key, kept in memory and written as
// one JSON file by Save() (atomically: temp file, fsync, rename). Main thread only.
//
// Loading never costs a readable value: every entry that reads is kept, also from a file that is
// truncated or holds entries of the wrong shape. Such a file is first copied aside, whole, to
// "<file>.unreadable[.N]", and an error naming it is logged; when it can be neither read (an I/O
// error) nor kept aside, it is left alone and Save writes nothing in this run.
//
// The process-wide instance is reached through StoredPreferences::Instance(); the application (or a
// test) installs it with Install().
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/platform/FileSystem.h"

namespace engine::prefs {

class StoredPreferences {
  public:
    StoredPreferences(platform::IFileSystem& fs, std::string filePath);

    static StoredPreferences& Instance();
    // Installs `prefs` as the process-wide instance; null restores an in-memory one.
    static void Install(std::shared_ptr<StoredPreferences> prefs);
    // An instance that never touches the disk (tests, tools).
    static std::shared_ptr<StoredPreferences> InMemory();

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    // Writes the file; failures are logged, and the values stay in memory. Strings are stored as
    // UTF-8: a malformed sequence is written, and so read back, as U+FFFD.
    void Save();
    const std::string& FilePath() const { return _filePath; }
    // True when the file could not be read or kept aside, so that Save leaves it alone.
    bool SavesHeldBack() const { return _savesHeldBack; }

  private:
    using Value = std::variant<int, float, std::string>;
    StoredPreferences() = default;
    void Load();
    bool KeepAside(const std::string& text, std::string& where);

    platform::IFileSystem* _fs = nullptr;
    bool _savesHeldBack = false;
    std::string _filePath;
    std::map<std::string, Value> _values;
};

}  // namespace engine::prefs
