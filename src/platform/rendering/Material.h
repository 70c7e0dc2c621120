#pragma once
// Materials: a shader name and the shader values set on it. Renderers share library materials or hold
// copies of their own.

#include <memory>
#include <string>
#include <string_view>

#include "platform/assets/Assets.h"
#include "platform/rendering/ShaderProperties.h"

namespace peck {

/// A material asset, written `{shader: peck/cursor, ints: {_highlight: 0}, colors: {_highlightcolor:
/// [1, 1, 0, 1]}, floats: {...}, vectors: {...}, textures: {_lightmap: level1_lightmap}}`. Library materials
/// are shared: a change shows on every renderer that uses them. `Renderer::materials()` makes copies.
class Material : public std::enable_shared_from_this<Material> {
 public:
  static constexpr std::string_view kAssetKind = "Material";
  static bool LoadAsset(Material& material, const DataNode& node, LoadContext& context);

  Material() = default;
  Material(const Material& other) : std::enable_shared_from_this<Material>(), shader(other.shader), name(other.name), properties_(other.properties_), instance_(other.instance_) {}
  Material& operator=(const Material& other) {
    shader = other.shader;
    name = other.name;
    properties_ = other.properties_;
    instance_ = other.instance_;
    return *this;
  }
  explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}

  /// A new material with this one's shader and values, owned by whoever keeps the pointer.
  static std::shared_ptr<Material> Instantiate(const Material& original);

  std::string shader;
  std::string name;  ///< for messages and tools; copies read "<name> (Instance)"

  void SetInt(std::string_view property, int value) { properties_.SetInt(property, value); }
  void SetFloat(std::string_view property, float value) { properties_.SetFloat(property, value); }
  void SetColor(std::string_view property, Color value) { properties_.SetColor(property, value); }
  void SetVector(std::string_view property, Vector4 value) { properties_.SetVector(property, value); }
  void SetTexture(std::string_view property, const Texture* texture) { properties_.SetTexture(property, texture); }
  void SetTexture(std::string_view property, std::string_view textureName) { properties_.SetTexture(property, textureName); }
  int GetInt(std::string_view property) const { return properties_.GetInt(property); }
  float GetFloat(std::string_view property) const { return properties_.GetFloat(property); }
  Color GetColor(std::string_view property) const { return properties_.GetColor(property); }
  Vector4 GetVector(std::string_view property) const { return properties_.GetVector(property); }
  std::string_view GetTexture(std::string_view property) const { return properties_.GetTexture(property); }
  /// Whether the material holds a value of this name (declared in its asset or set since).
  bool HasProperty(std::string_view property) const { return properties_.Has(property); }
  const ShaderProperties& properties() const { return properties_; }
  /// Whether this material is a copy made at run time (not a library asset).
  bool IsInstance() const { return instance_; }

 private:
  ShaderProperties properties_;
  bool instance_ = false;
};

}  // namespace peck
