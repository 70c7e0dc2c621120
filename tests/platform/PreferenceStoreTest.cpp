/*
 * Drives PreferenceStore through real files in a throwaway folder made for each fixture test. Most
 * tests follow one path: put bytes on disk or set values through one store, open a second store on
 * the same path, and compare what it reads. A second store is often opened while the first is
 * still alive, so these tests depend on a setter having written the file by the time it returns.
 * The fixture routes log messages into a vector, which lets tests compare the store's reported
 * problem with what was logged. Tests that loop over cases reset folder, file or log themselves,
 * since SetUp runs once per test and not once per case.
 */
#include "platform/PreferenceStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Log.h"

namespace peck {
namespace {

namespace fs = std::filesystem;

// Reads in binary so line ends and control bytes come back exactly as stored. A file that cannot
// be opened gives an empty string, the same result as an empty file.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces the whole file, and the folder must already exist. The stream closes on return, so a
// store opened on the next line sees all the bytes.
void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Directory iteration has no defined order, so the names are sorted to make them comparable with a
// literal list. It lists one level and does not descend into subfolders.
std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Gives each test a fresh folder and a log capture. The preferences file is only named here and
// not created, so a test that needs one on disk writes it or lets a store save it.
class PreferenceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and
    // afterwards the same string holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "peck-prefs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    file = folder / "preferences";
    // Stores each message as "level: text", for example "warning: ...", so one string comparison
    // checks both level and wording. The callback holds this fixture's pointer.
    Debug::SetCapture([this](long, LogLevel level, std::string_view message) {
      logged.push_back(std::string(LogLevelName(level)) + ": " + std::string(message));
    });
  }
  void TearDown() override {
    // The capture goes first because its callback writes into this fixture, which is destroyed
    // right after TearDown.
    Debug::SetCapture({});
    fs::remove_all(folder);
  }

  fs::path folder;
  fs::path file;
  std::vector<std::string> logged;
};

// Keys and strings that break naive formats: separators, line ends, the escape character, UTF-8, nothing.
const std::vector<std::string>& AwkwardTexts() {
  // Built on the first call and kept for the whole run, so callers may hold the returned
  // reference.
  static const std::vector<std::string> texts = [] {
    // The last entry passes its length because construction from a plain literal would stop at the
    // NUL: 3 letters, the NUL and 6 letters make 10.
    std::vector<std::string> t = {"Level01", "with space", "two\nlines", "crlf\r\n", "tab\there", "100%",
                                  "%41 not an escape", "pigeon \xF0\x9F\x90\xA6 Taube \xC3\xBC", "", " ", "%",
                                  std::string("nul\0inside", 10)};
    std::string everyByte;
    // The counter is an int because a char cannot count to 256 and the loop would never end.
    for (int c = 0; c < 256; ++c) everyByte += static_cast<char>(c);
    t.push_back(everyByte);
    return t;
  }();
  return texts;
}

// Each awkward text is used both as a key and as a value, since the two go through the file in
// different positions. Of the 13 texts, key 0 takes value 12, key 1 takes value 11, and so on, so
// the empty string and the string of all 256 byte values are tried in both places.
TEST_F(PreferenceStoreTest, ValuesOfEveryTypeSurviveARestart) {
  // Picked by index modulo 8, so 13 keys use each value at least once. Index 1 is -0, which lands
  // on the key "float with space" that the check of the raw file looks for.
  const std::vector<float> floats = {0.1f,
                                     -0.0f,
                                     3.14159274f,
                                     std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::lowest(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity()};
  const std::vector<int> ints = {0, -1, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  const auto& texts = AwkwardTexts();
  {
    PreferenceStore store(file);
    for (size_t i = 0; i < texts.size(); ++i) {
      store.SetString(texts[i], texts[texts.size() - 1 - i]);
      // The prefixes keep the three types under different keys. With the same key, a later setter
      // would replace the earlier entry together with its type.
      store.SetInt("int " + texts[i], ints[i % ints.size()]);
      store.SetFloat("float " + texts[i], floats[i % floats.size()]);
    }
    // NaN is kept out of the table because it needs its own check: it compares unequal even to
    // itself, and isnan does not care which NaN bit pattern comes back.
    store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(store.LastProblem(), "");
  }
  PreferenceStore reopened(file);
  EXPECT_EQ(reopened.LastProblem(), "");
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    // The fallbacks "missing" and 42 are not among the stored values, so a lost entry cannot pass
    // as a kept one.
    EXPECT_EQ(reopened.GetString(texts[i], "missing"), texts[texts.size() - 1 - i]);
    EXPECT_EQ(reopened.GetInt("int " + texts[i], 42), ints[i % ints.size()]);
    // Bit for bit: -0 and the extremes must not be rounded on the way through the file.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(reopened.GetFloat("float " + texts[i], 42)),
              std::bit_cast<std::uint32_t>(floats[i % floats.size()]));
  }
  EXPECT_TRUE(std::isnan(reopened.GetFloat("nan")));

  // The file stays readable by a person: a header and one plain line per entry.
  const std::string bytes = ReadFile(file);
  EXPECT_TRUE(bytes.starts_with("peck-preferences 1\n")) << bytes;
  // Index 0 pairs "int Level01" with the int 0. The space inside the key is written as %20 because
  // a plain space separates the fields.
  EXPECT_NE(bytes.find("\nint int%20Level01 0\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\nfloat float%20with%20space -0\n"), std::string::npos) << bytes;
}

