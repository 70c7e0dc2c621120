#include "platform/PreferenceStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Log.h"

// File format, one entry a line, every line ending in '\n':
//   peck-preferences 1
//   int <key> <value>
//   float <key> <value>
//   string <key> <value>
// Keys and string values are percent-encoded (every byte outside '!'..'~' and '%' itself becomes %XX), so
// a token never holds a space or a line break and any byte sequence round-trips. Floats are written in the
// shortest form that reads back to the same bits. Lines may also end in "\r\n". A file with other lines is
// damaged: it is moved aside, and the entries that read well are kept and saved anew.

namespace peck {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "peck-preferences 1";
constexpr std::string_view kHeaderName = "peck-preferences ";
// Far more damaged copies than anyone keeps; past this the file is left in place instead.
constexpr int kMaxDamagedCopies = 10000;

bool NeedsEscape(unsigned char c) { return c <= ' ' || c >= 0x7F || c == '%'; }

std::string Escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (NeedsEscape(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

/// Text of the file for a message: escaped so control bytes cannot garble the log, and cut short.
std::string Excerpt(std::string_view text) {
  std::string out = Escape(text.substr(0, 40));
  if (text.size() > 40) out += "...";
  return out;
}

/// Decodes a percent-encoded token; on failure returns false and says why in `problem`.
bool Unescape(std::string_view token, std::string& out, std::string& problem) {
  out.clear();
  for (size_t i = 0; i < token.size(); ++i) {
    auto c = static_cast<unsigned char>(token[i]);
    if (c == '%') {
      int high = i + 1 < token.size() ? HexDigit(token[i + 1]) : -1;
      int low = i + 2 < token.size() ? HexDigit(token[i + 2]) : -1;
      if (high < 0 || low < 0) {
        problem = "bad escape \"" + Excerpt(token.substr(i, 3)) + "\"";
        return false;
      }
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (NeedsEscape(c)) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", c);
      problem = std::string("unescaped byte ") + code;
      return false;
    } else {
      out += static_cast<char>(c);
    }
  }
  return true;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

std::string ErrnoText(int error) { return std::generic_category().message(error); }

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

/// Reads the whole file; on failure returns false with errno set.
bool ReadAll(const fs::path& path, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.clear();
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      errno = error;
      return false;
    }
    if (got == 0) break;
    out.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return true;
}

/// Moves `from` to `to` only if nothing is at `to` yet. Returns 0, or the errno of the failure.
int MoveWithoutReplacing(const fs::path& from, const fs::path& to) {
  // A hard link fails on an existing name, so an earlier copy can never be overwritten.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());  // if this fails both names hold the bytes, which still loses nothing
    return 0;
  }
  int error = errno;
  if (error != EPERM && error != ENOTSUP && error != EOPNOTSUPP) return error;
  // Folders without hard links: check, then rename (open to a race with another process, nothing better).
  std::error_code ec;
  if (fs::symlink_status(to, ec).type() != fs::file_type::not_found) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

PreferenceStore::PreferenceStore(fs::path file) : file(std::move(file)) { Load(); }

fs::path PreferenceStore::DefaultFile() {
  fs::path base;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // Relative values are to be ignored: they would move with the working folder.
  if (dataHome && *dataHome && fs::path(dataHome).is_absolute()) {
    base = dataHome;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      const passwd* user = ::getpwuid(::getuid());
      home = user ? user->pw_dir : nullptr;
    }
    if (home && *home) base = fs::path(home) / ".local" / "share";
  }
  return base / "peck" / "preferences";
}

void PreferenceStore::Report(bool error, std::string message) {
  lastProblem = std::move(message);
  Debug::Problem(error ? LogLevel::Error : LogLevel::Warning, lastProblem);
}

void PreferenceStore::Load() {
  RemoveStaleTemporaries();
  std::error_code ec;
  fs::file_status status = fs::status(file, ec);
  if (status.type() == fs::file_type::not_found) return;
  if (ec) {
    // Not knowing whether a file is there, saving could replace one we never read.
    keepOffFile = true;
    Report(false, "preferences: " + file.string() + " cannot be checked (" + ec.message() +
                      "), starting empty and not saving over it");
    return;
  }
  if (status.type() != fs::file_type::regular) {
    // A device, a folder, a socket: never renamed, moved aside or replaced (the game may run as root, and
    // "/dev/null" is a natural way to ask for no saving at all).
    notAFile = true;
    Report(false, "preferences: " + file.string() +
                      " is not a regular file: starting empty, and this run's settings are not saved there");
    return;
  }

  std::string content;
  if (!ReadAll(file, content)) {
    MoveAside("could not be read (" + ErrnoText(errno) + ")");
    return;
  }

  std::map<std::string, Value, std::less<>> parsed;
  std::map<std::string, int, std::less<>> firstLine;
  std::vector<std::string> badLines;  // "line N: why", in file order
  bool trustLines = true;             // false for a format version this store cannot read
  std::string key;
  std::string text;
  std::string_view rest = content;
  if (rest.empty()) badLines.push_back("line 1: the file is empty, expected the header \"" + std::string(kHeader) + "\"");
  for (int lineNumber = 1; !rest.empty() && trustLines; ++lineNumber) {
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    const size_t end = rest.find('\n');
    if (end == std::string_view::npos) {
      // A save that was cut short: the last value may be cut too, so it is not trusted.
      badLines.push_back(where + "the last line has no line end (the file was cut short)");
      break;
    }
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);  // written on Windows

    if (lineNumber == 1) {
      if (line == kHeader) continue;
      if (line.starts_with(kHeaderName)) {
        badLines.push_back(where + "unsupported format version \"" + Excerpt(line.substr(kHeaderName.size())) +
                           "\", expected \"" + std::string(kHeader) + "\"");
        trustLines = false;
        break;
      }
      badLines.push_back(where + "expected the header \"" + std::string(kHeader) + "\", found \"" + Excerpt(line) + "\"");
    }

    std::string problem;
    Value value;
    ParseEntry(line, key, text, value, problem);
    if (lineNumber == 1 && !problem.empty()) continue;  // not an entry either: reported as a missing header
    if (problem.empty())
      if (auto seen = firstLine.find(key); seen != firstLine.end())
        problem = "key \"" + Excerpt(key) + "\" appears again (first on line " + std::to_string(seen->second) + ")";
    if (!problem.empty()) {
      badLines.push_back(where + problem);
      continue;
    }
    firstLine.emplace(key, lineNumber);
    parsed.emplace(key, std::move(value));
  }

  if (badLines.empty()) {
    values = std::move(parsed);
    return;
  }
  if (trustLines) values = std::move(parsed);
  std::string what = badLines.front();
  constexpr std::size_t kListed = 5;
  for (std::size_t i = 1; i < badLines.size() && i < kListed; ++i) what += "; " + badLines[i];
  if (badLines.size() > kListed) what += " (and " + std::to_string(badLines.size() - kListed) + " more bad lines)";
  MoveAside(what);
  // The entries that read well go back into a sound file at once, so the next start finds them too.
  if (!values.empty() && !keepOffFile) Save();
}

void PreferenceStore::ParseEntry(std::string_view line, std::string& key, std::string& text, Value& value,
                                 std::string& problem) {
  const size_t firstSpace = line.find(' ');
  const size_t secondSpace = firstSpace == std::string_view::npos ? firstSpace : line.find(' ', firstSpace + 1);
  if (secondSpace == std::string_view::npos || line.find(' ', secondSpace + 1) != std::string_view::npos) {
    problem = "expected \"<type> <key> <value>\", found \"" + Excerpt(line) + "\"";
    return;
  }
  const std::string_view type = line.substr(0, firstSpace);
  const std::string_view keyToken = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  const std::string_view valueToken = line.substr(secondSpace + 1);

  std::string why;
  if (!Unescape(keyToken, key, why)) {
    problem = why + " in key \"" + Excerpt(keyToken) + "\"";
    return;
  }
  if (type == "int") {
    int number = 0;
    if (!ParseNumber(valueToken, number)) problem = "\"" + Excerpt(valueToken) + "\" is not an int";
    value = number;
  } else if (type == "float") {
    float number = 0;
    if (!ParseNumber(valueToken, number)) problem = "\"" + Excerpt(valueToken) + "\" is not a float";
    value = number;
  } else if (type == "string") {
    if (!Unescape(valueToken, text, why)) problem = why + " in value \"" + Excerpt(valueToken) + "\"";
    value = text;
  } else {
    problem = "unknown type \"" + Excerpt(type) + "\", expected int, float or string";
  }
}

void PreferenceStore::RemoveStaleTemporaries() {
  // A save that was killed between writing its temporary and renaming it leaves "<file>.tmp-XXXXXX" behind.
  const std::string prefix = file.filename().string() + ".tmp-";
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  std::vector<fs::path> stale;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    std::error_code typeError;
    if (name.size() == prefix.size() + 6 && name.starts_with(prefix) && entry.is_regular_file(typeError))
      stale.push_back(entry.path());
  }
  for (const fs::path& path : stale) {
    std::error_code removeError;
    if (fs::remove(path, removeError))
      Debug::Log("preferences: removed " + path.string() + ", left by a save that did not finish");
  }
}

