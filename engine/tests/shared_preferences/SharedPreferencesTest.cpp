#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>

#include "engine/log/DebugLog.h"
#include "engine/platform/SharedPreferences.h"
#include "engine/testing/TempFolder.h"

using namespace engine::platform;
using engine::log::LogType;
using engine::log::ScopedLogCapture;

namespace {

// The real file system, with writes that can be made to fail.
class FlakyFileSystem final : public IFileSystem {
  public:
    // Affects WriteAll alone; the other calls go to the real file system whatever its value. Tests
    // switch it while the preferences are open.
    bool failWrites = false;

    bool Exists(const std::string& p) override { return _real.Exists(p); }
    void WriteAll(const std::string& p, std::string_view d) override {
        // Throws before the real file system is touched, so a failed write leaves no partial file.
        // The end of the message is looked for later in the error that Apply passes on.
        if (failWrites) throw FileSystemError("cannot write '" + p + "': No space left on device");
        _real.WriteAll(p, d);
    }
    void Append(const std::string& p, std::string_view d) override { _real.Append(p, d); }
    std::string ReadAll(const std::string& p) override { return _real.ReadAll(p); }
    std::vector<std::string> ReadAllLines(const std::string& p) override { return _real.ReadAllLines(p); }
    void Delete(const std::string& p) override { _real.Delete(p); }
    void Replace(const std::string& f, const std::string& t) override { _real.Replace(f, t); }
    void Move(const std::string& f, const std::string& t) override { _real.Move(f, t); }
    std::uint64_t FileSize(const std::string& p) override { return _real.FileSize(p); }
    FileTime CreationTime(const std::string& p) override { return _real.CreationTime(p); }
    void Fsync(const std::string& p) override { _real.Fsync(p); }
    void FsyncDirectory(const std::string& d) override { _real.FsyncDirectory(d); }
    void CreateDirectories(const std::string& d) override { _real.CreateDirectories(d); }
    void SetMode(const std::string& p, unsigned m) override { _real.SetMode(p, m); }

  private:
    PosixFileSystem _real;
};

class SharedPreferencesTest : public ::testing::Test {
  protected:
    std::string FilePath() const { return folder + "/shared_prefs/SecureStorage.xml"; }
    // Lays down a file as an earlier run might have left it. Call it before Open(), and with
    // failWrites off, since it writes through the same file system.
    void WriteFile(const std::string& text) {
        std::filesystem::create_directories(folder + "/shared_prefs");
        fs.WriteAll(FilePath(), text);
    }
    // A bridge hands out one instance per name, so asking the old one again would return the
    // values in memory. A new bridge has to read the file.
    std::shared_ptr<ISharedPreferences> Open() {
        bridge = std::make_shared<SharedPreferencesBridge>(fs, folder);  // a fresh process, as it were
        return bridge->GetSharedPreferences("SecureStorage", IApplicationBridge::ModePrivate);
    }

    engine::testkit::TempFolder temp{"shared-prefs"};
    // Takes its value from temp, so it must stay declared after it: members are initialised in the
    // order of declaration.
    std::string folder = temp.Path();
    FlakyFileSystem fs;
    // Declared after fs, so it is destroyed before the file system it was given.
    std::shared_ptr<SharedPreferencesBridge> bridge;
};

}  // namespace

TEST_F(SharedPreferencesTest, Hello) {
    auto prefs = Open();
    EXPECT_FALSE(prefs->Contains("InstallationToken"));
    prefs->Edit()->PutString("InstallationToken", "0190abcd").Apply();
    EXPECT_TRUE(prefs->Contains("InstallationToken"));
    EXPECT_EQ(prefs->GetString("InstallationToken", std::nullopt), "0190abcd");
    EXPECT_EQ(prefs->GetString("missing", std::nullopt), std::nullopt);
    EXPECT_EQ(prefs->GetString("missing", "fallback"), "fallback");
}

TEST_F(SharedPreferencesTest, WritesThePlatformMapFormatPrivately) {
    auto editor = Open()->Edit();
    // The keys go in as b, then a, and the expected file has them in that order, so entries are
    // not sorted by name.
    editor->PutString("b", "2").PutString("a", "1 < 2 & \"3\"\r\n");
    EXPECT_FALSE(fs.Exists(FilePath()));  // nothing is written before Apply
    editor->Apply();
    // The line ends inside the value are written as character references because XML readers turn
    // a raw carriage return and line feed into a single line feed.
    EXPECT_EQ(fs.ReadAll(FilePath()),
              "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n"
              "<map>\n"
              "    <string name=\"b\">2</string>\n"
              "    <string name=\"a\">1 &lt; 2 &amp; &quot;3&quot;&#13;&#10;</string>\n"
              "</map>\n");
    struct stat st {};
    ASSERT_EQ(::stat(FilePath().c_str(), &st), 0);
    // Only the owner may read and write the file; the mask strips the file type bits from the
    // mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs.Exists(FilePath() + ".tmp"));
}

