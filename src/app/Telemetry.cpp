/*
 * Writes the placement of chosen objects to a CSV file that stays open for the run. Open splits
 * the pattern and prepares the stream; Write then walks the roots that are not templates, Visit
 * goes down each tree, and Row formats a line on the stack for the objects Chosen accepts. Rows
 * are not checked one by one: the stream remembers an error, and Close reports it. Before Open has
 * succeeded and after Close, Write does nothing.
 */
#include "app/Telemetry.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "common/PoolId.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace peck {

namespace {

// A row is built here and written with one call.
struct Line {
  char text[1024];
  std::size_t size = 0;

  void Put(char c) {
    // Characters beyond the 1024th are dropped, so the callers need no length checks and size
    // stays within the array.
    if (size < sizeof text) text[size++] = c;
  }
  void Put(std::string_view s) {
    for (char c : s) Put(c);
  }
  // CSV text: quoted when it holds a comma, a quote or a line break, quotes doubled.
  void Text(std::string_view s) {
    if (s.find_first_of(",\"\n\r") == std::string_view::npos) return Put(s);
    Put('"');
    for (char c : s) {
      // The text a"b is written as "a""b".
      if (c == '"') Put('"');
      Put(c);
    }
    Put('"');
  }
  template <class N>
  void Number(N n) {
    char digits[32];
    // to_chars ignores the locale, so no decimal comma or digit grouping can break the columns.
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
    if (ec == std::errc{}) Put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  void Fixed(double v, int decimals) {
    char digits[48];
    // A value too long for the buffer leaves its field empty while the commas around it stay.
    // Coordinates fit: the largest float takes 39 digits, a sign, a point and 4 decimals, 45
    // characters.
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, decimals);
    if (ec == std::errc{}) Put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
};

}  // namespace

// A destructor has no way to report a failure, so whoever needs the result calls Close first.
Telemetry::~Telemetry() {
  std::string ignored;
  Close(ignored);
}

bool Telemetry::Open(const std::string& path, std::string_view pattern, std::string& error) {
  patterns_.clear();
  while (!pattern.empty()) {
    const std::size_t comma = pattern.find(',');
    std::string_view piece = pattern.substr(0, comma);
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    // Empty pieces are dropped: " a, ,b " gives "a" and "b". If nothing remains, the list is empty
    // and Chosen falls back to its default choice.
    if (!piece.empty()) patterns_.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    pattern.remove_prefix(comma + 1);
  }
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    error = path + ": cannot write the telemetry file (" + std::strerror(errno) + ")";
    return false;
  }
  path_ = path;
  buffer_.resize(1 << 16);
  // Has to come before the first output. The stream uses buffer_ from here on, so the vector must
  // not be resized while the file is open.
  std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
  std::fputs("frame,time,id,name,tag,active,x,y,z,rx,ry,rz\n", file_);
  return true;
}

bool Telemetry::Matches(std::string_view pattern, std::string_view text) {
  // Greedy matching with one back-track point for the last star.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      // Lets the last star take one more character and tries again after it. With a*b against
      // axbyb the star first takes x, b matches too early, and the star grows to xby before the
      // last b fits.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool Telemetry::Chosen(const SceneObject& object) const {
  if (patterns_.empty()) {
    // The player is written even while inactive; pooled objects need to be active.
    if (!object.Parent() && object.CompareTag("player")) return true;
    const PoolId* pooled = object.GetComponent<PoolId>();
    return pooled && pooled->poolId >= 0 && object.ActiveInHierarchy();
  }
  // One fitting pattern is enough, so an object that fits several still gets a single row.
  for (const std::string& pattern : patterns_)
    if (Matches(pattern, object.Name()) || Matches(pattern, object.Tag())) return true;
  return false;
}

void Telemetry::Write(const World& world) {
  if (!file_) return;
  const long frame = world.time().frameCount;
  const double time = world.time().unscaledTime;
  for (const SceneObject* root : world.Roots())
    if (!root->IsTemplate()) Visit(*root, frame, time);
}

void Telemetry::Visit(const SceneObject& object, long frame, double time) {
  if (Chosen(object)) Row(object, frame, time);
  // Children are visited even when their parent was not chosen, and their rows follow the
  // parent's.
  for (const Transform* child : object.transform().Children()) Visit(child->sceneObject(), frame, time);
}

void Telemetry::Row(const SceneObject& object, long frame, double time) {
  Line line;
  const Vector3 p = object.transform().Position();
  const Vector3 r = object.transform().EulerAngles();
  line.Number(frame);
  line.Put(',');
  line.Fixed(time, 6);
  line.Put(',');
  line.Number(object.Id().index);
  line.Put(':');
  line.Number(object.Id().generation);
  line.Put(',');
  line.Text(object.Name());
  line.Put(',');
  line.Text(object.Tag());
  line.Put(',');
  line.Put(object.ActiveInHierarchy() ? '1' : '0');
  for (const float v : {p.x, p.y, p.z, r.x, r.y, r.z}) {
    line.Put(',');
    line.Fixed(v + 0.0f, 4);  // no "-0.0000"
  }
  // With all 1024 places taken, the last character makes room for the line break.
  if (line.size == sizeof line.text) --line.size;  // a row cut short by a huge name still ends its line
  line.Put('\n');
  std::fwrite(line.text, 1, line.size, file_);
}

bool Telemetry::Close(std::string& error) {
  if (!file_) return true;
  // Has to be read before fclose, after which the stream may not be touched.
  const bool failed = std::ferror(file_) != 0;
  const bool closed = std::fclose(file_) == 0;
  // Makes a second Close, such as the destructor's, return at once.
  file_ = nullptr;
  if (failed || !closed) {
    error = path_ + ": writing the telemetry file failed";
    return false;
  }
  return true;
}

}  // namespace peck
