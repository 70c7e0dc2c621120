#pragma once
// Draws a world's rendering state with OpenGL 3.3 core: mesh renderers in their materials' colours, lit by
// the scene's light and fogged, lines, trails and particles, the sky, and the head-locked display on top.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"

namespace peck {
class World;
class Camera;
class SceneObject;
class Renderer;
struct Mesh;
}  // namespace peck

namespace peck::viewer {

struct Look;

/// The view a frame is drawn from.
struct View {
  Matrix4x4 view;        ///< world to camera (left-handed, looking along +z)
  Matrix4x4 projection;
  Vector3 position;
  Quaternion rotation = Quaternion::Identity();
  const SceneObject* head = nullptr;  ///< the camera's object: what hangs below it is head-locked
  Color background{0.19f, 0.3f, 0.47f, 1};  ///< the camera's background, where no sky is shown
};

/// Counts of the last frame, for the stats overlay.
struct DrawStats {
  int meshes = 0;
  int lines = 0;
  int particles = 0;
  int headLocked = 0;
};

/// Needs a current OpenGL 3.3 core context for its whole life.
class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// The view of the world's main camera at this aspect, or, without one, from the fallback pose (the desktop head).
  static View ViewOf(World& world, float aspect, Vector3 fallbackPosition, Quaternion fallbackRotation);

  /// Draws the world into the bound framebuffer of `width` × `height` pixels.
  void Draw(World& world, const View& view, int width, int height);
  /// The colour the background was cleared to in the last frame.
  Color SkyColor() const { return sky_; }
  const DrawStats& Stats() const { return stats_; }

  /// Reads the bound framebuffer as RGBA rows, top row first.
  static void ReadPixels(int width, int height, std::vector<std::uint8_t>& rgba);

 private:
  struct GpuMesh {
    unsigned vao = 0, vbo = 0;
    int count = 0;
    std::size_t vertices = 0;  // the mesh's vertex count when uploaded, to notice a changed mesh
  };
  struct Item {
    const Renderer* renderer;
    const Mesh* mesh;
    Matrix4x4 model;
    Color color;
    int mode;
  };
  const GpuMesh* Upload(const Mesh& mesh);
  void Collect(World& world, const View& view);
  void CollectObject(const SceneObject& object, const View& view, bool headLocked);
  void DrawItems(const std::vector<Item>& items, const View& view, bool translucentPass);
  void DrawStrip(const std::vector<float>& strip, const View& view);
  static void AddRibbon(std::vector<float>& out, const std::vector<Vector3>& points, float startWidth,
                        float endWidth, Color startColor, Color endColor, const View& view);
  static void AddBillboard(std::vector<float>& out, Vector3 center, float size, Color color, const View& view);

  unsigned meshProgram_ = 0, flatProgram_ = 0;
  unsigned stripVao_ = 0, stripVbo_ = 0;
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::vector<Item> world_, headLocked_, overlay_, cover_;
  // Camera-facing triangles (x, y, z, r, g, b, a per vertex): stars, world lines and particles, display lines.
  std::vector<float> skyStrip_, worldStrip_, hudStrip_;
  std::vector<Vector3> points_;       // scratch for lines and trails
  Color sky_ = Color::Black();
  bool night_ = false, sawSky_ = false;
  DrawStats stats_;
  // The scene light and fog as the frame found them.
  Vector3 lightDirection_{0.3f, -1, 0.4f};
  Color lightColor_ = Color::White(), fogColor_ = Color::White(), floorColor_{0.45f, 0.5f, 0.4f, 1};
  bool fog_ = false;
};

}  // namespace peck::viewer
