#pragma once
// The engine's preference store: integers, floats and strings by key, kept in one small text file.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace peck {

/// Points in a save where a test can make the save fail.
enum class SaveStage {
  WriteTemporary,  ///< before the temporary file beside the store is written
  Rename,          ///< after the temporary is written and synced, before it replaces the store's file
};

/// Persistent key-value store of ints, floats and strings. Every change is written through at once,
/// atomically, so a crash loses nothing that was set. A key holds one type at a time; reading it as
/// another type gives the caller's default. Problems (a damaged file, a failed save) are reported as
/// problems the user must see and kept in `LastProblem`; a damaged file is moved aside, never deleted, and
/// the entries in it that read well are kept.
class PreferenceStore {
 public:
  /// Opens the store kept in `file` (created on first save). Temporary files of a save that did not finish
  /// are removed. A damaged file is moved aside and reported with the numbers of its bad lines; the store
  /// keeps the entries that read well and saves them anew.
  explicit PreferenceStore(std::filesystem::path file);

  /// The user's data folder: $XDG_DATA_HOME/peck/preferences, or ~/.local/share/peck/preferences.
  static std::filesystem::path DefaultFile();

  /// The file this store is kept in.
  const std::filesystem::path& File() const { return file; }

  /// The int under `key`, or `defaultValue` when the key is absent or holds another type.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  /// The float under `key`, or `defaultValue` when the key is absent or holds another type.
  float GetFloat(std::string_view key, float defaultValue = 0) const;
  /// The string under `key`, or `defaultValue` when the key is absent or holds another type.
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  /// Stores `value` under `key` (replacing a value of any type) and saves.
  void SetInt(std::string_view key, int value);
  /// Stores `value` under `key` (replacing a value of any type) and saves.
  void SetFloat(std::string_view key, float value);
  /// Stores `value` under `key` (replacing a value of any type) and saves.
  void SetString(std::string_view key, std::string_view value);

  /// True when `key` holds a value of any type.
  bool HasKey(std::string_view key) const;
  /// Removes `key` and saves.
  void DeleteKey(std::string_view key);
  /// Removes every key and saves.
  void DeleteAll();

  /// Writes the store to its file atomically (temporary beside it, flush and fsync, rename over).
  /// On failure returns false and reports; the previous file is left as it was.
  bool Save();

  /// The most recent problem met since the store was opened (a damaged file, a failed save), empty when none.
  const std::string& LastProblem() const { return lastProblem; }

  /// Test seam: called at each stage of a save; returning false makes that stage fail.
  std::function<bool(SaveStage)> faultInjector;

 private:
  using Value = std::variant<int, float, std::string>;

  void Load();
  static void ParseEntry(std::string_view line, std::string& key, std::string& text, Value& value,
                         std::string& problem);
  void RemoveStaleTemporaries();
  void MoveAside(const std::string& what);
  void Report(bool error, std::string message);
  void Set(std::string_view key, Value value);

  std::filesystem::path file;
  std::map<std::string, Value, std::less<>> values;
  std::string lastProblem;
  // Set when the file on disk could not be read nor moved aside: saving would then destroy it.
  bool keepOffFile = false;
  // Set when the path names something that is not a regular file: it is never written, moved or replaced.
  bool notAFile = false;
};

}  // namespace peck
