#pragma once
// How the viewer shows a renderer: a flat colour and a way of drawing it, read from the renderer's
// material (its shader name and shader values) and, for renderers without a material, from what the
// object is (its tag and names), so that bread, pigeons, the grandma and buttons differ at a glance.

#include "platform/Math.h"

namespace peck {
class Material;
class Renderer;
class SceneObject;
class ShaderProperties;
}  // namespace peck

namespace peck::viewer {

/// The ways of drawing a renderer.
enum class DrawMode {
  Lit,       ///< opaque, lit by the scene's main light, fogged
  Unlit,     ///< opaque at its own colour (display digits, signs, cursor)
  Blend,     ///< see-through at the colour's alpha, on top of what is behind it
  Additive,  ///< added light (the lens flare, sparks)
  Sky,       ///< not drawn as a mesh: its colour fills the background
  Hidden,    ///< not drawn
};

struct Look {
  Color color = Color::White();
  DrawMode mode = DrawMode::Lit;
};

/// Colours of the day and night sky.
Color DaySky();
Color NightSky();

/// The look of a material (nullptr: the object's own look), with the global values (floor colour) for
/// level materials that carry no colour of their own.
Look LookOf(const Material* material, const SceneObject& object, const ShaderProperties& globals);
/// The look of an object without a material, from its tag and the names on its way to the root.
Look ObjectLook(const SceneObject& object);

}  // namespace peck::viewer
