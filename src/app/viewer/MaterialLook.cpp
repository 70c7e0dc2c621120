/*
 * Chooses a flat colour and draw mode for a renderer. The material's shader name picks a rule, and
 * shader values such as flash or highlight adjust the result. When there is no material, the
 * colour comes from words found in the object's tag and name, then in those of its parents. That
 * same guess is the last fallback for materials that set no colour of their own.
 */
#include "app/viewer/MaterialLook.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/SceneObject.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/ShaderProperties.h"

namespace peck::viewer {

namespace {

// Only the text is lowered before comparing, so the word must already be lower case: "BigEgg"
// contains "egg", but nothing would match "Egg".
bool Contains(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < word.size() &&
           std::tolower(static_cast<unsigned char>(text[i + k])) == static_cast<unsigned char>(word[k]))
      ++k;
    if (k == word.size()) return true;
  }
  return false;
}

struct Kind {
  std::string_view word;  // lower case
  Color color;
};

// What things are, by tag or name, first match wins (more specific words first).
constexpr Kind kKinds[] = {
    {"bomb", {0.12f, 0.12f, 0.14f, 1}},     {"egg", {0.96f, 0.94f, 0.86f, 1}},
    {"crumb", {0.85f, 0.68f, 0.4f, 1}},     {"bread", {0.86f, 0.62f, 0.3f, 1}},
    {"treat", {0.86f, 0.62f, 0.3f, 1}},     {"beak", {0.95f, 0.7f, 0.2f, 1}},
    {"eye", {0.05f, 0.05f, 0.05f, 1}},      {"dropping", {0.92f, 0.92f, 0.9f, 1}},
    {"pigeon", {0.52f, 0.56f, 0.66f, 1}},   {"grandma", {0.62f, 0.36f, 0.62f, 1}},
    {"clock", {0.3f, 0.75f, 0.95f, 1}},     {"powerup", {1.0f, 0.45f, 0.1f, 1}},
    {"pickup", {1.0f, 0.45f, 0.1f, 1}},     {"button", {0.9f, 0.2f, 0.2f, 1}},
    {"pad", {0.35f, 0.65f, 0.35f, 1}},      {"sign", {1.0f, 0.9f, 0.3f, 1}},
    {"arrow", {1.0f, 0.85f, 0.2f, 1}},      {"wall", {0.72f, 0.66f, 0.6f, 1}},
    {"ground", {0.45f, 0.55f, 0.35f, 1}},   {"floor", {0.45f, 0.55f, 0.35f, 1}},
    {"platform", {0.6f, 0.5f, 0.4f, 1}},    {"cloud", {0.95f, 0.95f, 0.97f, 1}},
    {"player", {0.5f, 0.5f, 0.55f, 1}},     {"shard", {0.96f, 0.94f, 0.86f, 1}},
};

// Table order decides, not the position in the text: "PigeonEgg" gives the egg colour because egg
// is listed before pigeon. Without a match, out keeps its value, which lets callers set a default
// first.
bool KindOf(std::string_view text, Color& out) {
  for (const Kind& k : kKinds) {
    if (Contains(text, k.word)) {
      out = k.color;
      return true;
    }
  }
  return false;
}

Color ColorProperty(const ShaderProperties& p, std::string_view name, Color fallback) {
  const ShaderProperty* v = p.Find(name);
  // A value stored as a plain vector counts as a colour too, its x, y, z, w read as r, g, b, a.
  // Other types give the fallback.
  if (!v || (v->type != ShaderPropertyType::Color && v->type != ShaderPropertyType::Vector)) return fallback;
  return {v->vector.x, v->vector.y, v->vector.z, v->vector.w};
}

}  // namespace

Color DaySky() { return {0.53f, 0.75f, 0.95f, 1}; }
Color NightSky() { return {0.04f, 0.05f, 0.14f, 1}; }

Look ObjectLook(const SceneObject& object) {
  Look look{{0.7f, 0.7f, 0.7f, 1}, DrawMode::Lit};
  // Climbs from the object to the root, trying the tag before the name at each step, so the
  // nearest match wins. A child named "Mesh" below an object named "Pigeon" takes the pigeon
  // colour; if nothing matches, the grey default stays.
  for (const SceneObject* o = &object; o; o = o->Parent()) {
    if (KindOf(o->Tag(), look.color) || KindOf(o->Name(), look.color)) return look;
  }
  return look;
}

