/*
 * Keeps int, float and string values in memory under string keys and carries them to and from a
 * JSON file. Construction with a path loads the file: a SAX collector salvages whole entries, and
 * a type check then admits each one to the value map. Setters and deletes touch only that map
 * until Save writes all of it. A damaged file is first copied aside; if it can't be read or
 * copied, a flag makes Save refuse, so the original is not overwritten.
 */
#include "engine/prefs/StoredPreferences.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "engine/core/MainThread.h"
#include "engine/core/Math.h"
#include "engine/log/DebugLog.h"

namespace engine::prefs {
namespace {
std::shared_ptr<StoredPreferences>& Slot() {
    static std::shared_ptr<StoredPreferences> instance;
    return instance;
}
}  // namespace

StoredPreferences::StoredPreferences(platform::IFileSystem& fs, std::string filePath)
    : _fs(&fs), _filePath(std::move(filePath)) {
    Load();
}

StoredPreferences& StoredPreferences::Instance() {
    auto& slot = Slot();
    // With nothing installed, or after a null was installed, the first call creates a store
    // without a file, so callers get a usable object either way.
    if (!slot) slot = InMemory();
    return *slot;
}

// Call this before others hold a reference from Instance(): replacing the slot destroys the old
// store if the slot was its last owner, and such a reference would then dangle.
void StoredPreferences::Install(std::shared_ptr<StoredPreferences> prefs) {
    Slot() = std::move(prefs);
}

std::shared_ptr<StoredPreferences> StoredPreferences::InMemory() {
    return std::shared_ptr<StoredPreferences>(new StoredPreferences());
}

namespace {
// Collects the complete top-level entries of a preferences file, up to the point where its text
// stops being JSON, so that one damaged entry or a cut-off tail costs only what it holds.
class EntryCollector final : public nlohmann::json_sax<nlohmann::json> {
  public:
    std::vector<std::pair<std::string, nlohmann::json>> entries;  // complete entry objects, in order
    std::vector<std::string> damaged;                             // keys whose entry is not usable
    std::string error;                                            // why the text stopped, if it did

    bool null() override { return Scalar(nullptr); }
    bool boolean(bool v) override { return Scalar(v); }
    bool number_integer(number_integer_t v) override { return Scalar(v); }
    bool number_unsigned(number_unsigned_t v) override { return Scalar(v); }
    bool number_float(number_float_t v, const string_t&) override { return Scalar(v); }
    bool string(string_t& v) override { return Scalar(v); }
    bool binary(binary_t&) override { return Scalar(nullptr); }

    // Depth counts open containers: 1 is the file's object, 2 an entry, and anything deeper is
    // nesting that an entry may not have. For {"a": {"type": "int", "value": 3}} it goes 1, 2, 1,
    // 0 and one entry "a" is collected.
    bool start_object(std::size_t) override {
        ++_depth;
        if (_depth == 2) {
            _entry = nlohmann::json::object();
            _entryUsable = true;
        } else if (_depth > 2) {
            _entryUsable = false;
        }
        return true;
    }
    bool end_object() override {
        // An entry is handed over only at its closing brace, so one that is cut off never reaches
        // `entries`.
        if (_depth == 2) {
            if (_entryUsable) {
                entries.emplace_back(_key, std::move(_entry));
            } else {
                damaged.push_back(_key);
            }
        }
        --_depth;
        return true;
    }
    bool start_array(std::size_t) override {
        ++_depth;
        if (_depth == 1) _notAnObject = true;
        if (_depth > 2) _entryUsable = false;
        return true;
    }
    bool end_array() override {
        // An array standing in place of an entry is reported here. One nested inside an entry has
        // already cleared `_entryUsable`, and end_object reports that entry.
        if (_depth == 2) damaged.push_back(_key);
        --_depth;
        return true;
    }
    bool key(string_t& k) override {
        // The two levels need separate names: `_key` must still hold the entry's key when its
        // object closes, after its members have passed through `_member`.
        if (_depth == 1) _key = k;
        if (_depth == 2) _member = k;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        // Returning false ends the parse, but entries completed before this point stay collected.
        // Stray text after the closing brace also arrives here; the depth is then 0, so `error` is
        // set without naming a key.
        error = e.what();
        if (_depth >= 2) damaged.push_back(_key);  // the entry that was cut off
        return false;
    }

