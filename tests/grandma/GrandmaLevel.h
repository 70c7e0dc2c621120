#pragma once
// The grandma's test level (content/test/grandma-level.yaml) with its match, pools and grandma at hand.

#include "common/ObjectPooler.h"
#include "grandma/AI_Grandma.h"
#include "match/LevelKnowledge.h"
#include "match/MatchManager.h"
#include "platform/animation/ClipPlayer.h"
#include "player/PlayerManager.h"
#include "support/TestLevel.h"

namespace peck::test {

class GrandmaLevel : public TestLevel {
 protected:
  void SetUp() override {
    Load("test/grandma-level.yaml");
    // The level starts its match by a clip; tests start it themselves.
    if (ClipPlayer* start = world.Find("Match")->GetComponent<ClipPlayer>()) start->Stop();
    SceneObject* grandmaObject = world.Find("Grandma");
    ASSERT_NE(grandmaObject, nullptr);
    grandma = grandmaObject->GetComponent<AI_Grandma>();
    match = MatchManager::Instance();
    know = LevelKnowledge::Instance();
    pooler = ObjectPooler::Instance();
    player = PlayerManager::Instance();
    ASSERT_TRUE(grandma && match && know && pooler && player);
    ASSERT_EQ(know->players.size(), 1u);
  }

  // The pool position a copy came from.
  int PoolOf(const SceneObject* go) const {
    for (std::size_t i = 0; i < pooler->poolItems.size(); ++i)
      for (const Ref<SceneObject>& copy : pooler->poolItems[i].pooledObjects)
        if (copy.Get() == go) return static_cast<int>(i);
    return -1;
  }
  int ZoneIndex(const LevelKnowledge::ThrowZone* zone) const {
    for (std::size_t i = 0; i < know->throwZones.size(); ++i)
      if (&know->throwZones[i] == zone) return static_cast<int>(i);
    return -1;
  }

  AI_Grandma* grandma = nullptr;
  MatchManager* match = nullptr;
  LevelKnowledge* know = nullptr;
  ObjectPooler* pooler = nullptr;
  PlayerManager* player = nullptr;
};

}  // namespace peck::test
