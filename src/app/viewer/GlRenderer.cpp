/*
 * Draws the world as seen from one view with OpenGL, in two stages. Collect walks the active
 * objects, sorts meshes into item lists, builds triangles for lines, trails, particles and stars,
 * and settles the sky, light and fog colours. Draw then sends these lists in a fixed order and
 * changes the depth and blend state between them, so a pass depends on the state left by the one
 * before. Mesh buffers are filled on first use and kept by mesh address, while everything else is
 * rebuilt per frame. Construction, drawing, reading back and destruction need the same OpenGL
 * context to be current.
 */
#include "app/viewer/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/viewer/MaterialLook.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/assets/Mesh.h"
#include "platform/rendering/Camera.h"
#include "platform/rendering/LineRenderer.h"
#include "platform/rendering/MeshFilter.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/rendering/ParticleEffect.h"
#include "platform/rendering/RenderingService.h"
#include "platform/rendering/Shader.h"
#include "platform/rendering/SkinnedMeshRenderer.h"
#include "platform/rendering/TrailRenderer.h"
#include "ui/UI_PlayerFader.h"

namespace peck::viewer {

namespace {

// Normals go through the inverse transpose so that they stay upright on their surface under uneven
// scale. With x doubled, a slope along (1,-1) becomes (2,-1) and its normal (1,1) becomes (0.5,1),
// still at a right angle. The fragment stage brings them back to length one.
constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = transpose(inverse(mat3(uModel))) * aNormal;
  gl_Position = uViewProjection * world;
}
)";

// Ambient light runs from the floor colour for normals pointing down to the sky colour for those
// pointing up, and direct light is added on top. Fog starts 15 units from the camera and is full
// at 150, where it covers 75 percent; at 82.5 units it covers 37.5 percent. Unlit shapes skip both
// light and fog.
constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
uniform vec4 uColor;
uniform int uLit;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uSkyColor;
uniform vec3 uFloorColor;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec3 uCamera;
out vec4 fragment;
void main() {
  vec3 c = uColor.rgb;
  if (uLit == 1) {
    vec3 n = length(vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0, 1.0, 0.0);
    if (dot(n, uCamera - vWorld) < 0.0) n = -n;  // both sides of thin shapes are lit alike
    float diffuse = max(dot(n, -normalize(uLightDirection)), 0.0);
    vec3 ambient = mix(uFloorColor, uSkyColor, n.y * 0.5 + 0.5) * 0.45 + vec3(0.2);
    c = c * (ambient + uLightColor * diffuse * 0.6);
    if (uFog == 1) {
      float f = clamp((distance(vWorld, uCamera) - 15.0) / 135.0, 0.0, 1.0) * 0.75;
      c = mix(c, uFogColor, f);
    }
  }
  fragment = vec4(c, uColor.a);
}
)";

// Positions come in as world coordinates, so there is no model matrix. The two inputs match the
// seven floats per vertex set up in the constructor.
constexpr const char* kFlatVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* kFlatFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragment;
void main() { fragment = vColor; }
)";

unsigned Compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  // A failed compile is printed and the shader is returned all the same; the caller gets no other
  // sign of it.
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "peck-view: shader: %s\n", log);
  }
  return shader;
}

unsigned Program(const char* vertex, const char* fragment) {
  const GLuint program = glCreateProgram();
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertex), fs = Compile(GL_FRAGMENT_SHADER, fragment);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // An attached shader is only marked by this call and goes away together with its program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  return program;
}

// OpenGL gives -1 for a name that is not an active uniform, and setting a uniform at -1 is
// silently ignored.
GLint U(unsigned program, const char* name) { return glGetUniformLocation(program, name); }

// How far the fader's cover is closed (0 open, 1 black): its fade clips run it from one to the other.
float CoverAmount(const SceneObject& object) {
  const UI_PlayerFader* fader = object.GetComponent<UI_PlayerFader>();
  const ClipPlayer* player = fader ? fader->anim.Get() : nullptr;
  // Without a fader, a player or a clip the cover counts as closed, which leaves the material's
  // own alpha as it is.
  if (!player || !player->CurrentClip()) return 1;
  const AnimationClip* clip = player->CurrentClip();
  // The played share of the clip. The in clip closes the cover and the out clip opens it: 0.5
  // seconds into an out clip of 2 seconds, t is 0.25 and the cover is 0.75 closed. A clip that has
  // stopped counts as finished.
  const float t = clip->length > 0 ? std::clamp(player->time() / clip->length, 0.0f, 1.0f) : 1.0f;
  if (clip == fader->inClip) return player->IsPlaying() ? t : 1.0f;
  if (clip == fader->outClip) return player->IsPlaying() ? 1.0f - t : 0.0f;
  return 1;
}