    bool NotAnObject() const { return _notAnObject; }

  private:
    template <class V>
    bool Scalar(V&& v) {
        // At depth 0 the whole file is one bare value, at depth 1 a plain value stands where an
        // entry object belongs, and at depth 2 it is a member of the entry. Deeper values are
        // ignored, since their entry is already lost.
        if (_depth == 0) _notAnObject = true;
        if (_depth == 1) damaged.push_back(_key);
        if (_depth == 2) _entry[_member] = std::forward<V>(v);
        return true;
    }

    int _depth = 0;
    std::string _key;
    std::string _member;
    nlohmann::json _entry;
    bool _entryUsable = true;
    bool _notAnObject = false;
};

// The value an entry object holds, or nothing when its type and value do not agree.
std::optional<std::variant<int, float, std::string>> ValueOf(const nlohmann::json& entry) {
    auto type = entry.find("type");
    auto value = entry.find("value");
    if (type == entry.end() || value == entry.end() || !type->is_string()) return std::nullopt;
    const auto& name = type->get_ref<const std::string&>();
    // A fraction is not rounded: "int" with 3.5 fails this test and ends up as no value.
    if (name == "int" && value->is_number_integer()) {
        // The parser delivers non-negative integers as unsigned and negative ones as signed, so
        // each is range-checked in its own type before the cast. With a 32-bit int, 2147483648
        // gives nothing while -2147483648 is accepted.
        if (value->is_number_unsigned()) {
            auto u = value->get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
            return std::nullopt;
        }
        auto i = value->get<std::int64_t>();
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
            return static_cast<int>(i);
        return std::nullopt;
    }
    // Whole numbers are accepted too, so a 3 typed by hand loads like 3.0.
    if (name == "float" && value->is_number()) {
        if (auto f = ToFiniteFloat(value->get<double>())) return *f;
        return std::nullopt;
    }
    if (name == "string" && value->is_string()) return value->get<std::string>();
    return std::nullopt;
}
}  // namespace

void StoredPreferences::Load() {
    if (_filePath.empty() || !_fs) return;
    std::string text;
    try {
        // A missing file counts as a first run: the values stay empty, nothing is logged and Save
        // may create the file. The check sits inside the try so that a failing query is handled
        // like a failing read.
        if (_fs->GetFileType(_filePath) == platform::FileType::Missing) return;
        text = _fs->ReadAll(_filePath);
    } catch (const std::exception& e) {
        // Nothing is known of what it holds: never overwrite it.
        _savesHeldBack = true;
        log::DebugLog::Error("Stored preferences '" + _filePath + "' could not be read (" + e.what() +
                             "); they start empty and are not saved in this run");
        return;
    }
    EntryCollector collector;
    // The result needs no check: parse_error has stored the reason, and the entries gathered
    // before it are still used below.
    nlohmann::json::sax_parse(text, &collector, nlohmann::json::input_format_t::json, /*strict=*/true);
    std::vector<std::string> dropped = collector.damaged;
    if (!collector.NotAnObject()) {
        for (auto& [key, entry] : collector.entries) {
            if (auto value = ValueOf(entry)) {
                // When a key occurs twice, the later readable entry wins; a later unreadable one
                // leaves the earlier value in place.
                _values[key] = std::move(*value);
            } else {
                dropped.push_back(key);
            }
        }
    }
    // Past this point something was lost. The next Save would write only the kept entries, so the
    // original text has to be copied aside before this returns.
    if (collector.error.empty() && dropped.empty() && !collector.NotAnObject()) return;

    std::string problem = collector.NotAnObject()    ? "not a JSON object"
                          : !collector.error.empty() ? collector.error
                                                     : "entries of the wrong type";
    std::string names;
    for (const auto& key : dropped) names += (names.empty() ? "'" : ", '") + key + "'";
    std::string message = "Stored preferences '" + _filePath + "' are partly unreadable (" + problem + ")";
    if (!names.empty()) message += "; dropped " + names;
    message += "; kept " + std::to_string(_values.size()) + " readable entries";
    std::string where;
    if (KeepAside(text, where)) {
        message += "; the file as it was is kept as '" + where + "'";
    } else {
        _savesHeldBack = true;
        message += "; it could not be kept aside (" + where + "), so it is not saved over in this run";
    }
    log::DebugLog::Error(message);
}

// Writes `text` under the first free name and reports that name in `where`; on failure it returns
// false and `where` holds the reason instead. If "p.json.unreadable" exists, "p.json.unreadable.1"
// is tried, then ".2", so copies from earlier runs survive.
bool StoredPreferences::KeepAside(const std::string& text, std::string& where) {
    try {
        std::string target = _filePath + ".unreadable";
        for (int n = 1; _fs->GetFileType(target) != platform::FileType::Missing; ++n)
            target = _filePath + ".unreadable." + std::to_string(n);
        // A copy: the original stays in place until a save replaces it with what was readable.
        platform::WriteFileAtomically(*_fs, target, text);
        where = target;
        return true;
    } catch (const std::exception& e) {
        where = e.what();
        return false;
    }
}

// Ignores the type, so a key can exist while a getter of another type still returns its default.
bool StoredPreferences::HasKey(const std::string& key) const {
    ENGINE_ASSERT_MAIN_THREAD();
    return _values.count(key) > 0;
}
// Affects memory only: the file keeps the entry until the next Save. Deleting an absent key does
// nothing.
void StoredPreferences::DeleteKey(const std::string& key) {
    ENGINE_ASSERT_MAIN_THREAD();
    _values.erase(key);
}
void StoredPreferences::DeleteAll() {
    _values.clear();
}

// A missing key and a value of another type both give the default. Nothing is converted, so a
// number stored with SetInt is not visible to GetFloat.
int StoredPreferences::GetInt(const std::string& key, int defaultValue) const {
    ENGINE_ASSERT_MAIN_THREAD();
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return defaultValue;
}

float StoredPreferences::GetFloat(const std::string& key, float defaultValue) const {
    ENGINE_ASSERT_MAIN_THREAD();
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return defaultValue;
}

std::string StoredPreferences::GetString(const std::string& key, const std::string& defaultValue) const {
    ENGINE_ASSERT_MAIN_THREAD();
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return defaultValue;
}

// Replaces the old value together with its type: SetInt on a key that held a string makes
// GetString return its default from then on.
void StoredPreferences::SetInt(const std::string& key, int value) {
    ENGINE_ASSERT_MAIN_THREAD();
    _values[key] = value;
}
void StoredPreferences::SetFloat(const std::string& key, float value) {
    ENGINE_ASSERT_MAIN_THREAD();
    _values[key] = value;
}
void StoredPreferences::SetString(const std::string& key, const std::string& value) {
    ENGINE_ASSERT_MAIN_THREAD();
    _values[key] = value;
}

// Writes the whole map, so deleted keys and dropped entries disappear from the file. A failed
// write is logged, not thrown, and the values stay in memory for a later attempt.
void StoredPreferences::Save() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (_filePath.empty() || !_fs) return;
    if (_savesHeldBack) {
        log::DebugLog::Warning("Stored preferences '" + _filePath +
                               "' are not saved: the file could not be read or kept aside");
        return;
    }
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [key, value] : _values) {
        // The type tag is what ValueOf checks on the next load, so these names must match the ones
        // there. An int 3 is stored as {"type": "int", "value": 3}.
        if (auto* i = std::get_if<int>(&value)) {
            json[key] = {{"type", "int"}, {"value", *i}};
        } else if (auto* f = std::get_if<float>(&value)) {
            json[key] = {{"type", "float"}, {"value", *f}};
        } else {
            json[key] = {{"type", "string"}, {"value", std::get<std::string>(value)}};
        }
    }
    try {
        // The directory may not exist before the first save, so it is created ahead of the file.
        platform::CreateDirectoriesDurably(*_fs, platform::DirectoryOf(_filePath));
        // A string that is not UTF-8 is written with replacement characters rather than keeping
        // every other value from being saved.
        platform::WriteFileAtomically(*_fs, _filePath,
                                      json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
    } catch (const std::exception& e) {
        log::DebugLog::Error("Stored preferences '" + _filePath + "' could not be saved: " + e.what());
    }
}

}  // namespace engine::prefs
