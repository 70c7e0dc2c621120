#pragma once
// The scene's light, published as global shader values, and the day or night sky.

#include "platform/Component.h"
#include "platform/Math.h"

namespace peck {

class Texture;

/// One per scene. On creation (and on Set()) writes the global shader values the level shaders read
/// instead of engine lights: "_lightmap", "_mainlightdirection" (this object's forward axis),
/// "_mainlightcolor", "_fogcolor" and "_floorcolor"; and, once the player's display exists, shows the
/// stars at night and the lens flare by day and tells the sky material which one it is ("_nightsky").
/// The values stay until another scene's light overwrites them.
class SetLight : public Component {
 public:
  Color col = Color::White();  ///< main light colour
  const Texture* tex = nullptr;  ///< the scene's lightmap
  Color fog = Color::White();  ///< fog colour
  bool night = false;          ///< night sky
  Color floor = Color::White();  ///< floor colour

  /// Publishes the values now.
  void Set();

  void OnCreate() override;
};

}  // namespace peck
