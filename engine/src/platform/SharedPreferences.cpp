#include "engine/platform/SharedPreferences.h"

#include <pugixml.hpp>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/log/DebugLog.h"

namespace engine::platform {
namespace {

constexpr const char* kDeclaration = "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n";
// The document holds every text in its escaped form, exactly as in the file: references are decoded
// by XmlUnescape when a value is read, whitespace-only text is kept and "\r" is not folded into "\n".
constexpr unsigned kParseOptions =
    (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_eol & ~pugi::parse_escapes;
// The declaration is left out because Write puts its own in front, and escaping is off because the
// texts are already escaped; a second pass would turn "&lt;" into "&amp;lt;".
constexpr unsigned kSaveOptions = pugi::format_indent | pugi::format_no_declaration | pugi::format_no_escapes;

class StringWriter final : public pugi::xml_writer {
  public:
    explicit StringWriter(std::string& out) : _out(out) {}
    void write(const void* data, size_t size) override { _out.append(static_cast<const char*>(data), size); }

  private:
    std::string& _out;
};

// Picks one to four bytes by the size of the code point: 0x20AC becomes E2 82 AC. The caller keeps
// cp at or below 0x10FFFF, the most that fits the last form.
void AppendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Readies a parsed file for being written again. A value read from a single-quoted attribute may
// hold '"', which would end the double-quoted form that Write gives every attribute; as a reference
// it reads back the same. A map file nests three levels; one nested far deeper is no map file, and
// its indented form would grow with the square of its depth.
class LoadedTreeCheck final : public pugi::xml_tree_walker {
  public:
    static constexpr int kMaxDepth = 64;
    bool tooDeep = false;

    bool for_each(pugi::xml_node& node) override {
        // Depth counts from 0 at the top element, so 64 levels pass and the next one stops the
        // walk, which makes traverse return false.
        if (depth() >= kMaxDepth) {
            tooDeep = true;
            return false;
        }
        for (pugi::xml_attribute attribute : node.attributes()) {
            const std::string_view value = attribute.value();
            if (value.find('"') == std::string_view::npos) continue;
            std::string quoted;
            for (char c : value) quoted += c == '"' ? std::string_view("&quot;") : std::string_view(&c, 1);
            attribute.set_value(quoted.c_str());
        }
        return true;
    }
};

// The value of an entry: its text children in order, references decoded; CDATA taken as it stands.
std::string TextOf(pugi::xml_node entry) {
    std::string text;
    for (pugi::xml_node child : entry.children()) {
        // Other child nodes, such as comments or nested elements, add nothing to the value.
        if (child.type() == pugi::node_pcdata) text += XmlUnescape(child.value());
        if (child.type() == pugi::node_cdata) text += child.value();
    }
    return text;
}

// A string entry holding more than one text (elements or CDATA mixed in, as only a damaged file has
// them) is reduced to the one text it reads as: a rewrite's indentation would otherwise enter the
// mixed content and change the value that the next load reads.
void FlattenStringEntries(pugi::xml_node map) {
    for (pugi::xml_node entry : map.children("string")) {
        pugi::xml_node only = entry.first_child();
        if (!only || (only.type() == pugi::node_pcdata && !only.next_sibling())) continue;
        const std::string text = TextOf(entry);
        while (entry.first_child()) entry.remove_child(entry.first_child());
        if (!text.empty()) entry.append_child(pugi::node_pcdata).set_value(XmlEscape(text).c_str());
    }
}

class SharedPreferencesFile final : public ISharedPreferences,
                                    public std::enable_shared_from_this<SharedPreferencesFile> {
  public:
    SharedPreferencesFile(std::shared_ptr<IFileSystem> fs, std::string path)
        : _fs(std::move(fs)), _path(std::move(path)) {
        Load();
    }

    std::optional<std::string> GetString(const std::string& key,
                                         const std::optional<std::string>& defaultValue) override {
        std::lock_guard lock(_mutex);
        pugi::xml_node entry = Find(key);
        // The default is for a missing key only. An entry of another type throws, so a wrong use
        // of the key is not mistaken for an absent value.
        if (!entry) return defaultValue;
        if (std::string_view(entry.name()) != "string") {
            std::string message = "Shared preference '" + key + "' in '" + _path + "' is an <" +
                                  entry.name() + "> entry, not a string";
            log::DebugLog::Warning(message);
            throw std::runtime_error(message);
        }
        return TextOf(entry);
    }

    bool Contains(const std::string& key) override {
        std::lock_guard lock(_mutex);
        return static_cast<bool>(Find(key));
    }

    std::unique_ptr<ISharedPreferencesEditor> Edit() override;

    // Applies the puts in order, so the last one wins for a repeated key, and then writes once.
    // The lock is held through the write, so files reach the disk in the order of the commits. If
    // the write throws, the new values remain in memory and go out with the next successful
    // Commit.
    void Commit(const std::vector<std::pair<std::string, std::string>>& puts) {
        std::lock_guard lock(_mutex);
        for (const auto& [key, value] : puts) {
            pugi::xml_node entry = Find(key);
            if (entry && std::string_view(entry.name()) != "string") {
                // An entry of another type under the same key is removed first, so the key does
                // not end up in the map twice.
                _document.child("map").remove_child(entry);
                entry = {};
            }
            if (!entry) {
                entry = _document.child("map").append_child("string");
                entry.append_attribute("name").set_value(XmlEscape(key).c_str());
            }
            while (entry.first_child()) entry.remove_child(entry.first_child());
            // An empty value is stored as an element without text, which TextOf reads back as an
            // empty string.
            if (!value.empty()) entry.append_child(pugi::node_pcdata).set_value(XmlEscape(value).c_str());
        }
        Write();
    }

  private:
    // Scans the entries one by one and compares decoded names, so a name matches however the file
    // spelled its references. The caller holds the lock.
    pugi::xml_node Find(const std::string& key) const {
        for (pugi::xml_node entry : _document.child("map").children()) {
            if (entry.type() == pugi::node_element && XmlUnescape(entry.attribute("name").value()) == key) {
                return entry;
            }
        }
        return {};
    }

    void Load() {
        _document.append_child("map");
        std::string reason;
        try {
            if (_fs->GetFileType(_path) == FileType::Missing) return;
            const std::string text = _fs->ReadAll(_path);
            pugi::xml_document parsed;
            pugi::xml_parse_result result = parsed.load_buffer(text.data(), text.size(), kParseOptions);
            LoadedTreeCheck check;
            if (result && parsed.child("map") && parsed.traverse(check)) {
                _document.reset(parsed);
                FlattenStringEntries(_document.child("map"));
                return;
            }
            reason = !result                ? result.description()
                     : !parsed.child("map") ? "no <map> element"
                                            : "elements nested more than " +
                                                  std::to_string(LoadedTreeCheck::kMaxDepth) + " levels deep";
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
            // Earlier copies are kept: the names tried are .unreadable, .unreadable.1,
            // .unreadable.2 and so on, until one is free.
            for (int n = 1; _fs->GetFileType(target) != FileType::Missing; ++n)
                target = _path + ".unreadable." + std::to_string(n);
            _fs->Move(_path, target);
            message += "; moved to '" + target + "'";
        } catch (const std::exception& e) {
            // A failed move is only logged, because unreadable preferences must not keep the
            // caller from starting.
            message += "; could not move it aside: " + std::string(e.what());
        }
        log::DebugLog::Error(message + "; starting empty");
    }

    void Write() {
        std::string text = kDeclaration;
        StringWriter writer(text);
        _document.save(writer, "    ", kSaveOptions, pugi::encoding_utf8);
        try {
            CreateDirectoriesDurably(*_fs, DirectoryOf(_path));
            WriteFileAtomically(*_fs, _path, text);
        } catch (const std::exception& e) {
            throw FileSystemError("Shared preferences '" + _path +
                                  "' could not be written; the values stay in memory: " + e.what());
        }
    }

    std::shared_ptr<IFileSystem> _fs;
    const std::string _path;
    std::mutex _mutex;
    pugi::xml_document _document;
};

class Editor final : public ISharedPreferencesEditor {
  public:
    explicit Editor(std::shared_ptr<SharedPreferencesFile> file) : _file(std::move(file)) {}

    ISharedPreferencesEditor& PutString(const std::string& key, const std::string& value) override {
        // Nothing is visible to readers until Apply.
        _puts.emplace_back(key, value);
        return *this;
    }
    void Apply() override {
        // The list is emptied before the commit, so the editor can be used again, and a commit
        // that throws is not repeated by the next Apply.
        auto puts = std::move(_puts);
        _puts.clear();
        _file->Commit(puts);
    }

  private:
    std::shared_ptr<SharedPreferencesFile> _file;
    std::vector<std::pair<std::string, std::string>> _puts;
};

std::unique_ptr<ISharedPreferencesEditor> SharedPreferencesFile::Edit() {
    return std::make_unique<Editor>(shared_from_this());
}

}  // namespace

// Makes text fit for both attributes and element content: "a<b" followed by a line feed becomes
// "a&lt;b&#10;". XmlUnescape reverses it.
std::string XmlEscape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        // Bytes of multi-byte UTF-8 characters are negative where char is signed and would pass
        // the test for values below 0x20; as unsigned values they are copied unchanged.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                // Control characters (tab, line ends and NUL too) would be folded or refused by XML
                // readers as raw text; as references they come back unchanged.
                if (u < 0x20 || u == 0x7F) {
                    out += "&#" + std::to_string(u) + ";";
                } else {
                    out += c;
                }
        }
    }
    return out;
}

