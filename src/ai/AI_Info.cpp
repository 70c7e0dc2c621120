#include "ai/AI_Info.h"

#include "platform/Registry.h"

namespace peck {

// Room for a crowd of chasers, so that joining and leaving allocates nothing in play.
AI_Info::AI_Info() { followers.reserve(16); }

void AI_Info::OnActivate() {
  followers.clear();
  grabbedObject.Reset();
  selectedActor.Reset();
  selectedObject.Reset();
}

PECK_COMPONENT(AI_Info) {
  type.Field("grabbedObject", &AI_Info::grabbedObject)
      .Field("selectedActor", &AI_Info::selectedActor)
      .Field("selectedObject", &AI_Info::selectedObject)
      .Field("followers", &AI_Info::followers)
      .Field("hp", &AI_Info::hp);
}

}  // namespace peck