// Takes an int because Item stores the mode as one.
bool Translucent(int mode) {
  return mode == static_cast<int>(DrawMode::Blend) || mode == static_cast<int>(DrawMode::Additive);
}

}  // namespace

GlRenderer::GlRenderer() {
  meshProgram_ = Program(kMeshVertex, kMeshFragment);
  flatProgram_ = Program(kFlatVertex, kFlatFragment);
  glGenVertexArrays(1, &stripVao_);
  glGenBuffers(1, &stripVbo_);
  // The vertex array remembers this layout along with the buffer bound at the time, so DrawStrip
  // just refills the buffer. A vertex is 28 bytes, three floats of position and then four of
  // colour from byte 12.
  glBindVertexArray(stripVao_);
  glBindBuffer(GL_ARRAY_BUFFER, stripVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  glBindVertexArray(0);
}

GlRenderer::~GlRenderer() {
  for (auto& [mesh, gpu] : meshes_) {
    glDeleteVertexArrays(1, &gpu.vao);
    glDeleteBuffers(1, &gpu.vbo);
  }
  glDeleteVertexArrays(1, &stripVao_);
  glDeleteBuffers(1, &stripVbo_);
  glDeleteProgram(meshProgram_);
  glDeleteProgram(flatProgram_);
}

// Picks the camera to draw from. One tagged MainCamera wins, the last in the list if there are
// several; otherwise the greatest depth decides, and the first one wins a tie.
View GlRenderer::ViewOf(World& world, float aspect, Vector3 fallbackPosition, Quaternion fallbackRotation) {
  View v;
  const RenderingService* service = world.FindService<RenderingService>();
  const Camera* camera = nullptr;
  if (service) {
    for (const Camera* c : service->cameras.Items())
      if (c && c->sceneObject().CompareTag("MainCamera")) camera = c;
    if (!camera)
      for (const Camera* c : service->cameras.Items())
        if (c && (!camera || c->depth > camera->depth)) camera = c;
  }
  if (camera) {
    v.view = camera->WorldToCameraMatrix();
    v.projection = camera->ProjectionMatrix(aspect);
    v.position = camera->transform().Position();
    v.rotation = camera->transform().Rotation();
    // Collect compares objects with this one to find what hangs on the head.
    v.head = &camera->sceneObject();
    v.background = camera->backgroundColor;
    return v;
  }
  // No camera in the scene: look from the desktop head, as a default camera would.
  static const Camera defaults;
  v.position = fallbackPosition;
  v.rotation = fallbackRotation;
  // A view matrix undoes the head's placement: for an unturned head at x = 2, a point at x = 5
  // ends up at x = 3.
  v.view = Matrix4x4::TRS(fallbackPosition, fallbackRotation, Vector3::One()).Inverse();
  v.projection = defaults.ProjectionMatrix(aspect);
  return v;
}

const GlRenderer::GpuMesh* GlRenderer::Upload(const Mesh& mesh) {
  GpuMesh& gpu = meshes_[&mesh];
  // The number of vertices is the one sign of change looked at. A mesh edited without changing
  // that number keeps the data already sent.
  if (gpu.vao && gpu.vertices == mesh.vertices.size()) return &gpu;
  if (!gpu.vao) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
  }
  // Unindexed triangles: meshes are small and this keeps one buffer per mesh.
  std::vector<float> data;
  // Six floats per index: a square of two triangles has 6 indices and takes 36 floats.
  data.reserve(mesh.triangles.size() * 6);
  for (int index : mesh.triangles) {
    // Tested before the lookup, so an index outside the array is left out instead of read.
    if (index < 0 || static_cast<std::size_t>(index) >= mesh.vertices.size()) continue;
    const Vector3 p = mesh.vertices[static_cast<std::size_t>(index)];
    const Vector3 n = static_cast<std::size_t>(index) < mesh.normals.size() ? mesh.normals[static_cast<std::size_t>(index)]
                                                                             : Vector3{0, 1, 0};
    data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
  }
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  glBindVertexArray(0);
  // Counted from the data actually sent, not from the mesh's index list, so DrawItems stays inside
  // the buffer.
  gpu.count = static_cast<int>(data.size() / 6);
  gpu.vertices = mesh.vertices.size();
  return &gpu;
}