// Decodes in a single pass, so "&amp;lt;" gives "&lt;" and not "<". Whatever is not a known or
// valid reference is copied as it stands.
std::string XmlUnescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::size_t end = text.find(';', i + 1);
        // The longest reference needed, "&#x10FFFF;", has its semicolon 9 places after the
        // ampersand. The limit leaves room for a few leading zeros.
        if (end == std::string_view::npos || end - i > 12) {
            out += '&';  // not a reference: kept as it stands
            continue;
        }
        const std::string_view name = text.substr(i + 1, end - i - 1);
        static const std::pair<std::string_view, char> kNamed[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        bool decoded = false;
        for (const auto& [entity, character] : kNamed) {
            if (name == entity) {
                out += character;
                decoded = true;
            }
        }
        if (!decoded && name.size() >= 2 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            unsigned long cp = 0;
            // Once cleared, valid is not set again, so a number that has passed 0x10FFFF stays
            // refused whatever digits follow. "&#x;" fails here for having no digits.
            bool valid = !digits.empty();
            for (char d : digits) {
                int v = (d >= '0' && d <= '9')          ? d - '0'
                        : hex && (d >= 'a' && d <= 'f') ? d - 'a' + 10
                        : hex && (d >= 'A' && d <= 'F') ? d - 'A' + 10
                                                        : -1;
                if (v < 0) valid = false;
                cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(v < 0 ? 0 : v);
                if (cp > 0x10FFFF) valid = false;
            }
            if (valid) {
                AppendUtf8(out, cp);
                decoded = true;
            }
        }
        if (!decoded) {
            // Only the ampersand is consumed and the scan goes on right behind it, so a reference
            // inside the rejected text is still found: "&x&lt;" gives "&x<".
            out += '&';
            continue;
        }
        i = end;
    }
    return out;
}