TEST_F(SharedPreferencesTest, ValuesSurviveARestartUnchanged) {
    // Each value is one that a careless XML round trip would change: blanks that get trimmed, line
    // ends that get normalised, text that looks like markup or a reference, control bytes, and
    // UTF-8 sequences of two to four bytes. The one with a NUL gives its length, since a plain
    // literal would end at that byte.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"plain", "0190abcdef"},
        {"empty", ""},
        {"spaces", "   "},
        {"edges", "  lead and trail  "},
        {"lines", "one\r\ntwo\nthree\r"},
        {"markup", "<map></map> &amp; '\"'"},
        {"control", std::string("a\x01z\x7f")},
        {"nul", std::string("a\0b", 3)},
        {"references", "&#13; &lt; &bogus; & ;"},
        {"cdata", "<![CDATA[x]]>"},
        {"tabs", "\t\t"},
        {"unicode", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB1"},
        {"key with \"quotes\" & <tags>", "v"},
    };
    {
        auto editor = Open()->Edit();
        for (const auto& [k, v] : values) editor->PutString(k, v);
        editor->Apply();
    }
    auto reopened = Open();
    for (const auto& [k, v] : values) EXPECT_EQ(reopened->GetString(k, std::nullopt), v) << k;
    // Rewriting the file for another entry leaves every other value as it was.
    for (int round = 0; round < 2; ++round) {
        reopened->Edit()->PutString("plain", "replaced " + std::to_string(round)).Apply();
        reopened = Open();
        EXPECT_EQ(reopened->GetString("plain", std::nullopt), "replaced " + std::to_string(round));
        for (const auto& [k, v] : values) {
            if (k != "plain") EXPECT_EQ(reopened->GetString(k, std::nullopt), v) << k;
        }
    }
}

TEST_F(SharedPreferencesTest, FilesWrittenBeforeEscapingStillRead) {
    // Raw line ends and tabs, and references for what had to be escaped.
    WriteFile(
        "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<map>\n"
        "    <string name=\"a&amp;b\">x\r\n\ty &lt;&gt; \"q\" &#01;</string>\n"
        "    <string name=\"c\"><![CDATA[<raw> &amp;]]></string>\n</map>\n");
    auto prefs = Open();
    // The raw line end comes back as both characters, where standard XML reading would leave only
    // the line feed, and the reference to character 1 is accepted although XML 1.0 does not allow
    // it.
    EXPECT_EQ(prefs->GetString("a&b", std::nullopt), "x\r\n\ty <> \"q\" \x01");
    // Nothing is unescaped inside CDATA, so the reference stays as its five characters.
    EXPECT_EQ(prefs->GetString("c", std::nullopt), "<raw> &amp;");
}

TEST_F(SharedPreferencesTest, AStringEntryHoldingMoreThanTextReadsTheSameAfterARewrite) {
    // Damaged entries: elements, CDATA and line ends mixed into the text, which a rewrite's
    // indentation must not reach.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"nested", "a<b>inner</b>c"},
        {"nested only", "<b>inner</b>"},
        {"nested deeper", "\n  x<b><c>y</c>\n</b>  z\n"},
        {"empty element", "before<br/>after"},
        {"cdata and text", "t<![CDATA[<raw>]]>u<i/>"},
        {"cdata only", "<![CDATA[ spaced ]]>"},
        {"whitespace around", "  <b/>  "},
    };
    std::string file = "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<map>\n";
    for (const auto& [name, content] : entries)
        file += "    <string name=\"" + name + "\">" + content + "</string>\n";
    WriteFile(file + "</map>\n");
    auto prefs = Open();
    std::map<std::string, std::optional<std::string>> before;
    for (const auto& entry : entries) before[entry.first] = prefs->GetString(entry.first, std::nullopt);
    EXPECT_EQ(before["nested"], "ac");
    EXPECT_EQ(before["cdata and text"], "t<raw>u");
    for (int rewrite = 0; rewrite < 2; ++rewrite) {
        prefs->Edit()->PutString("InstallationToken", std::to_string(rewrite)).Apply();
        prefs = Open();
        for (const auto& entry : entries) {
            EXPECT_EQ(prefs->GetString(entry.first, std::nullopt), before[entry.first]) << entry.first;
        }
    }
}

TEST_F(SharedPreferencesTest, SingleQuotedAttributesSurviveARewrite) {
    // Quotes inside single-quoted attributes must not end the double-quoted ones that a write makes.
    WriteFile("<map><string name='say \"hi\"'>v</string><int name='n' value='1\"2' /></map>");
    auto prefs = Open();
    EXPECT_EQ(prefs->GetString("say \"hi\"", std::nullopt), "v");
    // Changing one entry rewrites the whole file, including the two that came in single quotes.
    prefs->Edit()->PutString("InstallationToken", "t").Apply();

    // Begins after the rewrite, so it sees only what reopening the file logs.
    ScopedLogCapture capture;
    auto reopened = Open();
    EXPECT_FALSE(capture.Contains(LogType::Error, "are unreadable"));
    EXPECT_EQ(reopened->GetString("say \"hi\"", std::nullopt), "v");
    EXPECT_EQ(reopened->GetString("InstallationToken", std::nullopt), "t");
    // An entry kind without a getter in use here is checked in the file's text: its quote must be
    // escaped now that double quotes surround the value.
    EXPECT_NE(fs.ReadAll(FilePath()).find("value=\"1&quot;2\""), std::string::npos) << fs.ReadAll(FilePath());
}

