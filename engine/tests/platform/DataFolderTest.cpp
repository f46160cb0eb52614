// Where the data folder is by default, and the folder that the game agrees to use: its own, private,
// reached through no link.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/platform/DataFolder.h"
#include "engine/platform/FileSystem.h"
#include "engine/testing/ScopedUmask.h"
#include "engine/testing/TempFolder.h"

using engine::platform::DataFolder;
using engine::platform::PosixFileSystem;

namespace {

using Variables = std::map<std::string, std::string>;

// Runs the default lookup on a made-up environment and password entry, so the table's cases don't
// depend on the account running them. An unset variable comes back as nullopt but an empty one as
// "", which lets a case tell the two apart.
std::string DefaultFrom(const Variables& variables, std::optional<std::string> passwordHome) {
    return DataFolder::DefaultPath(
        [&](const char* name) -> std::optional<std::string> {
            auto it = variables.find(name);
            // The value is wrapped in an optional because nullopt and a plain string have no
            // common type for the conditional.
            return it == variables.end() ? std::nullopt : std::optional(it->second);
        },
        [&] { return passwordHome; });
}

// Follows links, as stat does, and drops the file type but keeps the set-id and sticky bits along
// with the permissions. A failed stat gives 0xffff, which lies outside the 07777 mask and so can't
// equal a real mode.
unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xffff;
}

// Sets or unsets a variable of the process environment while alive.
class ScopedVariable {
  public:
    // A null value unsets the variable.
    ScopedVariable(const char* name, const char* value) : _name(name) {
        // The old value is copied into a string, since the pointer from getenv may not survive the
        // setenv or unsetenv that follows.
        if (const char* old = std::getenv(name)) _previous = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // An empty optional means the variable was unset before, so it is unset again; one that was
    // set to "" is put back as "".
    ~ScopedVariable() { _previous ? ::setenv(_name, _previous->c_str(), 1) : ::unsetenv(_name); }

  private:
    // Held as a pointer and used again in the destructor, so the name must outlive this object;
    // string literals do.
    const char* _name;
    std::optional<std::string> _previous;
};

// GoogleTest builds a new fixture for each test, so the tests can reuse short names under their
// own temp folder without meeting leftovers.
class DataFolderTest : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return temp.Path() + "/" + name; }
    // The message of the refusal of `path`, or "" when it was accepted.
    std::string Refusal(const std::string& path, uid_t owner = ::geteuid()) {
        // Only a runtime_error counts as a refusal; an exception of another type leaves the helper
        // and fails the test.
        try {
            DataFolder::Prepare(fs, path, owner);
            return "";
        } catch (const std::runtime_error& e) {
            return e.what();
        }
    }
    engine::testkit::TempFolder temp{"data-folder"};
    PosixFileSystem fs;
};

}  // namespace

TEST(DataFolderDefault, Hello) {
    EXPECT_EQ(DefaultFrom({{"XDG_DATA_HOME", "/home/p/.data"}, {"HOME", "/home/p"}}, "/home/pw"),
              "/home/p/.data/peghero");
}