SharedPreferencesBridge::SharedPreferencesBridge(std::shared_ptr<IFileSystem> fs, std::string dataFolder)
    : _fs(std::move(fs)), _dataFolder(std::move(dataFolder)) {
    if (!_fs) throw std::invalid_argument("Shared preferences need a file system");
}

// The empty deleter makes a pointer that does not own the file system. The caller must keep it
// alive as long as the bridge and any preferences obtained from it.
SharedPreferencesBridge::SharedPreferencesBridge(IFileSystem& fs, std::string dataFolder)
    : SharedPreferencesBridge(std::shared_ptr<IFileSystem>(&fs, [](IFileSystem*) {}), std::move(dataFolder)) {
}

std::string SharedPreferencesBridge::FilePath(const std::string& name) const {
    return _dataFolder + "/shared_prefs/" + name + ".xml";
}

std::shared_ptr<ISharedPreferences> SharedPreferencesBridge::GetSharedPreferences(const std::string& name,
                                                                                  int /*mode*/) {
    // Every file is private to the application (0600), whatever mode is asked for.
    if (name.empty()) throw std::invalid_argument("Shared preferences need a name");
    // The length of 2 is given so that the NUL is searched for too. A slash would lead to another
    // folder, and a NUL would cut the path short in system calls.
    if (name.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
        throw std::invalid_argument("Shared preferences name '" + name + "' contains a path separator");
    }
    std::lock_guard lock(_mutex);
    // One object per name means one document and one lock; two of them would overwrite each
    // other's values, as each writes the whole file. If creation throws, the slot stays empty and
    // the next request tries again.
    auto& open = _open[name];
    if (!open) open = std::make_shared<SharedPreferencesFile>(_fs, FilePath(name));
    return open;
}

}  // namespace engine::platform
