/*
 * Turns a value into the x of the fill line's second point. Reset reads the full length that
 * SetValue scales into, so it has to run first; activation sees to that. Both end in ApplyFill,
 * which hands points and gradient to the line.
 */
#include "ui/UI_FillBar.h"

#include "common/ExtensionMethods.h"
#include "platform/Registry.h"
#include "platform/rendering/LineRenderer.h"

namespace peck {

UI_FillBar::UI_FillBar() : location(2, Vector3{}) {}

void UI_FillBar::OnActivate() { Reset(); }

void UI_FillBar::Reset() {
  if (const LineRenderer* bg = barBg.Get()) max = bg->GetPosition(1).x;
  location.assign(2, Vector3{});
  ApplyFill(normalColor);
}

void UI_FillBar::SetValue(float value) {
  const float clamped = Mathf::Clamp(value, 0.0f, maxIn);
  // The list is a registered field and may hold another count, so two points are ensured before
  // index 1 is written.
  location.resize(2);
  // With maxIn 20 and max 3, a value of 5 gives x = 0.75, while 25 is clamped to 20 and gives the
  // full 3.
  location[1] = Vector3(ExtensionMethods::Remap(clamped, 0, maxIn, 0, max), 0, 0);
  ApplyFill(location[1].x == max ? fullColor : normalColor);
}

void UI_FillBar::ApplyFill(const Gradient& colour) {
  LineRenderer* fg = barFg.Get();
  if (!fg) return;
  // Both assignments keep the line's storage once it has the sizes, so a running bar allocates nothing.
  fg->SetPositions(location);
  fg->colorGradient = colour;
}

PECK_COMPONENT(UI_FillBar) {
  type.Field("barBg", &UI_FillBar::barBg)
      .Field("barFg", &UI_FillBar::barFg)
      .Field("displayValue", &UI_FillBar::displayValue)
      .Field("maxIn", &UI_FillBar::maxIn)
      .Field("max", &UI_FillBar::max)
      .Field("normalColor", &UI_FillBar::normalColor)
      .Field("fullColor", &UI_FillBar::fullColor)
      .Field("location", &UI_FillBar::location)
      .Operation("Reset", &UI_FillBar::Reset)
      .Operation("SetValue", &UI_FillBar::SetValue);
}

}  // namespace peck