void GlRenderer::Collect(World& world, const View& view) {
  // The lists are members and are cleared, not rebuilt, so their memory serves again in the next
  // frame.
  world_.clear();
  headLocked_.clear();
  overlay_.clear();
  cover_.clear();
  worldStrip_.clear();
  hudStrip_.clear();
  skyStrip_.clear();
  night_ = false;
  sawSky_ = false;
  stats_ = {};
  // A root that is itself the head starts out head-locked, and its children inherit that.
  for (const SceneObject* root : world.Roots())
    if (root && !root->IsTemplate() && root->ActiveInHierarchy()) CollectObject(*root, view, root == view.head);

  if (const RenderingService* service = world.FindService<RenderingService>()) {
    // Particles: a puff of points around the effect that spreads over the particles' lifetime.
    for (const ParticleEffect* effect : service->particleEffects.Items()) {
      if (!effect || !effect->IsAlive() || !effect->IsActiveAndEnabled()) continue;
      const SceneObject& object = effect->sceneObject();
      // Coloured by the effect's renderer when it has one, else in a few bright colours of their own.
      const Renderer* r = object.GetComponent<Renderer>();
      const Look look = r ? LookOf(r->sharedMaterial(), object, Shader::Globals()) : Look{};
      constexpr Color bright[] = {{1, 0.85f, 0.2f, 1}, {1, 0.35f, 0.35f, 1}, {0.35f, 0.8f, 1, 1}, {0.5f, 1, 0.4f, 1}};
      const Vector3 center = object.transform().Position();
      const float life = std::max(effect->startLifetime, 0.05f);
      // The puff grows from 0.15 towards 0.75 units and starts over with each lifetime. At time 3
      // with a lifetime of 2, fmod gives 1 and the spread is 0.45. The lower bound on life keeps
      // the division away from zero.
      const float spread = 0.15f + 0.6f * std::fmod(effect->time(), life) / life;
      // Seeded by the object and not by the time, so the points keep their directions from frame
      // to frame and move outward instead of flickering.
      std::uint32_t seed = object.Id().index * 2654435761u;
      for (int i = 0; i < 16; ++i) {
        auto next = [&seed] {
          seed = seed * 1664525u + 1013904223u;
          // The upper 24 bits fit a float exactly and are mapped to the range from -1 up to, but
          // not including, 1.
          return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2 - 1;
        };
        // Braces fix the order of the three calls from left to right; as arguments in parentheses
        // their order would be left to the compiler.
        const Vector3 d{next(), next(), next()};
        AddBillboard(worldStrip_, center + d * spread, 0.06f, r ? look.color : bright[i % 4], view);
      }
      ++stats_.particles;
    }
  }

  // The sky: the day or night colour of a shown sky piece, else the camera's background colour.
  sky_ = sawSky_ ? (night_ ? NightSky() : DaySky()) : view.background;
  if (night_) {
    // Stars: fixed directions far around the head.
    std::uint32_t seed = 7;
    for (int i = 0; i < 600; ++i) {
      auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2 - 1;
      };
      // The absolute value keeps the stars in the upper half. With a constant seed the same
      // directions come up in each frame, so the stars stand still when the head turns.
      Vector3 d{next(), std::abs(next()), next()};
      // Very short vectors give no dependable direction, so somewhat fewer than 600 stars may be
      // drawn.
      if (d.Magnitude() < 0.1f) continue;
      d = d.Normalized();
      AddBillboard(skyStrip_, view.position + d * 100.0f, 0.4f, {1, 1, 0.9f, 1}, view);
    }
  }

  const ShaderProperties& g = Shader::Globals();
  if (g.Has("_mainlightdirection")) {
    const Vector4 d = g.GetVector("_mainlightdirection");
    lightDirection_ = {d.x, d.y, d.z};
    // The shader normalizes this vector, which does not work for a length of zero. It points the
    // way the light travels, so the stand-by direction shines from above.
    if (lightDirection_.Magnitude() < 1e-4f) lightDirection_ = {0.3f, -1, 0.4f};
  } else {
    lightDirection_ = {0.3f, -1, 0.4f};
  }
  lightColor_ = g.Has("_mainlightcolor") ? g.GetColor("_mainlightcolor") : Color::White();
  // The presence of the colour is the switch: without _fogcolor among the globals no fog is drawn.
  fog_ = g.Has("_fogcolor");
  fogColor_ = fog_ ? g.GetColor("_fogcolor") : Color::White();
  floorColor_ = g.Has("_floorcolor") ? g.GetColor("_floorcolor") : Color(0.45f, 0.5f, 0.4f, 1);
}

