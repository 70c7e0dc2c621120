// Bread from its template and pool, eaten by the player and by pigeons; bread placed in a scene.
#include "match/Bread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "audio/SoundManager.h"
#include "common/ObjectPooler.h"
#include "match/Item.h"
#include "match/LevelKnowledge.h"
#include "match/MatchManager.h"
#include "match/SimpleBread.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/MeshFilter.h"
#include "platform/rendering/TrailRenderer.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"
#include "player/RayHit.h"

namespace peck {
namespace {

namespace fs = std::filesystem;
constexpr float kDt = 1.0f / 72;

// The bread pool on a floor, a player with its hub and a running match, and a pigeon.
constexpr const char* kLevel = R"(objects:
  - template: bread-pool
  - name: Floor
    layer: Ground
    transform: {position: [0, -0.5, 0]}
    components: {BoxCollider: {size: [20, 1, 20]}}
  - name: Player
    id: player
    tag: player
    transform: {position: [0, 0, -3]}
    components: {PlayerManager: {}}
  - name: Pigeon
    id: pigeon
    tag: pigeon
  - name: Match
    id: match
    components:
      LevelKnowledge: {}
      MatchManager: {know: match, saveRegister: BreadTest, matchTarget: 10, startTime: 5}
  - name: Placed
    id: placed
    transform: {position: [4, 0.1, 0]}
    components:
      Rigidbody: {isKinematic: true}
      BoxCollider: {size: [0.3, 0.14, 0.2]}
      MeshFilter: {mesh: Bread3}
      RayHit:
        Hit: [{target: placed, component: SimpleBread, operation: CallHit}]
      SoundManager:
        audios:
          - {name: impact, sources: [placed], clips: [ExampleBump]}
          - {name: peck, sources: [placed], clips: [ExampleClick]}
      AudioSource: {playOnAwake: false}
      SimpleBread:
        breadLevels: [Bread0, Bread1, Bread2, Bread3]
        crumbAnim: placed/Crumbs
        crumbMesh: {object: placed/Crumbs, component: MeshRenderer}
        rend: placed
        coll: {object: placed, component: BoxCollider}
        rayHit: placed
        sound: placed
        rigid: placed
    children:
      - name: Crumbs
        components:
          ClipPlayer: {clip: BreadCrumbBurst, playAutomatically: false}
          MeshRenderer: {enabled: false}
)";

// Each test gets a new world, a running match and a preferences folder of its own, so nothing
// saved by one test reaches another. The match lasts five simulated seconds, which limits how long
// a test can run before it ends.
struct BreadFixture : ::testing::Test {
  World world;
  fs::path folder;
  ObjectPoolItem* pool = nullptr;
  SceneObject* player = nullptr;
  SceneObject* pigeon = nullptr;
  MatchManager* match = nullptr;