// A getter neither converts nor parses across types: the int 7 is not read as 7.0, and the string
// "12" is not read as the int 12.
TEST_F(PreferenceStoreTest, AKeyReadAsAnotherTypeGivesTheDefault) {
  PreferenceStore store(file);
  store.SetInt("score", 7);
  store.SetFloat("volume", 0.5f);
  store.SetString("name", "12");
  EXPECT_EQ(store.GetFloat("score", -1.5f), -1.5f);
  EXPECT_EQ(store.GetString("score", "none"), "none");
  EXPECT_EQ(store.GetInt("volume", -3), -3);
  EXPECT_EQ(store.GetInt("name", -3), -3);
  EXPECT_EQ(store.GetInt("absent", 9), 9);
  EXPECT_TRUE(store.HasKey("score"));
  EXPECT_FALSE(store.HasKey("absent"));

  // Setting another type replaces the key's type, and that survives a restart.
  store.SetString("score", "seven");
  // The first store is still open here, so the new value has to be on disk already when SetString
  // returns.
  PreferenceStore reopened(file);
  EXPECT_EQ(reopened.GetInt("score", -1), -1);
  EXPECT_EQ(reopened.GetString("score"), "seven");
}

// "Level01new" begins with the whole of "Level01", so deleting the longer key also shows that keys
// are matched in full. Deleting a key that is not there must leave the rest alone and report no
// problem.
TEST_F(PreferenceStoreTest, DeletionsPersist) {
  {
    PreferenceStore store(file);
    store.SetInt("Level01", 1000);
    store.SetInt("Level01new", 1);
    store.SetInt("mono", 1);
    store.DeleteKey("Level01new");
    store.DeleteKey("never there");
  }
  {
    PreferenceStore store(file);
    EXPECT_EQ(store.GetInt("Level01"), 1000);
    EXPECT_FALSE(store.HasKey("Level01new"));
    EXPECT_TRUE(store.HasKey("mono"));
    store.DeleteAll();
  }
  PreferenceStore store(file);
  EXPECT_FALSE(store.HasKey("Level01"));
  EXPECT_FALSE(store.HasKey("mono"));
  EXPECT_EQ(store.LastProblem(), "");
}

struct DamagedCase {
  const char* name;
  std::string bytes;
  const char* where;  // what the report must point at
  // -1 is also the default handed to GetInt, so a missing "a" reads as -1. The values of "a" that
  // survive are positive, which lets keptA >= 0 stand for "something was kept".
  int keptA;          // the value of "a" that survives, or -1 when none does
};