// Sorts the renderers of one object, then goes on to its active children. The caller has already
// checked that this object is active. Once headLocked is true it holds for the whole branch below.
void GlRenderer::CollectObject(const SceneObject& object, const View& view, bool headLocked) {
  for (const auto& owned : object.Components()) {
    const Component* c = owned.get();
    const auto* r = dynamic_cast<const Renderer*>(c);
    if (!r || !r->IsShown()) continue;
    const Material* material = r->sharedMaterial();
    Look look = LookOf(material, object, Shader::Globals());
    if (look.mode == DrawMode::Hidden) continue;
    // Sky pieces are noted but not drawn; they decide the clear colour and the stars. A single
    // night piece makes it night, whatever others are shown.
    if (look.mode == DrawMode::Sky) {
      sawSky_ = true;
      night_ = night_ || (material && material->GetInt("_nightsky") != 0);
      continue;
    }
    if (material && material->shader == "peck/fader") look.color.a *= CoverAmount(object);

    if (const auto* line = dynamic_cast<const LineRenderer*>(c)) {
      const int n = line->positionCount();
      // A ribbon needs two points, and AddRibbon divides by the number of points less one.
      if (n < 2) continue;
      points_.clear();
      for (int i = 0; i < n; ++i)
        points_.push_back(line->useWorldSpace ? line->GetPosition(i) : object.transform().TransformPoint(line->GetPosition(i)));
      // Repeating the first point adds the closing segment: 4 points become 5 entries and 4
      // segments.
      if (line->loop) points_.push_back(points_.front());
      // Just the two ends of the gradient and of the width are read; AddRibbon blends between
      // them, so stops in the middle do not show.
      const Color a = line->colorGradient.Evaluate(0) * look.color, b = line->colorGradient.Evaluate(1) * look.color;
      AddRibbon(headLocked ? hudStrip_ : worldStrip_, points_, line->WidthAt(0), line->WidthAt(1), a, b, view);
      ++stats_.lines;
      continue;
    }
    if (const auto* trail = dynamic_cast<const TrailRenderer*>(c)) {
      const int n = trail->positionCount();
      if (n < 2) continue;
      points_.clear();
      for (int i = 0; i < n; ++i) points_.push_back(trail->GetPosition(i));
      Color faded = look.color;
      faded.a = 0;
      // The first point gets the end width and no opacity, the last the start width and full
      // colour, so the trail fades away from its newest end. It goes to the world strip even under
      // the head.
      AddRibbon(worldStrip_, points_, trail->endWidth * trail->widthMultiplier,
                trail->startWidth * trail->widthMultiplier, faded, look.color, view);
      ++stats_.lines;
      continue;
    }
    const Mesh* mesh = nullptr;
    if (const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(c)) {
      // A skinned mesh is drawn in its stored shape at the object's transform, with no bone pose
      // applied.
      mesh = skinned->sharedMesh;
    } else if (dynamic_cast<const MeshRenderer*>(c)) {
      const MeshFilter* filter = object.GetComponent<MeshFilter>();
      mesh = filter ? filter->mesh : nullptr;
    }
    if (!mesh || mesh->triangles.empty()) continue;
    // Holds plain pointers to the renderer and the mesh, which must stay alive until Draw is done
    // with the lists.
    const Item item{r, mesh, object.transform().LocalToWorld(), look.color, static_cast<int>(look.mode)};
    if (headLocked) {
      // The fader's cover goes last, over everything else on the display.
      if (material && material->shader == "peck/fader")
        cover_.push_back(item);
      else
        (Translucent(item.mode) ? overlay_ : headLocked_).push_back(item);
      ++stats_.headLocked;
    } else {
      // World items share one list because Draw goes through it twice, once for solid and once for
      // see-through shapes.
      world_.push_back(item);
      ++stats_.meshes;
    }
  }
  for (const Transform* child : object.transform().Children()) {
    const SceneObject& o = child->sceneObject();
    if (o.ActiveInHierarchy()) CollectObject(o, view, headLocked || &o == view.head);
  }
}