TEST_F(SharedPreferencesTest, OneInstancePerNameAndNoPathsInNames) {
    auto bridge = std::make_shared<SharedPreferencesBridge>(fs, folder);
    auto a = bridge->GetSharedPreferences("SecureStorage", 0);
    auto b = bridge->GetSharedPreferences("SecureStorage", 0);
    EXPECT_EQ(a, b);
    a->Edit()->PutString("k", "v").Apply();
    // The second handle sees the edit without reopening, as both are the same object.
    EXPECT_TRUE(b->Contains("k"));
    // The name becomes part of a file name, so one that would climb out of the folder is refused,
    // and so is an empty one.
    EXPECT_THROW(bridge->GetSharedPreferences("../escape", 0), std::invalid_argument);
    EXPECT_THROW(bridge->GetSharedPreferences("", 0), std::invalid_argument);
}

TEST_F(SharedPreferencesTest, UnreadableFileIsMovedAsideAndStartsEmpty) {
    // Nested far deeper than a map file nests, whose indented form would grow with the square of
    // its depth.
    std::string nested = "<map><string name=\"InstallationToken\">t</string>";
    for (int i = 0; i < 50000; ++i) nested += "<x>";
    for (int i = 0; i < 50000; ++i) nested += "</x>";
    nested += "</map>";
    // In turn: text that is not XML, sound XML with the wrong root element, an empty file, and the
    // deep nesting.
    const std::vector<std::string> unreadable = {"not xml at all <<<", "<?xml version='1.0' ?><other/>", "",
                                                 nested};
    for (std::size_t i = 0; i < unreadable.size(); ++i) {
        SCOPED_TRACE(i);
        WriteFile(unreadable[i]);
        ScopedLogCapture capture;
        auto prefs = Open();
        EXPECT_FALSE(prefs->Contains("InstallationToken"));
        EXPECT_TRUE(capture.Contains(LogType::Error, "are unreadable"));
        // Earlier copies are kept, so the names count up: the first is ".unreadable", the second
        // ".unreadable.1", and so on.
        const std::string aside = FilePath() + ".unreadable" + (i == 0 ? "" : "." + std::to_string(i));
        ASSERT_TRUE(fs.Exists(aside));
        EXPECT_EQ(fs.ReadAll(aside), unreadable[i]);
        EXPECT_FALSE(fs.Exists(FilePath()));
        // The old name is free again, so the store works at once, and the entry survives another
        // opening.
        prefs->Edit()->PutString("InstallationToken", "t").Apply();
        EXPECT_EQ(Open()->GetString("InstallationToken", std::nullopt), "t");
    }
}

TEST_F(SharedPreferencesTest, FailedWriteIsReportedKeepsValuesInMemoryAndTheNextApplyWritesThem) {
    auto prefs = Open();
    fs.failWrites = true;
    // Caught by hand rather than with EXPECT_THROW because the message matters: it must say that
    // the preferences could not be written and also carry the cause from the file system.
    try {
        prefs->Edit()->PutString("first", "1").Apply();
        FAIL() << "a failed write was reported as done";
    } catch (const FileSystemError& e) {
        EXPECT_NE(std::string(e.what()).find("could not be written"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos) << e.what();
    }
    // The edit holds in memory although Apply threw, so callers read the new value while the disk
    // lags behind.
    EXPECT_EQ(prefs->GetString("first", std::nullopt), "1");
    EXPECT_FALSE(fs.Exists(FilePath()));
    fs.failWrites = false;
    // Only the second key is put here, but Apply writes the whole map, which brings the first one
    // to disk as well.
    prefs->Edit()->PutString("second", "2").Apply();
    auto reopened = Open();
    EXPECT_EQ(reopened->GetString("first", std::nullopt), "1");
    EXPECT_EQ(reopened->GetString("second", std::nullopt), "2");
}

TEST_F(SharedPreferencesTest, OtherEntryKindsAreKept) {
    WriteFile(
        "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<map>\n"
        "    <int name=\"count\" value=\"3\" />\n    <string name=\"s\">x</string>\n</map>\n");
    auto prefs = Open();
    EXPECT_TRUE(prefs->Contains("count"));
    {
        ScopedLogCapture capture;
        // A key that exists with another type throws instead of returning the fallback, so it
        // cannot be mistaken for a missing one. The warning names the key, the file and the kind
        // found.
        EXPECT_THROW(prefs->GetString("count", std::nullopt), std::runtime_error);
        EXPECT_TRUE(capture.Contains(LogType::Warning, "'count' in '" + FilePath() + "' is an <int> entry"));
    }
    prefs->Edit()->PutString("s", "y").Apply();
    const std::string text = fs.ReadAll(FilePath());
    // The integer entry has to come through the rewrite in the same form, though only the string
    // was edited.
    EXPECT_NE(text.find("<int name=\"count\" value=\"3\" />"), std::string::npos) << text;
    EXPECT_EQ(Open()->GetString("s", std::nullopt), "y");
}