// Each case checks the whole recovery: the damaged bytes survive in a side copy, the sound entries
// go into a new file, one warning is logged, and the store can be written at once.
TEST_F(PreferenceStoreTest, ADamagedFileIsMovedAsideReportedAndKeepsTheEntriesThatRead) {
  const std::vector<DamagedCase> cases = {
      {"truncated", "peck-preferences 1\nint a 1\nint b 2", "line 3: the last line has no line end", 1},
      {"empty", "", "line 1: the file is empty", -1},
      {"garbled header", "peck-prefer\xFF\x01nces 1\nint a 1\n", "line 1: expected the header", 1},
      {"no header", "int a 1\n", "line 1: expected the header", 1},
      {"newer version", "peck-preferences 2\nint a 1\n", "line 1: unsupported format version \"2\"", -1},
      {"bad int", "peck-preferences 1\nint a 1\nint b 12x\n", "line 3: \"12x\" is not an int", 1},
      {"int too big", "peck-preferences 1\nint a 99999999999\n", "line 2: \"99999999999\" is not an int", -1},
      {"bad float", "peck-preferences 1\nfloat a 1.5.2\n", "line 2: \"1.5.2\" is not a float", -1},
      {"unknown type", "peck-preferences 1\nint a 1\nbool b 1\n", "line 3: unknown type \"bool\"", 1},
      {"duplicate key", "peck-preferences 1\nint a 1\nstring b x\nfloat a 2\n",
       "line 4: key \"a\" appears again (first on line 2)", 1},
      {"bad escape", "peck-preferences 1\nstring a %4\n", "line 2: bad escape", -1},
      {"raw control byte", "peck-preferences 1\nstring a x\ty\n", "line 2: unescaped byte 0x09 in value", -1},
      {"missing value", "peck-preferences 1\nint a\n", "line 2: expected \"<type> <key> <value>\"", -1},
      {"extra field", "peck-preferences 1\nstring a b c\n", "line 2: expected \"<type> <key> <value>\"", -1},
      {"blank line", "peck-preferences 1\nint a 1\n\n", "line 3: expected \"<type> <key> <value>\"", 1},
      {"bad lines between good ones", "peck-preferences 1\nint x one\nint a 7\nbool y\nint z ?\n",
       "line 2: \"one\" is not an int", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from an empty folder makes the side copy get number 1 in each case. With the
    // previous case's copy still present, the next one would take a higher number.
    fs::remove_all(folder);
    fs::create_directories(folder);
    logged.clear();
    WriteFile(file, c.bytes);

    PreferenceStore store(file);
    const fs::path aside = folder / "preferences.damaged-1";
    EXPECT_EQ(store.GetInt("a", -1), c.keptA);
    EXPECT_EQ(ReadFile(aside), c.bytes);
    // Checked before the SetInt further down, because a later save could change what the store
    // reports.
    const std::string& problem = store.LastProblem();
    EXPECT_NE(problem.find("preferences: " + file.string() + " " + c.where), std::string::npos) << problem;
    EXPECT_NE(problem.find("kept the damaged file as " + aside.string()), std::string::npos) << problem;
    // An assertion and not an expectation, because the next line reads logged[0] and must not run
    // on an empty vector.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "warning: " + problem);
    // What was kept is in a sound file again; without anything kept no file is made.
    EXPECT_EQ(fs::exists(file), c.keptA >= 0);
    // Opening again must give the same value as the first opening, so the result of the recovery
    // is on disk and not just in memory.
    EXPECT_EQ(PreferenceStore(file).GetInt("a", -1), c.keptA);

    // The store is usable at once and leaves the damaged copy alone.
    store.SetInt("a", 5);
    // This covers the cases that left no file behind as well: the first SetInt after the recovery
    // has to create it.
    EXPECT_EQ(PreferenceStore(file).GetInt("a"), 5);
    EXPECT_EQ(ReadFile(aside), c.bytes);
  }
}

TEST_F(PreferenceStoreTest, EveryBadLineIsReportedByNumber) {
  WriteFile(file, "peck-preferences 1\nint x one\nint a 7\nbool y\nint z ?\n");
  PreferenceStore store(file);
  const std::string& problem = store.LastProblem();
  for (const char* line : {"line 2: ", "line 4: ", "line 5: "}) EXPECT_NE(problem.find(line), std::string::npos) << problem;
  EXPECT_EQ(problem.find("line 3: "), std::string::npos) << problem;
  EXPECT_NE(problem.find("kept the 1 entry that read well"), std::string::npos) << problem;
}

// The carriage return counts as part of the line end. Left in the value, "3\r" would not be an int
// and the file would be treated as damaged.
TEST_F(PreferenceStoreTest, WindowsLineEndsReadAsIs) {
  WriteFile(file, "peck-preferences 1\r\nint a 3\r\nstring s two%20words\r\n");
  PreferenceStore store(file);
  EXPECT_EQ(store.LastProblem(), "");
  EXPECT_EQ(store.GetInt("a"), 3);
  EXPECT_EQ(store.GetString("s"), "two words");
}

// The leftover holds a = 9 and the real file a = 1, so reading 1 shows that a leftover is
// discarded and not adopted. The suffixes differ in length, six characters in "a1B2c3" and seven
// in "notours", and the files that stay must not be swept up by a looser match on the name.
TEST_F(PreferenceStoreTest, OpeningRemovesTemporariesOfASaveThatWasKilled) {
  WriteFile(folder / "preferences.tmp-a1B2c3", "peck-preferences 1\nint a 9\n");
  WriteFile(folder / "preferences.tmp-notours", "kept");  // not a name a save makes
  WriteFile(folder / "other.tmp-a1B2c3", "kept");         // another store's
  WriteFile(file, "peck-preferences 1\nint a 1\n");
  PreferenceStore store(file);
  EXPECT_EQ(store.GetInt("a"), 1);
  EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"other.tmp-a1B2c3", "preferences", "preferences.tmp-notours"}));
}

