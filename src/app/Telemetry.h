#pragma once
// `peck --telemetry FILE`: the positions and rotations of chosen objects, one CSV row per frame and object.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace peck {

class SceneObject;
class World;

/// Writes, after each frame, one row per chosen object: frame, unscaled time, object id ("slot:generation"),
/// name, tag, active flag (in the hierarchy), world position and Euler rotation (degrees). Objects are
/// chosen by a pattern, a comma-separated list of names or tags with the wildcards * and ?, matched against
/// every object of the world at any depth; without a pattern, the player (the root tagged "player") and every
/// pooled object in use (carrying a pool id, active). Per frame nothing is allocated: rows are formatted in a
/// fixed buffer and go out through the file's own buffered writes.
class Telemetry {
 public:
  Telemetry() = default;
  ~Telemetry();
  Telemetry(const Telemetry&) = delete;
  Telemetry& operator=(const Telemetry&) = delete;

  /// Opens (truncates) the file and writes the header; false with a one-line reason when it cannot.
  bool Open(const std::string& path, std::string_view pattern, std::string& error);
  bool IsOpen() const { return file_ != nullptr; }
  /// Appends the rows of the world's current frame.
  void Write(const World& world);
  /// Flushes and closes; false with a reason when the writes failed (a full disk).
  bool Close(std::string& error);

  /// Whether `text` matches the glob `pattern` (* any run, ? any one character).
  static bool Matches(std::string_view pattern, std::string_view text);

 private:
  bool Chosen(const SceneObject& object) const;
  void Visit(const SceneObject& object, long frame, double time);
  void Row(const SceneObject& object, long frame, double time);

  std::FILE* file_ = nullptr;
  std::string path_;
  std::vector<std::string> patterns_;
  std::vector<char> buffer_;  // the file's write buffer
};

}  // namespace peck
