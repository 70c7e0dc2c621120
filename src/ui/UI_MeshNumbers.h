#pragma once
// A number shown with one mesh per digit, coloured by thresholds and bumped on change.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/assets/Mesh.h"
#include "platform/assets/ValueCurve.h"

namespace peck {

class Material;
class MeshFilter;
class MeshRenderer;

/// Shows a value digit by digit: each position is a mesh holder, units first, with an optional tenths
/// digit in position 0 and a comma. Leading zeros stay blank; a negative value shows the minus sign in
/// every position above its digits. The timer and the points counter of the display are two of these.
class UI_MeshNumbers : public Component {
 public:
  /// One colour step: the colour applies while the value is at or past `tresh`.
  struct Tresholds {
    float tresh = 0;
    Color col = Color::White();
    static void Describe(RecordBuilder<Tresholds>& b);
  };

  Mesh swap;                    ///< run time: the empty mesh shown in positions without a digit
  bool centered = false;        ///< re-centre the digit row after each value
  float centerConstant = 0;     ///< spacing factor of the centring
  Ref<SceneObject> offset;      ///< the digit row, moved for centring
  bool colorize = false;        ///< colour by thresholds
  bool moreThan = true;         ///< true: a threshold applies at or above it; false: at or below
  bool bumpTen = false;         ///< bump and tick on whole values below 11
  bool bumpAlways = false;      ///< bump on every value
  std::vector<Tresholds> tresholds;  ///< colour steps, applied in order (the last match wins)
  float displayValue = 0;       ///< the last value shown
  bool hasDecimal = false;      ///< show tenths in position 0 and the comma
  ValueCurve bumpCurve;         ///< scale curve of a bump
  Material* mat = nullptr;      ///< the digits' material; its "_color" follows the thresholds
  std::vector<Ref<MeshFilter>> positions;  ///< digit positions, units first
  Ref<MeshRenderer> commaMesh;  ///< the decimal comma
  std::vector<const Mesh*> numbers;  ///< meshes of the digits 0-9, then the minus sign at 10
  std::int32_t val = 0;         ///< run time: the digits still to place

  /// Shows `value`; `nobump` suppresses the bump and the tick.
  void SetValue(float value, bool nobump);
  /// Sets "_color" of the digits' material.
  void SetColor(Color col);
  /// Gives every digit position's renderer the material `mat`.
  void SetMaterial(Material* material);
  /// One pop of the counter along `bumpCurve`, ending at scale 1.
  void Bump();

  void OnCreate() override;

 private:
  void Show(std::size_t position, const Mesh* mesh);
  Material* OwnMaterial();
  // The digits' own copy of `mat`, so that two counters made from one material colour independently.
  std::shared_ptr<Material> ownMat_;
};

}  // namespace peck