TEST_F(PreferenceStoreTest, DamagedFilesInARowKeepEveryCopy) {
  // Three kinds of damage: no header, a bad value, and text without a line end. Number 2 is
  // already taken, so the copies become 1, 3 and 4.
  const std::vector<std::string> damaged = {"first\n", "peck-preferences 1\nint a x\n", "third"};
  WriteFile(folder / "preferences.damaged-2", "kept by hand");  // a gap in the numbers is filled, never overwritten
  const std::vector<std::string> expectedNames = {"preferences.damaged-1", "preferences.damaged-3",
                                                  "preferences.damaged-4"};
  for (size_t i = 0; i < damaged.size(); ++i) {
    WriteFile(file, damaged[i]);
    PreferenceStore store(file);
    EXPECT_NE(store.LastProblem().find(expectedNames[i]), std::string::npos) << store.LastProblem();
  }
  // Read after all three rounds, so a later move that overwrote an earlier copy would show up
  // here.
  for (size_t i = 0; i < damaged.size(); ++i) EXPECT_EQ(ReadFile(folder / expectedNames[i]), damaged[i]);
  EXPECT_EQ(ReadFile(folder / "preferences.damaged-2"), "kept by hand");
}

// Fails a save at each of two stages and checks that the old file, the folder listing and the
// values in memory all hold, and that a later save succeeds.
TEST_F(PreferenceStoreTest, AnInterruptedSaveLeavesThePreviousFileIntact) {
  for (SaveStage stage : {SaveStage::WriteTemporary, SaveStage::Rename}) {
    SCOPED_TRACE(static_cast<int>(stage));
    // The previous round ended with 200 on disk. Removing the file lets this round start without
    // stored values.
    fs::remove(file);
    PreferenceStore store(file);
    store.SetInt("Level01", 100);
    store.SetString("name", "before");
    const std::string before = ReadFile(file);
    logged.clear();

    // Returning false makes that stage fail, and the other stages carry on. The stage is captured
    // by value, so the hook does not depend on the loop variable.
    store.faultInjector = [stage](SaveStage at) { return at != stage; };
    // The setter tries to save by itself and fails, then Save fails again with a visible result.
    // Neither attempt may touch the file or lose the 200.
    store.SetInt("Level01", 200);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"preferences"});  // no temporary left behind
    EXPECT_NE(store.LastProblem().find(file.string() + " not saved"), std::string::npos) << store.LastProblem();
    ASSERT_FALSE(logged.empty());
    EXPECT_TRUE(logged.back().starts_with("error: ")) << logged.back();
    // The second store has no hook and reads the disk, so it sees 100 while the first store still
    // holds 200.
    EXPECT_EQ(PreferenceStore(file).GetInt("Level01"), 100);
    EXPECT_EQ(store.GetInt("Level01"), 200);  // kept in memory for the next save

    store.faultInjector = {};
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(PreferenceStore(file).GetInt("Level01"), 200);
  }
}

// Neither "a" nor "a/b" exists, so the first save has to create both levels.
TEST_F(PreferenceStoreTest, SavingCreatesMissingFolders) {
  const fs::path deep = folder / "a" / "b" / "preferences";
  PreferenceStore store(deep);
  EXPECT_FALSE(fs::exists(deep));  // opening alone writes nothing
  store.SetInt("mono", 1);
  EXPECT_EQ(PreferenceStore(deep).GetInt("mono"), 1);
  EXPECT_EQ(store.LastProblem(), "");
}