Look LookOf(const Material* material, const SceneObject& object, const ShaderProperties& globals) {
  if (!material) return ObjectLook(object);
  const ShaderProperties& p = material->properties();
  const std::string_view shader = material->shader;
  // "_color" wins over "_Color", and the look guessed from the object serves when the material has
  // neither.
  const Color own = ColorProperty(p, "_color", ColorProperty(p, "_Color", ObjectLook(object).color));
  auto on = [&p](std::string_view name) { return p.GetInt(name) != 0; };

  if (shader == "peck/sky") return {on("_nightsky") ? NightSky() : DaySky(), DrawMode::Sky};
  if (shader == "peck/fader") return {ColorProperty(p, "_color", Color::Black()), DrawMode::Blend};
  if (shader == "peck/flash") return {ColorProperty(p, "_color", {1, 1, 1, 0.8f}), DrawMode::Blend};
  // The control value dims the flare, and the clamp holds it between off and full: 0.5 gives half
  // brightness, 2 gives full.
  if (shader == "peck/flare") return {Color(1, 0.95f, 0.7f, 1) * std::clamp(p.GetFloat("_control"), 0.0f, 1.0f), DrawMode::Additive};
  if (shader == "peck/speedlines") return {{1, 1, 1, 0.35f}, DrawMode::Blend};
  if (shader == "peck/spark") return {{1, 0.9f, 0.3f, 1}, DrawMode::Additive};
  if (shader == "peck/digits") return {own, DrawMode::Unlit};
  if (shader == "peck/line" || shader == "peck/bar") return {own, DrawMode::Unlit};
  if (shader == "peck/hint") return {on("_shake") ? Color(1, 0.3f, 0.2f, 1) : Color(1, 0.6f, 0.2f, 1), DrawMode::Unlit};
  if (shader == "peck/cursor") {
    const Color c = on("_highlight") ? ColorProperty(p, "_highlightcolor", {1, 0.85f, 0.2f, 1}) : Color::White();
    return {c, DrawMode::Unlit};
  }
  if (shader == "peck/pigeon") {
    // A flash replaces the feather shade altogether and drops the lighting, so it shows pure
    // white.
    if (on("_flash")) return {Color::White(), DrawMode::Unlit};
    // Pigeons come in a few feather shades.
    constexpr Color shades[] = {{0.52f, 0.56f, 0.66f, 1}, {0.42f, 0.44f, 0.5f, 1}, {0.62f, 0.6f, 0.58f, 1},
                                {0.5f, 0.42f, 0.38f, 1}};
    // The clamp keeps the index inside the four shades: 7 picks the last one and -1 the first.
    return {shades[std::clamp(p.GetInt("_randomcolor"), 0, 3)], DrawMode::Lit};
  }
  if (shader == "peck/bomb") {
    const Color flash = ColorProperty(p, "_flashcolor", Color::Red());
    return {Color::Lerp({0.12f, 0.12f, 0.14f, 1}, flash, p.GetFloat("_flashfactor")), DrawMode::Lit};
  }
  if (shader == "peck/bomb-flash") return {on("_flash") ? Color::Red() : Color(0.3f, 0.05f, 0.05f, 1), DrawMode::Unlit};
  if (shader == "peck/pad") {
    // Unlocked is tested before locked, so a pad with both set shows green. Highlight then mixes
    // in half of the yellow: green (0.35, 0.8, 0.35) becomes (0.675, 0.875, 0.375).
    Color c = on("_unlocked") ? Color(0.35f, 0.8f, 0.35f, 1) : on("_locked") ? Color(0.45f, 0.45f, 0.5f, 1) : Color(0.35f, 0.6f, 0.9f, 1);
    if (on("_highlight")) c = Color::Lerp(c, {1, 0.95f, 0.4f, 1}, 0.5f);
    return {c, DrawMode::Lit};
  }
  // The shared floor colour applies only when the material has no "_color"; if the globals lack it
  // as well, the level falls through to the default at the end.
  if (shader == "peck/level" && !p.Has("_color") && globals.Has("_floorcolor")) {
    const Color floor = globals.GetColor("_floorcolor");
    return {{floor.r, floor.g, floor.b, 1}, DrawMode::Lit};
  }
  if (shader == "peck/cloud") return {own, DrawMode::Lit};
  // Unknown shaders end up here too. Alpha is forced to 1 because this look is meant to be opaque,
  // whatever the material's colour says.
  return {{own.r, own.g, own.b, 1}, DrawMode::Lit};
}

}  // namespace peck::viewer
