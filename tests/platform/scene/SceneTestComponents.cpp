/*
 * Registers the test components under the names that scene files use, which gives the loader named
 * fields to fill and gives hooks the operations Add and Say to call.
 */
#include "SceneTestComponents.h"

#include "platform/Registry.h"

namespace peck::scenetest {

PECK_COMPONENT_NAMED(Counter, "SceneTestCounter", SceneTestCounter) {
  type.Field("hits", &Counter::hits).Operation("Add", &Counter::Add).Operation("Say", &Counter::Say);
}

// Naming Counter as the base type is what makes this component count as a Counter.
PECK_COMPONENT_NAMED(Special, "SceneTestSpecial", SceneTestSpecial) { type.Base<Counter>(); }

PECK_COMPONENT_NAMED(Mover, "SceneTestMover", SceneTestMover) {
  type.Field("speed", &Mover::speed)
      .Field("label", &Mover::label)
      .Field("offset", &Mover::offset)
      .Field("mask", &Mover::mask)
      .Field("target", &Mover::target)
      .Field("counter", &Mover::counter)
      .Field("firstCounter", &Mover::firstCounter)
      .Field("special", &Mover::special)
      .Field("prefab", &Mover::prefab)
      .Field("curve", &Mover::curve)
      .Field("namedCurve", &Mover::namedCurve)
      .Field("onHit", &Mover::onHit);
}

}  // namespace peck::scenetest
