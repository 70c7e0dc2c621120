#pragma once
// Named shader values (ints, floats, colours, vectors, texture names), as materials and the global shader
// state hold them. Looking a value up or changing an existing one allocates nothing.

#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace peck {

struct DataNode;
class LoadContext;
class Texture;

/// The kind a property was last written as. Ints and floats share one number, colours and vectors one
/// four-component value, so reading a float property as an int (or a colour as a vector) works.
enum class ShaderPropertyType { Int, Float, Color, Vector, Texture };

/// One named value.
struct ShaderProperty {
  std::string name;
  ShaderPropertyType type = ShaderPropertyType::Float;
  float number = 0;       ///< ints and floats
  Vector4 vector;         ///< colours (r, g, b, a) and vectors
  std::string texture;    ///< texture name ("" for none)
};

/// A set of named shader values.
class ShaderProperties {
 public:
  void SetInt(std::string_view name, int value);
  void SetFloat(std::string_view name, float value);
  void SetColor(std::string_view name, Color value);
  void SetVector(std::string_view name, Vector4 value);
  /// Sets a texture by name ("" clears it).
  void SetTexture(std::string_view name, std::string_view textureName);
  void SetTexture(std::string_view name, const Texture* texture);

  /// Reads a value; a missing property reads as 0, black-transparent, the zero vector or "".
  int GetInt(std::string_view name) const;
  float GetFloat(std::string_view name) const;
  Color GetColor(std::string_view name) const;
  Vector4 GetVector(std::string_view name) const;
  std::string_view GetTexture(std::string_view name) const;

  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  const ShaderProperty* Find(std::string_view name) const;
  const std::vector<ShaderProperty>& All() const { return properties_; }
  void Clear() { properties_.clear(); }

  /// Reads `{ints: {name: 1}, floats: {...}, colors: {name: [r, g, b, a]}, vectors: {...}, textures: {...}}`
  /// entries of `node` (other keys are left to the caller).
  bool Load(const DataNode& node, LoadContext& context);

 private:
  ShaderProperty& Slot(std::string_view name, ShaderPropertyType type);
  std::vector<ShaderProperty> properties_;
};

}  // namespace peck
