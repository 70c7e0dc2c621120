#pragma once
// The aim cursor's look: a highlight flag in the cursor's materials while something is in focus.

#include "platform/Component.h"
#include "platform/Math.h"

namespace peck {

/// Switches the shader integer "_highlight" of the cursor's materials on and off; on creation gives each
/// renderer of its set its own material copies and, unless `highColor` is black, sets their
/// "_highlightcolor". The renderer set: `thisRenderer`, or with `multiHighLight` the skinned `renderers`,
/// or with `normalRenderers` too the plain `rend`.
// The renderer fields (`thisRenderer`, `renderers`, `rend`) and the material work join once the
// rendering service's renderers and materials exist; until then the cursor keeps only its state.
class Highlight : public Component {
 public:
  Color highColor{0, 0, 0, 1};   ///< highlight colour; black keeps the materials' own
  bool multiHighLight = false;   ///< use a list of renderers instead of `thisRenderer`
  bool normalRenderers = false;  ///< with `multiHighLight`: the plain renderers `rend`

  /// Sets "_highlight" to 1.
  void HighlightOn();
  /// Sets "_highlight" to 0.
  void HighlightOff();
  /// The value last written to "_highlight" (0 before any call).
  int HighlightValue() const { return highlight_; }

 private:
  int highlight_ = 0;
};

}  // namespace peck
