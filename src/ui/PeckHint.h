#pragma once
// A hint that pops out once the player walks into it.

#include "platform/Component.h"
#include "platform/Hook.h"
#include "platform/assets/ValueCurve.h"

namespace peck {

/// Pops in when switched on. The first trigger entry of a collider tagged "player" raises `Reached` and
/// pops the hint out; after that it stays `locked` for good.
class PeckHint : public Component {
 public:
  ValueCurve fade;      ///< pop curve
  Hook Reached;         ///< the player walked into the hint
  bool locked = false;  ///< reached already

  void OnActivate() override;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace peck
