/*
 * Turns a float into a row of digit meshes by peeling decimal digits off an integer, lowest first.
 * SetValue drives the work: threshold colour, bump and tick, digits placed through Show, then the
 * centring of the row. SetColor goes through OwnMaterial, which swaps mat for a private copy on
 * first need, whereas SetMaterial puts a given material straight on the renderers and leaves mat
 * alone. The field val is working storage that the digit loop divides down; displayValue keeps the
 * number.
 */
#include "ui/UI_MeshNumbers.h"

#include <cmath>
#include <limits>

#include "audio/SoundManager.h"
#include "common/GenericScripts.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshFilter.h"
#include "platform/rendering/MeshRenderer.h"
#include "player/PlayerManager.h"

namespace peck {

namespace {
constexpr int kMinusSign = 10;
constexpr int kTickSound = 2;  // the player's count tick

// The digits still to place for |value|, in tenths with a decimal; huge values saturate instead of
// overflowing the integer.
std::int32_t DigitsOf(float value, bool hasDecimal) {
  // The 0.01 lifts products that land just under a whole tenth: 0.7f times 10 is slightly below 7
  // and would be cut to 6. Without a decimal the fraction is dropped, so 12.9 gives 12.
  const double scaled = hasDecimal ? std::fabs(static_cast<double>(value)) * 10 + 0.01 : std::fabs(value);
  // The negated comparison also catches NaN, which fails every ordering test; casting NaN or an
  // oversized value to the integer would be undefined.
  if (!(scaled < static_cast<double>(std::numeric_limits<std::int32_t>::max())))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(scaled);
}
}  // namespace

void UI_MeshNumbers::Tresholds::Describe(RecordBuilder<Tresholds>& b) {
  b.Field("tresh", &Tresholds::tresh).Field("col", &Tresholds::col);
}

void UI_MeshNumbers::OnCreate() {
  swap = Mesh{};
  OwnMaterial();
}

Material* UI_MeshNumbers::OwnMaterial() {
  // Made once, on creation or on the first colour if that comes first (a counter hidden from the start is
  // coloured before it is created).
  if (mat && !ownMat_) {
    ownMat_ = Material::Instantiate(*mat);
    // From here mat points at the copy, which ownMat_ keeps alive.
    mat = ownMat_.get();
    for (const Ref<MeshFilter>& position : positions)
      if (MeshFilter* filter = position.Get())
        if (MeshRenderer* r = filter->GetComponent<MeshRenderer>()) r->SetSharedMaterial(ownMat_);
  }
  return mat;
}

void UI_MeshNumbers::SetColor(Color col) {
  if (Material* m = OwnMaterial()) m->SetColor("_color", col);
}

void UI_MeshNumbers::SetMaterial(Material* material) {
  for (const Ref<MeshFilter>& position : positions)
    if (MeshFilter* filter = position.Get())
      if (MeshRenderer* r = filter->GetComponent<MeshRenderer>()) r->SetSharedMaterial(material);
}

void UI_MeshNumbers::Bump() {
  if (GenericScripts* scripts = GenericScripts::Instance()) scripts->ScaleCurve(&sceneObject(), bumpCurve, true, false);
}

void UI_MeshNumbers::Show(std::size_t position, const Mesh* mesh) {
  // A null mesh blanks the position. The index is not checked here, so callers must keep it below
  // the size of positions.
  if (MeshFilter* filter = positions[position].Get()) filter->mesh = mesh ? mesh : &swap;
}

void UI_MeshNumbers::SetValue(float value, bool nobump) {
  // List order matters: with moreThan and steps 0 then 10, a value of 12 matches both and ends in
  // the colour of 10; listed the other way round it would end in that of 0.
  if (colorize && OwnMaterial())
    for (const Tresholds& t : tresholds)
      if ((moreThan && value >= t.tresh) || (!moreThan && value <= t.tresh)) SetColor(t.col);

  if (!nobump) {
    // A value of 10 qualifies, while 10.5 and 11 do not. Zero bumps but does not tick.
    if (value < 11 && bumpTen && value == std::trunc(value)) {
      Bump();
      if (value != 0)
        if (PlayerManager* hub = PlayerManager::Instance())
          if (SoundManager* sound = hub->sound.Get()) sound->Play(kTickSound, 0);
    }
    if (bumpAlways) Bump();
  }

  displayValue = value;
  val = DigitsOf(value, hasDecimal);
  if (MeshRenderer* comma = commaMesh.Get()) comma->SetEnabled(hasDecimal);
  if (!hasDecimal && !positions.empty()) Show(0, &swap);

  auto number = [this](int digit) -> const Mesh* {
    return digit < static_cast<int>(numbers.size()) ? numbers[static_cast<std::size_t>(digit)] : nullptr;
  };
  std::size_t last = hasDecimal ? 0 : 1;
  for (std::size_t i = hasDecimal ? 0 : 1; i < positions.size(); ++i) {
    // Positions 0 and 1 take a digit even when nothing is left, so 0.5 keeps its leading zero.
    // Testing the remainder, not the digit, preserves inner zeros: 120 without a decimal puts 0,
    // 2, 1 into positions 1 to 3, and last ends at 3.
    if (i < 2 || val > 0) {
      Show(i, number(val % 10));
      last = i;
    } else {
      Show(i, value < 0 ? number(kMinusSign) : &swap);
    }
    val /= 10;
  }

  SceneObject* row = offset.Get();
  if (!row) return;
  Transform& t = row->transform();
  if (!centered) {
    t.SetLocalPosition(Vector3{});
    return;
  }
  const MeshFilter* third = positions.size() > 2 ? positions[2].Get() : nullptr;
  if (!third) return;  // no spacing to centre by
  const float e = static_cast<float>(last) + (hasDecimal ? 0.0f : 1.0f);
  Vector3 p = t.LocalPosition();
  // For that 120, e is 4; with centerConstant 0 and the third position at x = -0.2, the row moves
  // to x = 0.4.
  p.x = (centerConstant * e + e) * third->transform().LocalPosition().x * -0.5f;
  t.SetLocalPosition(p);
}

PECK_COMPONENT(UI_MeshNumbers) {
  type.Field("centered", &UI_MeshNumbers::centered)
      .Field("centerConstant", &UI_MeshNumbers::centerConstant)
      .Field("offset", &UI_MeshNumbers::offset)
      .Field("colorize", &UI_MeshNumbers::colorize)
      .Field("moreThan", &UI_MeshNumbers::moreThan)
      .Field("bumpTen", &UI_MeshNumbers::bumpTen)
      .Field("bumpAlways", &UI_MeshNumbers::bumpAlways)
      .Field("tresholds", &UI_MeshNumbers::tresholds)
      .Field("displayValue", &UI_MeshNumbers::displayValue)
      .Field("hasDecimal", &UI_MeshNumbers::hasDecimal)
      .Field("bumpCurve", &UI_MeshNumbers::bumpCurve)
      .Field("mat", &UI_MeshNumbers::mat)
      .Field("positions", &UI_MeshNumbers::positions)
      .Field("commaMesh", &UI_MeshNumbers::commaMesh)
      .Field("numbers", &UI_MeshNumbers::numbers)
      .Field("val", &UI_MeshNumbers::val)
      .Operation("Bump", &UI_MeshNumbers::Bump);
}

}  // namespace peck