void GlRenderer::AddRibbon(std::vector<float>& out, const std::vector<Vector3>& points, float startWidth,
                           float endWidth, Color startColor, Color endColor, const View& view) {
  const std::size_t n = points.size();
  auto side = [&](std::size_t i) {
    // The direction at a point runs from its neighbour before to its neighbour after, cut off at
    // the ends: of three points the middle one uses 0 and 2. Two segments that meet share this
    // side vector, so their edges join without a gap.
    const Vector3 a = points[i == 0 ? 0 : i - 1], b = points[i + 1 < n ? i + 1 : n - 1];
    // At right angles to both the line and the line of sight, so the ribbon turns its width to the
    // viewer. Looking straight along the line, or with points that coincide, the product vanishes
    // and the up axis is used.
    Vector3 s = Vector3::Cross(b - a, points[i] - view.position);
    const float m = s.Magnitude();
    return m > 1e-6f ? s / m : Vector3{0, 1, 0};
  };
  auto vertex = [&out](Vector3 p, Color c) { out.insert(out.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a}); };
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const float t0 = static_cast<float>(i) / static_cast<float>(n - 1), t1 = static_cast<float>(i + 1) / static_cast<float>(n - 1);
    // Half of the blended width, as it is laid off to both sides. From 0.2 to 0.4 the middle is
    // 0.3 wide, 0.15 on each side.
    const float w0 = (startWidth + (endWidth - startWidth) * t0) * 0.5f, w1 = (startWidth + (endWidth - startWidth) * t1) * 0.5f;
    const Color c0 = Color::Lerp(startColor, endColor, t0), c1 = Color::Lerp(startColor, endColor, t1);
    const Vector3 s0 = side(i) * w0, s1 = side(i + 1) * w1;
    const Vector3 p0 = points[i], p1 = points[i + 1];
    vertex(p0 - s0, c0), vertex(p0 + s0, c0), vertex(p1 + s1, c1);
    vertex(p0 - s0, c0), vertex(p1 + s1, c1), vertex(p1 - s1, c1);
  }
}

void GlRenderer::AddBillboard(std::vector<float>& out, Vector3 center, float size, Color color, const View& view) {
  // Built from the view's own axes, so the square lies parallel to the screen. The size is the
  // full edge length, hence the half.
  const Vector3 right = view.rotation * Vector3::Right() * (size * 0.5f), up = view.rotation * Vector3::Up() * (size * 0.5f);
  auto vertex = [&](Vector3 p) { out.insert(out.end(), {p.x, p.y, p.z, color.r, color.g, color.b, color.a}); };
  vertex(center - right - up), vertex(center + right - up), vertex(center + right + up);
  vertex(center - right - up), vertex(center + right + up), vertex(center - right + up);
}

