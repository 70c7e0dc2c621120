#pragma once
// Global shader values: read by every material's shader, set by the game (the scene's light, fog, ...).

#include <string_view>

#include "platform/Math.h"

namespace peck {

class Texture;
class ShaderProperties;

/// The current world's global shader values. They stay until overwritten, across scene loads.
class Shader {
 public:
  static void SetGlobalInt(std::string_view name, int value);
  static void SetGlobalFloat(std::string_view name, float value);
  static void SetGlobalColor(std::string_view name, Color value);
  static void SetGlobalVector(std::string_view name, Vector4 value);
  static void SetGlobalTexture(std::string_view name, const Texture* texture);
  static int GetGlobalInt(std::string_view name);
  static float GetGlobalFloat(std::string_view name);
  static Color GetGlobalColor(std::string_view name);
  static Vector4 GetGlobalVector(std::string_view name);
  /// Name of the global texture ("" for none).
  static std::string_view GetGlobalTexture(std::string_view name);
  /// Every global value, for a viewer.
  static const ShaderProperties& Globals();
};

}  // namespace peck