TEST_F(PreferenceStoreTest, APathThatCannotBeWrittenIsReported) {
  struct Case {
    const char* name;
    fs::path target;
    // A plain function pointer, so the lambdas below cannot capture and get the folder as an
    // argument instead.
    void (*prepare)(const fs::path& folder);
  };
  const std::vector<Case> cases = {
      {"folder where the file goes", folder / "preferences",
       [](const fs::path& f) { fs::create_directories(f / "preferences" / "inside"); }},
      {"file where a folder goes", folder / "blocker" / "preferences",
       [](const fs::path& f) { WriteFile(f / "blocker", "not a folder"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    c.prepare(folder);
    // Taken after prepare, so the later comparison finds anything the store added, such as a
    // temporary file or a side copy.
    const auto entriesBefore = FolderEntries(folder);

    PreferenceStore store(c.target);
    EXPECT_FALSE(store.Save());
    store.SetInt("a", 1);  // keeps working in memory
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_NE(store.LastProblem().find(c.target.string() + " not saved"), std::string::npos) << store.LastProblem();
    EXPECT_EQ(FolderEntries(folder), entriesBefore);
  }
  // Works after the loop because folders are wiped at the start of a round, so the last round's
  // files are still there. The blocker case must therefore stay last.
  EXPECT_EQ(ReadFile(folder / "blocker"), "not a folder");
}

// The environment belongs to the whole process, so both variables are put back for the tests that
// follow. The checks are expectations and not assertions, so a failure does not return before the
// restore.
TEST_F(PreferenceStoreTest, DefaultFileIsInTheUsersDataFolder) {
  // A null old value means the variable was not set, and it is removed again, which is different
  // from setting it to an empty string.
  auto restore = [](const char* name, const char* old) {
    if (old) {
      ::setenv(name, old, 1);
    } else {
      ::unsetenv(name);
    }
  };
  const char* oldData = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copied because a later setenv may invalidate the pointer getenv returned. After this the old
  // pointers are only tested for null.
  std::string savedData = oldData ? oldData : "";
  std::string savedHome = oldHome ? oldHome : "";

  ::setenv("HOME", "/home/pigeon", 1);
  ::setenv("XDG_DATA_HOME", "/data/here", 1);
  EXPECT_EQ(PreferenceStore::DefaultFile(), fs::path("/data/here/peck/preferences"));
  ::setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
  // A relative XDG_DATA_HOME counts as unset, so the path falls back to .local/share under HOME.
  EXPECT_EQ(PreferenceStore::DefaultFile(), fs::path("/home/pigeon/.local/share/peck/preferences"));
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(PreferenceStore::DefaultFile(), fs::path("/home/pigeon/.local/share/peck/preferences"));

  restore("XDG_DATA_HOME", oldData ? savedData.c_str() : nullptr);
  restore("HOME", oldHome ? savedHome.c_str() : nullptr);
}

}  // namespace
}  // namespace peck

namespace peck {
namespace {

// A path that names a device, a pipe or a folder is read as empty and never written, renamed, moved aside or
// replaced: run as root, a save would otherwise turn "/dev/null" into a plain file.
TEST(PreferenceStoreSpecialFileTest, SomethingThatIsNotAFileIsNeverReplaced) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "peck-prefs-special-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  const fs::path pipe = folder / "pipe";
  // Opening a pipe for reading blocks until someone opens the other end. The store has to look at
  // the file type first, or this test would hang.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const fs::path dir = folder / "dir";
  fs::create_directories(dir);
  for (const fs::path& path : {pipe, dir}) {
    PreferenceStore store(path);
    EXPECT_NE(store.LastProblem().find("is not a regular file"), std::string::npos) << path;
    store.SetInt("mono", 1);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(store.GetInt("mono"), 1) << "kept for the run";
    // The type is checked after the failed saves, because a rename over the pipe would have left a
    // regular file under that name.
    EXPECT_EQ(fs::status(path).type(), path == pipe ? fs::file_type::fifo : fs::file_type::directory);
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"dir", "pipe"})) << "no temporary or damaged copy";
  fs::remove_all(folder);
}

}  // namespace
}  // namespace peck