TEST(DataFolderDefault, TakesOnlyAbsoluteFoldersAndFallsBackToThePasswordDatabase) {
    struct Case {
        const char* name;
        Variables variables;
        std::optional<std::string> passwordHome;
        const char* expected;  // null: no folder is found
    };
    const Case cases[] = {
        {"XDG_DATA_HOME first", {{"XDG_DATA_HOME", "/x"}, {"HOME", "/home/p"}}, "/home/pw", "/x/peghero"},
        {"HOME when XDG_DATA_HOME is unset",
         {{"HOME", "/home/p"}},
         "/home/pw",
         "/home/p/.local/share/peghero"},
        {"a relative XDG_DATA_HOME is ignored",
         {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/p"}},
         "/home/pw",
         "/home/p/.local/share/peghero"},
        {"an empty XDG_DATA_HOME is ignored",
         {{"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}},
         "/home/pw",
         "/home/p/.local/share/peghero"},
        {"HOME unset", {}, "/home/pw", "/home/pw/.local/share/peghero"},
        {"HOME relative", {{"HOME", "home"}}, "/home/pw", "/home/pw/.local/share/peghero"},
        {"HOME empty", {{"HOME", ""}, {"XDG_DATA_HOME", "rel"}}, "/home/pw", "/home/pw/.local/share/peghero"},
        {"no home anywhere", {{"XDG_DATA_HOME", "rel"}}, std::nullopt, nullptr},
        {"a relative home in the database", {}, "pw", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null expectation selects the branch where the lookup has to throw, and the message
        // must tell the user about the option that gets them out of it.
        if (c.expected) {
            EXPECT_EQ(DefaultFrom(c.variables, c.passwordHome), c.expected);
        } else {
            try {
                DefaultFrom(c.variables, c.passwordHome);
                ADD_FAILURE() << "a folder was found";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find("choose one with --data-dir"), std::string::npos)
                    << e.what();
            }
        }
    }
}

TEST(DataFolderDefault, WithoutHomeTheProcessAsksThePasswordDatabase) {
    const passwd* entry = ::getpwuid(::geteuid());
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->pw_dir, nullptr);
    // Copied because getpwuid returns static storage that the lookup in DefaultPath may overwrite.
    const std::string home = entry->pw_dir;
    ScopedVariable noHome("HOME", nullptr);
    // With HOME unset and this path relative, neither variable is usable and only the password
    // database can supply the answer.
    ScopedVariable relative("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(DataFolder::DefaultPath(), home + "/.local/share/peghero");
}

TEST_F(DataFolderTest, AMissingFolderIsMadePrivateWithItsParents) {
    // Under this mask a folder made with mode 0777 would end up 0755, so the 0700 expected below
    // can't come from the mask.
    engine::testkit::ScopedUmask umask(022);
    const std::string folder = DataFolder::Prepare(fs, Path("share/peghero"));
    // The expected path is resolved too, as the temp folder may itself lie behind a link;
    // canonical needs an existing path, so it runs after Prepare.
    EXPECT_EQ(folder, std::filesystem::canonical(Path("share/peghero")).string());
    EXPECT_EQ(ModeOf(Path("share")), 0700u);
    EXPECT_EQ(ModeOf(Path("share/peghero")), 0700u);
}

TEST_F(DataFolderTest, AnExistingFolderIsUsedWhereverItsLinkPoints) {
    // A folder of the user's own that others may read but not change is used as it is; reached
    // through a link, it is answered by its own name, so no file is reached through the link.
    std::filesystem::create_directory(Path("real"));
    ::chmod(Path("real").c_str(), 0755);
    std::filesystem::create_directory_symlink(Path("real"), Path("link"));
    const std::string real = std::filesystem::canonical(Path("real")).string();
    EXPECT_EQ(DataFolder::Prepare(fs, Path("real")), real);
    EXPECT_EQ(DataFolder::Prepare(fs, Path("link")), real);
    // The mode is left as found: 0755 has no write bit for group or others, so nothing needs
    // tightening.
    EXPECT_EQ(ModeOf(Path("real")), 0755u);
}

TEST_F(DataFolderTest, AFolderOthersOwnOrMayChangeIsRefused) {
    std::filesystem::create_directory(Path("mine"));
    ::chmod(Path("mine").c_str(), 0700);
    struct Case {
        const char* name;
        unsigned mode;
        const char* refusal;
    };
    // Either write bit in 022 is enough: 0770 has the group's, 0703 the others', and 01777 both,
    // where the sticky bit is no excuse.
    const Case cases[] = {
        {"group-writable", 0770, "can be changed by other users (mode 0770); make it private with chmod 700"},
        {"writable by others", 0703, "can be changed by other users (mode 0703)"},
        {"shared like a temp folder", 01777, "can be changed by other users (mode 1777)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name is also the folder name, so names must be unique and free of slashes.
        const std::string path = Path(c.name);
        std::filesystem::create_directory(path);
        // Set by chmod because the process umask could strip the write bits at creation.
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        const std::string refusal = Refusal(path);
        EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        EXPECT_NE(refusal.find("choose another with --data-dir"), std::string::npos) << refusal;
    }
    // Ownership: compared with the user the caller names, so it is checked whoever runs the test...
    const std::string foreign = Refusal(Path("mine"), ::geteuid() + 1);
    // The message gives the folder's real owner, not the user asked for: the call passes euid + 1
    // and the text shows euid.
    EXPECT_NE(foreign.find("belongs to another user (uid " + std::to_string(::geteuid()) + ")"),
              std::string::npos)
        << foreign;
    // The same folder passes for its real owner, so the refusal above came from ownership alone.
    EXPECT_EQ(Refusal(Path("mine")), "");
    // ... and, where the test may give a folder away, against the real owner.
    if (::geteuid() == 0) {
        std::filesystem::create_directory(Path("theirs"));
        ::chmod(Path("theirs").c_str(), 0700);
        // Giving a folder away needs privilege, hence the root check; the numeric uid needs no
        // account behind it. Mode 0700 leaves the owner as the only ground for refusal.
        ASSERT_EQ(::chown(Path("theirs").c_str(), 4242, 4242), 0);
        const std::string refusal = Refusal(Path("theirs"));
        EXPECT_NE(refusal.find("belongs to another user (uid 4242)"), std::string::npos) << refusal;
    }
}

TEST_F(DataFolderTest, WhatIsNoFolderIsRefused) {
    fs.WriteAll(Path("file"), "x");
    // A link can be made before its target exists, and this target never does.
    std::filesystem::create_symlink(Path("nowhere"), Path("dangling"));
    std::filesystem::create_symlink(Path("file"), Path("to-file"));
    for (const char* name : {"file", "to-file"}) {
        EXPECT_NE(Refusal(Path(name)).find("is not a folder"), std::string::npos) << Refusal(Path(name));
    }
    EXPECT_NE(Refusal(Path("dangling")).find("symbolic link"), std::string::npos)
        << Refusal(Path("dangling"));
    // The refusal must also leave nothing behind: creating the folder through the dangling link
    // would have made its target.
    EXPECT_FALSE(std::filesystem::exists(Path("nowhere")));
}