void PreferenceStore::MoveAside(const std::string& what) {
  int error = EEXIST;
  fs::path target;
  for (int n = 1; n <= kMaxDamagedCopies && error == EEXIST; ++n) {
    target = file;
    target += ".damaged-" + std::to_string(n);
    error = MoveWithoutReplacing(file, target);
  }
  const std::string kept = values.empty() ? "started empty"
                                          : "kept the " + std::to_string(values.size()) +
                                                (values.size() == 1 ? " entry" : " entries") + " that read well";
  if (error == 0) {
    Report(false, "preferences: " + file.string() + " " + what + ", kept the damaged file as " + target.string() +
                      " and " + kept);
    return;
  }
  keepOffFile = true;
  Report(false, "preferences: " + file.string() + " " + what + ", could not move it aside (" + ErrnoText(error) +
                    "); " + kept + " and will not save over it");
}

bool PreferenceStore::Save() {
  auto fail = [this](const std::string& why) {
    Report(true, "preferences: " + file.string() + " not saved: " + why + "; the previous file is unchanged");
    return false;
  };
  if (notAFile) {
    lastProblem = "preferences: " + file.string() + " not saved: it is not a regular file";
    return false;  // said once when the store opened
  }
  if (keepOffFile) return fail("the file there could not be read or moved aside");

  if (fs::path folder = file.parent_path(); !folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail("cannot create the folder " + folder.string() + " (" + ec.message() + ")");
  }

  std::string content(kHeader);
  content += '\n';
  for (const auto& entry : values) {
    const std::string& key = entry.first;
    const auto& value = entry.second;
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          char number[64];
          if constexpr (std::is_same_v<T, int>) {
            content += "int ";
            content += Escape(key);
            content += ' ';
            content.append(number, std::to_chars(number, number + sizeof number, v).ptr);
          } else if constexpr (std::is_same_v<T, float>) {
            content += "float ";
            content += Escape(key);
            content += ' ';
            // Shortest text that reads back to exactly this float.
            content.append(number, std::to_chars(number, number + sizeof number, v).ptr);
          } else {
            content += "string ";
            content += Escape(key);
            content += ' ';
            content += Escape(v);
          }
        },
        value);
    content += '\n';
  }

  if (faultInjector && !faultInjector(SaveStage::WriteTemporary)) return fail("writing the temporary file failed");

  std::string temporary = file.string() + ".tmp-XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return fail("cannot create a temporary file beside it (" + ErrnoText(errno) + ")");
  auto discard = [&](const std::string& why) {
    ::unlink(temporary.c_str());
    return fail(why);
  };
  if (!WriteAll(fd, content) || ::fsync(fd) != 0) {
    int error = errno;
    ::close(fd);
    return discard("cannot write " + temporary + " (" + ErrnoText(error) + ")");
  }
  if (::close(fd) != 0) return discard("cannot write " + temporary + " (" + ErrnoText(errno) + ")");

  if (faultInjector && !faultInjector(SaveStage::Rename)) return discard("interrupted before replacing the file");
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    return discard("cannot replace it with " + temporary + " (" + ErrnoText(errno) + ")");
  }

  // Make the rename itself durable; folders that cannot be synced still hold a complete file.
  fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  if (int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  const float* value = std::get_if<float>(&it->second);
  return value ? *value : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values.find(key);
  if (it == values.end()) return std::string(defaultValue);
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string(defaultValue);
}

void PreferenceStore::Set(std::string_view key, Value value) {
  if (auto it = values.find(key); it != values.end()) {
    it->second = std::move(value);
  } else {
    values.emplace(std::string(key), std::move(value));
  }
  Save();
}

void PreferenceStore::SetInt(std::string_view key, int value) { Set(key, value); }
void PreferenceStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void PreferenceStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

bool PreferenceStore::HasKey(std::string_view key) const { return values.find(key) != values.end(); }

void PreferenceStore::DeleteKey(std::string_view key) {
  if (auto it = values.find(key); it != values.end()) values.erase(it);
  Save();
}

void PreferenceStore::DeleteAll() {
  values.clear();
  Save();
}

}  // namespace peck