void GlRenderer::DrawItems(const std::vector<Item>& items, const View& view, bool translucentPass) {
  if (items.empty()) return;
  glUseProgram(meshProgram_);
  // Applied from right to left: world to view, then view to screen.
  const Matrix4x4 vp = view.projection * view.view;
  glUniformMatrix4fv(U(meshProgram_, "uViewProjection"), 1, GL_FALSE, vp.m);
  glUniform3f(U(meshProgram_, "uLightDirection"), lightDirection_.x, lightDirection_.y, lightDirection_.z);
  glUniform3f(U(meshProgram_, "uLightColor"), lightColor_.r, lightColor_.g, lightColor_.b);
  glUniform3f(U(meshProgram_, "uSkyColor"), sky_.r, sky_.g, sky_.b);
  glUniform3f(U(meshProgram_, "uFloorColor"), floorColor_.r, floorColor_.g, floorColor_.b);
  glUniform1i(U(meshProgram_, "uFog"), fog_ ? 1 : 0);
  glUniform3f(U(meshProgram_, "uFogColor"), fogColor_.r, fogColor_.g, fogColor_.b);
  glUniform3f(U(meshProgram_, "uCamera"), view.position.x, view.position.y, view.position.z);
  const GLint model = U(meshProgram_, "uModel"), color = U(meshProgram_, "uColor"), lit = U(meshProgram_, "uLit");
  for (const Item& item : items) {
    if (Translucent(item.mode) != translucentPass) continue;
    // Upload may bind another vertex array, so the array to draw is bound after it.
    const GpuMesh* gpu = Upload(*item.mesh);
    if (!gpu->count) continue;
    // Additive items brighten what lies behind them without dimming it; the others cover it by
    // their alpha.
    if (item.mode == static_cast<int>(DrawMode::Additive))
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUniformMatrix4fv(model, 1, GL_FALSE, item.model.m);
    // Blending is on during the solid pass too, so alpha is forced to 1 there; a material colour
    // with alpha 0.3 would otherwise let the background through.
    glUniform4f(color, item.color.r, item.color.g, item.color.b, translucentPass ? item.color.a : 1.0f);
    glUniform1i(lit, item.mode == static_cast<int>(DrawMode::Lit) ? 1 : 0);
    glBindVertexArray(gpu->vao);
    glDrawArrays(GL_TRIANGLES, 0, gpu->count);
  }
  // Puts the usual blending back, since DrawStrip relies on it and does not set it.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void GlRenderer::DrawStrip(const std::vector<float>& strip, const View& view) {
  if (strip.empty()) return;
  glUseProgram(flatProgram_);
  const Matrix4x4 vp = view.projection * view.view;
  glUniformMatrix4fv(U(flatProgram_, "uViewProjection"), 1, GL_FALSE, vp.m);
  glBindVertexArray(stripVao_);
  glBindBuffer(GL_ARRAY_BUFFER, stripVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(strip.size() * sizeof(float)), strip.data(), GL_STREAM_DRAW);
  // Despite the name these are separate triangles, seven floats to a vertex, so unconnected
  // ribbons and squares can share one call.
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(strip.size() / 7));
}

void GlRenderer::Draw(World& world, const View& view, int width, int height) {
  // Comes first because the clear colour below is the sky colour it works out.
  Collect(world, view);
  glViewport(0, 0, width, height);
  // Ribbons and squares are built without regard to winding, so back faces have to be drawn.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glClearColor(sky_.r, sky_.g, sky_.b, 1);
  // Clearing depth obeys the depth mask, so writing has to be on before the clear.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // With the depth test off nothing is written to the depth buffer either, so the world covers the
  // stars at any distance.
  glDisable(GL_DEPTH_TEST);
  DrawStrip(skyStrip_, view);

  // The world: opaque shapes, then lines, trails and particles, then see-through shapes.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  DrawItems(world_, view, false);
  DrawStrip(worldStrip_, view);
  // See-through shapes are still hidden by solid ones but leave no depth of their own, so one does
  // not cut out another behind it. They are drawn in the order collected, not by distance.
  glDepthMask(GL_FALSE);
  DrawItems(world_, view, true);
  // Has to be back on before the next clear, which would otherwise leave the world's depth in
  // place.
  glDepthMask(GL_TRUE);

  // The head-locked display in front of the world, whatever stands close to the head.
  glClear(GL_DEPTH_BUFFER_BIT);
  DrawItems(headLocked_, view, false);
  DrawStrip(hudStrip_, view);
  // The see-through parts of the display are layered purely by drawing order, with the cover on
  // top.
  glDisable(GL_DEPTH_TEST);
  DrawItems(overlay_, view, true);
  DrawItems(cover_, view, true);
  glEnable(GL_DEPTH_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
}

void GlRenderer::ReadPixels(int width, int height, std::vector<std::uint8_t>& rgba) {
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  rgba.resize(row * static_cast<std::size_t>(height));
  std::vector<std::uint8_t> flipped(rgba.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  // OpenGL delivers the bottom row first, while the result starts at the top. With a height of 3,
  // output row 0 comes from row 2 of the data read.
  for (int y = 0; y < height; ++y)
    std::copy_n(flipped.data() + static_cast<std::size_t>(height - 1 - y) * row, row,
                rgba.data() + static_cast<std::size_t>(y) * row);
}

}  // namespace peck::viewer
