/*
 * Makes the newest manager reachable by storing it in OnCreate for Instance to hand out, and
 * registers by name the loops, their way points and the six colours set in the constructor.
 */
#include "ai/AI_PathManager.h"

#include "platform/World.h"

namespace peck {

AI_PathManager::AI_PathManager()
    : colors{Color::Red(), Color::Green(), Color::Blue(), {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}} {}

AI_PathManager* AI_PathManager::Instance() { return InstanceOf<AI_PathManager>(); }

void AI_PathManager::OnCreate() { SetInstanceOf<AI_PathManager>(this); }

void AI_PathManager::PathList::Describe(RecordBuilder<PathList>& record) {
  record.Field("wayPoints", &PathList::wayPoints);
}

PECK_COMPONENT(AI_PathManager) {
  type.Field("paths", &AI_PathManager::paths).Field("colors", &AI_PathManager::colors);
}

}  // namespace peck
