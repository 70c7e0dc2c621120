#pragma once
// A display piece that pops in and out by growing and shrinking at a steady rate.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

class Renderer;

/// Pops its object in (grows to scale 1) and out (shrinks to 0) at fixed rates, in scaled time. Every
/// activation starts it from scale 0, popped out. A pop-out ends with the renderer switched off, or the
/// object itself when there is no renderer. The power-up logos are scalers.
class UI_Scaler : public Component {
 public:
  Ref<Renderer> rend;    ///< optional: switched on for a pop-in and off after a pop-out
  bool active = false;   ///< the wanted state: popped in
  float inSpeed = 4;     ///< scale units per second while popping in
  float outSpeed = 4;    ///< scale units per second while popping out
  bool doOnEnable = false;  ///< pop in whenever activated

  /// Pops in (true) or out (false), replacing a pop still running.
  void SetState(bool isActive);

  void OnActivate() override;

 private:
  Task Scaling();
};

}  // namespace peck
