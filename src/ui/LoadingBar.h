#pragma once
// The loading bar: shows the scene loader's progress, then shrinks away and blinks near the end.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

class Renderer;

/// Each frame writes the loader's progress (0-1) as "_percent" on the bar's material. From 0.9 on it
/// sets "_isBlink" to 1 and, the first time, shrinks the bar away over `scaleIn` seconds; activating the
/// bar again allows the shrink again. Does nothing without a scene loader.
class LoadingBar : public Component {
 public:
  float scaleIn = 0.5f;  ///< seconds the bar takes to shrink away
  bool scaleOut = false;  ///< the shrink has started
  Ref<Renderer> rend;     ///< the bar; its material has "_percent" and "_isBlink"

  void OnActivate() override;
  void OnFrame() override;
};

}  // namespace peck