  void SetUp() override {
    // mkdtemp writes the unique name over the six X characters in place, so it needs a writable
    // string, and the folder is taken from that string only afterwards.
    std::string pattern = (fs::temp_directory_path() / "peck-bread-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    // Opened before the level is loaded, so the level's components never run against any other
    // preferences.
    world.Service<Preferences>().Open(folder / "preferences");
    std::string error;
    ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
    ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
    SceneLoader loader(world, PECK_CONTENT_DIR);
    const SceneLoadResult result = loader.LoadText(kLevel, "bread-level.yaml");
    ASSERT_TRUE(result) << result.error;
    world.Frame(kDt);
    // This points into the pooler's vector and stays valid only while no pool is added or removed.
    pool = &ObjectPooler::Instance()->poolItems.at(0);
    player = world.Find("Player");
    pigeon = world.Find("Pigeon");
    match = MatchManager::Instance();
    ASSERT_TRUE(player && pigeon && match);
    match->StartArcade();
  }
  void TearDown() override { fs::remove_all(folder); }

  // A piece handed out by the pool, resting on the floor.
  Bread* HandOut() {
    // The floor's top is at y 0 (centre -0.5, height 1). The piece is positioned before it is
    // switched on, since activation starts its checks and its pop-in from wherever it is.
    SceneObject* go = ObjectPooler::Instance()->GetPooledObject(*pool);
    go->transform().SetPosition({0, 0.07f, 0});
    go->SetActive(true);
    return go->GetComponent<Bread>();
  }

  // Hit carries no arguments, so caller, damage and flags have to be stored in the RayHit first;
  // invoking before SetRayHit would make the bread react to the previous peck.
  static void Peck(RayHit* target, SceneObject* caller, int damage, bool pick = true, bool attack = false) {
    target->SetRayHit(caller, RaycastHit{}, 1, attack, true, damage, pick);
    target->Hit.Invoke();
  }
  // Meshes are compared by pointer, so a look matches only if it is the very asset the library
  // holds under that name.
  static const Mesh* Look(const std::string& name) { return AssetLibrary::Get().Find<Mesh>(name); }
  int Score() const { return LevelKnowledge::Instance()->players.at(0).score; }
  void Run(double seconds) { world.RunFor(seconds, 72); }
};

TEST_F(BreadFixture, PlayerEatsAPieceBiteByBiteAndItGoesBackToItsPool) {
  Bread* bread = HandOut();
  Item* item = bread->item.Get();
  ASSERT_TRUE(item && bread->rayHit && bread->rend && bread->crumbAnim);
  EXPECT_EQ(bread->rend->mesh, Look("Bread3"));
  EXPECT_EQ(item->radials.size(), 4u);

  const char* looks[] = {"Bread2", "Bread1", "Bread0"};
  for (int bite = 0; bite < 3; ++bite) {
    SCOPED_TRACE(bite);
    Peck(bread->rayHit.Get(), player, 1);
    // The look follows the hit points left: the first bite takes 3 to 2 and shows Bread2, the last
    // takes 1 to 0 and shows Bread0.
    EXPECT_EQ(item->hp, 2 - bite);
    EXPECT_EQ(bread->rend->mesh, Look(looks[bite]));
    EXPECT_EQ(Score(), bite + 1);
    EXPECT_TRUE(bread->crumbAnim->IsPlaying());
    // The source is null until the peck sound has been played once, so it is checked before it is
    // used.
    ASSERT_NE(item->sound->audios[2].sourceOut.Get(), nullptr);
    EXPECT_TRUE(item->sound->audios[2].sourceOut->IsPlaying());
    Run(0.1);
  }
  // An eaten piece stays active for its crumbs but can no longer be hit. With its collider off, a
  // body left dynamic would fall through the floor, hence kinematic.
  EXPECT_TRUE(bread->rigid->isKinematic);
  EXPECT_FALSE(bread->coll->Enabled());
  EXPECT_TRUE(bread->sceneObject().ActiveSelf());
  Run(0.4);
  EXPECT_TRUE(bread->sceneObject().ActiveSelf()) << "the last crumbs play for the clip's length";
  // The loop already ran 0.1 s after the last bite, so the checks fall at 0.5 s and 0.65 s; the
  // piece has to leave between them.
  Run(0.15);
  EXPECT_FALSE(bread->sceneObject().ActiveSelf());
  // Being inactive is not enough: the pool must also have dropped the piece from its list of those
  // in use.
  EXPECT_TRUE(pool->activeObjects.empty());

  // Handed out again, the piece is whole, dynamic and peckable.
  Bread* again = HandOut();
  // The same object comes back, so everything the eating changed must have been reset by the
  // hand-out.
  EXPECT_EQ(again, bread);
  EXPECT_EQ(item->hp, 3);
  EXPECT_EQ(bread->rend->mesh, Look("Bread3"));
  EXPECT_FALSE(bread->rigid->isKinematic);
  EXPECT_TRUE(bread->coll->Enabled());
}

TEST_F(BreadFixture, AHardBiteEarnsOnlyTheHitPointsLeft) {
  Bread* bread = HandOut();
  bread->points = 2;
  Peck(bread->rayHit.Get(), player, 1);
  Peck(bread->rayHit.Get(), player, 5);
  EXPECT_EQ(bread->item->hp, 0);
  // The first bite takes 1 of 3 hit points and earns 2. The second asks for 5, but only 2 are
  // left, so it earns 4, and the total is 6 instead of 12.
  EXPECT_EQ(Score(), 2 + 2 * 2);
}

TEST_F(BreadFixture, PigeonsEatWithoutScoring) {
  Bread* bread = HandOut();
  for (int i = 0; i < 3; ++i) Peck(bread->rayHit.Get(), pigeon, 1);
  EXPECT_EQ(bread->item->hp, 0);
  EXPECT_EQ(Score(), 0);
  // Long enough for the crumbs to end, as the piece leaves no later than 0.65 s after the last
  // bite.
  Run(0.7);
  EXPECT_FALSE(bread->sceneObject().ActiveSelf());
  EXPECT_TRUE(pool->activeObjects.empty());
}

TEST_F(BreadFixture, PecksThatDoNotCountChangeNothing) {
  struct Case {
    const char* name;
    bool byPigeon;
    bool otherCaller;
    bool pick;
    int hold;  // 0 free, 1 in a pigeon's beak, 2 in the grandma's hand
  };
  // Each row breaks one condition of a peck that counts: the pick flag, the kind of caller, or the
  // bread being free. The last row uses the pigeon, so the grandma's hold is shown to keep pigeons
  // off as well.
  const Case cases[] = {
      {"not a pick", false, false, false, 0},
      {"neither player nor pigeon", false, true, true, 0},
      {"in a beak", false, false, true, 1},
      {"in the grandma's hand", true, false, true, 2},
  };
  SceneObject* stranger = SceneObject::Create("Stranger");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bread* bread = HandOut();
    Item* item = bread->item.Get();
    if (c.hold == 1) item->Grab(pigeon);
    if (c.hold == 2) item->GrandmaGrab();
    Peck(bread->rayHit.Get(), c.otherCaller ? stranger : (c.byPigeon ? pigeon : player), 1, c.pick);
    EXPECT_EQ(item->hp, 3);
    EXPECT_EQ(bread->rend->mesh, Look("Bread3"));
    // A null source means the sound was never played. This works across rows even if the pool
    // returns the same copy, because no row may play it.
    EXPECT_EQ(item->sound->audios[2].sourceOut.Get(), nullptr) << "no peck sound";
    EXPECT_EQ(Score(), 0);
    // Given back after every row, so that the next one starts from a fresh hand-out with 3 hit
    // points.
    item->RemoveFromPool();
  }
}

TEST_F(BreadFixture, TheGrandmasThrowLightsTheTrailUntilAfterTheFirstContact) {
  Bread* bread = HandOut();
  Item* item = bread->item.Get();
  TrailRenderer* trail = bread->trail.Get();
  ASSERT_NE(trail, nullptr);
  bread->transform().SetPosition({0, 2, 0});
  item->GrandmaGrab();
  EXPECT_FALSE(trail->Enabled());
  item->GrandmaThrow();
  EXPECT_TRUE(trail->Enabled());
  // It falls about 2 m (0.6 s) onto the floor; the trail goes 1.5 lifetimes (0.6 s) after touching down.
  Run(0.9);
  // Touchdown comes at about 0.6 s and the trail ends at about 1.2 s, so the checks at 0.9 s and
  // 1.5 s leave some 0.3 s of slack on either side.
  EXPECT_TRUE(trail->Enabled());
  Run(0.6);
  EXPECT_FALSE(trail->Enabled());

  // Carried off and dropped by a pigeon: no trail.
  item->Grab(pigeon);
  item->Drop();
  EXPECT_FALSE(trail->Enabled());
}

TEST_F(BreadFixture, ArrowsShowAfterAThrowOrByThemselvesAndAllGoAtTheEndOfTheMatch) {
  Bread* thrown = HandOut();
  thrown->item->GrandmaGrab();
  thrown->item->GrandmaThrow();
  EXPECT_TRUE(thrown->item->arrow->Enabled());

  // A piece that points itself out (one not thrown by the grandma).
  SceneObject* go = ObjectPooler::Instance()->GetPooledObject(*pool);
  go->transform().SetPosition({1, 0.07f, 0});
  Bread* forced = go->GetComponent<Bread>();
  // Set while the piece is still switched off, so the flag already holds when activation begins
  // the pop-in.
  forced->forceArrow = true;
  go->SetActive(true);
  EXPECT_FALSE(forced->item->arrow->Enabled());
  Run(0.9);
  EXPECT_FALSE(forced->item->arrow->Enabled()) << "shown once the piece has popped in";
  // The checks at 0.9 s and 1.1 s enclose the moment the arrow appears, about a second after
  // activation.
  Run(0.2);
  EXPECT_TRUE(forced->item->arrow->Enabled());

  // Together with the 1.1 s already run this makes 5.3 s, just past the match's five. Both arrows
  // must go, whether a throw or the flag brought them up.
  Run(4.2);  // the five-second match ends
  ASSERT_FALSE(match->matchRunning);
  EXPECT_FALSE(thrown->item->arrow->Enabled());
  EXPECT_FALSE(forced->item->arrow->Enabled());
}

TEST_F(BreadFixture, PlacedBreadIgnoresAttacksAndStaysWhenEatenUp) {
  SceneObject* placed = world.Find("Placed");
  auto* bread = placed->GetComponent<SimpleBread>();
  RayHit* hit = placed->GetComponent<RayHit>();
  // A pigeon's attack does no damage, while its plain peck below counts even without the pick
  // flag, unlike with pooled bread.
  Peck(hit, pigeon, 1, false, true);
  EXPECT_EQ(bread->hp, 3);
  Peck(hit, pigeon, 1, false, false);
  EXPECT_EQ(bread->hp, 2);
  // The attack flag does not hold back the player. Damage of 5 against 2 hit points stops at 0 and
  // does not go negative.
  Peck(hit, player, 5, false, true);
  EXPECT_EQ(bread->hp, 0);
  EXPECT_EQ(placed->GetComponent<MeshFilter>()->mesh, Look("Bread0"));
  EXPECT_EQ(Score(), 0) << "placed bread earns nothing";
  // A pooled piece would be gone well within this second; the placed one stays visible as Bread0
  // with only its collider off.
  Run(1);
  EXPECT_TRUE(placed->ActiveSelf());
  EXPECT_FALSE(bread->coll->Enabled());
}

}  // namespace
}  // namespace peck
