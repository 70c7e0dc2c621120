/*
 * Wakes at a fixed step, filters what the sensor holds and tells the pigeon's body which state to
 * enter. A bomb comes before everything else; otherwise a weighted draw in BrainLoop chooses one
 * of the Do methods. Seek, attack and flight write their target into the shared AI_Info before
 * they call UpdateState, because the body's state routines read it from there. The attackCool flag
 * links the passes: cooldown routines raise it, and no new action is drawn while it is up.
 * OnCreate has to run before the loop, since it builds the waits and the dice.
 */
#include "ai/AI_PigeonBrain.h"

#include "ai/AI_Info.h"
#include "ai/AI_Methods.h"
#include "ai/AI_Pigeon.h"
#include "ai/AI_Target.h"
#include "ai/FrontHit.h"
#include "common/ObjectPooler.h"
#include "match/MatchManager.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"

namespace peck {

namespace {
// Pool position 0 holds the level's bread.
constexpr std::size_t kBreadPool = 0;
// A bomb seen sends the body fleeing and the pass starts again at once; the body is then locked, so one
// repeat is all it takes. The bound only guards against a body that fails to lock.
constexpr int kMaxPassRepeats = 4;

// A missing sensor or entry yields one shared empty list, so callers can loop over the result
// without a null test. The list is static, which keeps the returned reference valid after the
// call.
const std::vector<Ref<SceneObject>>& SensorList(const AI_Target* sensor, std::size_t entry) {
  static const std::vector<Ref<SceneObject>> kNone;
  if (!sensor || entry >= sensor->targetElements.size()) return kNone;
  return sensor->targetElements[entry].elements;
}
}  // namespace

// Without a match manager the match counts as not running, and the brain stays passive.
bool AI_PigeonBrain::MatchRunning() const {
  const MatchManager* match = MatchManager::Instance();
  return match && match->matchRunning;
}

void AI_PigeonBrain::OnCreate() {
  // The order must match the case labels in BrainLoop, as MultiDice returns a position in this
  // list. The weights and times are read here once, so changing those fields later alters neither
  // the dice nor the waits.
  actionDice = {seekProbability, roamProbability, idleProbability, sitProbability, attackProbability};
  ts = WaitSeconds{timeStep};
  esc = WaitSeconds{escapeCoolDownTime};
  att = WaitSeconds{attackCoolDownTime};
  roa = WaitSeconds{roamCoolDownTime};
  idl = WaitSeconds{idleCoolDownTime};
  see = WaitSeconds{seekCoolDownTime};
  sit = WaitSeconds{sitCoolDownTime};
  // The visible pigeons are a part of the sensor's pigeons, which has room for 256.
  visiblePlayers.reserve(8);
  visiblePigeons.reserve(256);
}

void AI_PigeonBrain::OnActivate() { StartRoutine(BrainLoop()); }

Task AI_PigeonBrain::BrainLoop() {
  while (sceneObject().ActiveInHierarchy()) {
    // A break ends the pass and falls through to the wait below; only a bomb uses continue to
    // start the pass again without waiting.
    for (int pass = 0; pass < kMaxPassRepeats; ++pass) {
      AI_Pigeon* body = aiPigeon.Get();
      if (!body || !MatchRunning() || body->state == AI_Pigeon::AIState::Grabbed) break;
      const AI_Target* sensor = target.Get();
      // Both lists are refreshed before the lock test, so they stay current even while the body
      // cannot act.
      TestVisible(visiblePlayers, SensorList(sensor, 0));
      TestVisible(visiblePigeons, SensorList(sensor, 1));
      const Rigidbody* physics = body->rigid.Get();
      // A rigidbody that is not kinematic is being moved by physics, so no state is chosen until
      // it is kinematic again.
      if (body->locked || (physics && !physics->isKinematic)) break;
      if (DoBomb()) continue;
      // Both rolls must succeed, and the second is made only after the first. The flag raised here
      // is picked up by the body's Eat loop, which then switches to Grab.
      if (body->state == AI_Pigeon::AIState::Eat && Random::Range(0, 100) <= stealPercent &&
          Random::Range(0, 100) <= actionPercent)
        body->isSteal = true;
      const AI_Info* facts = info.Get();
      // A pigeon that carries something picks no new action, and neither does one whose state has
      // cleared think. The roll comes last, so it is made only when an action is possible.
      if (facts && !facts->grabbedObject && body->think && !attackCool && !coolDown &&
          Random::Range(0, 100) <= actionPercent) {
        switch (MultiDice(actionDice)) {
          case 0: DoSeek(); break;
          case 1: DoRoam(); break;
          case 2: DoIdle(); break;
          case 3: DoSit(); break;
          case 4: DoAttack(); break;
          // Reached when MultiDice returns -1, for instance when all weights are zero. No state
          // changes and no cooldown starts.
          default: Debug::Log("something is wrong"); break;
        }
      }
      break;
    }
    co_await ts;
  }
}

// Walks the running sum until it passes the draw. With weights 20, 20, 5, 10, 50 the sum is 105; a
// draw of 42 needs 43, the running sums are 20, 40, 45, so index 2 is returned. A zero weight adds
// nothing to the sum and is never picked.
int AI_PigeonBrain::MultiDice(const std::vector<int>& values) {
  int sum = 0;
  for (int v : values) sum += v;
  const int r = Random::Range(0, sum);
  int running = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    running += values[i];
    if (running >= r + 1) return static_cast<int>(i);
  }
  return -1;
}

// Clearing first means an empty input leaves nothing from the last pass. Without a body or agent
// the near distance is 0, which no distance can be below, so only the view cone counts. With an
// actionDistance of 2 and a stoppingDistance of 1.5, anything closer than 3 is noticed even from
// behind.
void AI_PigeonBrain::TestVisible(std::vector<Ref<SceneObject>>& output, const std::vector<Ref<SceneObject>>& input) {
  output.clear();
  const AI_Pigeon* body = aiPigeon.Get();
  const NavMeshAgent* agent = body ? body->agent.Get() : nullptr;
  // What is very near is noticed in any direction.
  const float near = body && agent ? body->actionDistance * agent->stoppingDistance : 0;
  const Vector3 own = transform().Position();
  const AI_Methods::Cone cone(transform().Forward(), fov);
  for (const Ref<SceneObject>& ref : input) {
    SceneObject* o = ref.Get();
    if (!o || !o->ActiveInHierarchy()) continue;
    const Vector3 at = o->transform().Position();
    if (cone.Holds(at - own) || Vector3::Distance(at, own) < near) output.push_back(ref);
  }
}

bool AI_PigeonBrain::DoBomb() {
  AI_Target* sensor = target.Get();
  AI_Pigeon* body = aiPigeon.Get();
  // Bombs are entry 2, so the sensor needs at least three entries.
  if (!sensor || !body || sensor->targetElements.size() < 3) return false;
  std::vector<Ref<SceneObject>>& bombs = sensor->targetElements[2].elements;
  // A body already fleeing is left alone, which also keeps a bomb from restarting Escape on each
  // pass.
  if (bombs.empty() || body->state == AI_Pigeon::AIState::Escape) return false;
  SceneObject* first = bombs.front().Get();
  if (first && first->ActiveInHierarchy()) {
    // The threat must be stored before the state changes, because Escape reads selectedActor to
    // know what to run from.
    if (AI_Info* facts = info.Get()) facts->selectedActor = first;
    if (!body->locked) body->UpdateState(AI_Pigeon::AIState::Escape);
    RestartCoolDown(esc);
    return true;
  }
  // Only the front entry is tested above. Once it is gone, all dead entries are dropped from the
  // sensor's own list, so a live bomb further back moves to the front for the next pass.
  std::erase_if(bombs, [](const Ref<SceneObject>& b) {
    const SceneObject* o = b.Get();
    return !o || !o->ActiveInHierarchy();
  });
  return false;
}

void AI_PigeonBrain::DoSeek() {
  AI_Pigeon* body = aiPigeon.Get();
  AI_Info* facts = info.Get();
  if (!body || !facts) return;
  if (ObjectPooler* pooler = ObjectPooler::Instance(); pooler && pooler->poolItems.size() > kBreadPool) {
    const std::vector<Ref<SceneObject>>& bread = pooler->poolItems[kBreadPool].activeObjects;
    // With no active bread the earlier selectedObject is kept and may be sought again.
    if (!bread.empty())
      facts->selectedObject = AI_Methods::GetNearestObject(body->transform().Position(), bread, body->seekMaxDistance);
  }
  // Leaving here starts no cooldown, so the next pass may draw an action again.
  if (!facts->selectedObject) return;
  body->UpdateState(AI_Pigeon::AIState::Seek);
  RestartCoolDown(see);
}

void AI_PigeonBrain::DoRoam() {
  if (AI_Pigeon* body = aiPigeon.Get()) body->UpdateState(AI_Pigeon::AIState::Roam);
  RestartCoolDown(roa);
}

void AI_PigeonBrain::DoIdle() {
  if (AI_Pigeon* body = aiPigeon.Get()) body->UpdateState(AI_Pigeon::AIState::Idle);
  RestartCoolDown(idl);
}

void AI_PigeonBrain::DoSit() {
  if (AI_Pigeon* body = aiPigeon.Get()) body->UpdateState(AI_Pigeon::AIState::Sit);
  RestartCoolDown(sit);
}

// A target directly in front wins over the dice. Otherwise a seen player or pigeon is drawn at
// random, and with no candidate the method returns without a state change or cooldown.
void AI_PigeonBrain::DoAttack() {
  AI_Pigeon* body = aiPigeon.Get();
  AI_Info* facts = info.Get();
  if (!body || !facts) return;
  const FrontHit* front = body->frontHit.Get();
  SceneObject* inFront = front ? front->recordedTarget.Get() : nullptr;
  if (inFront && inFront->ActiveInHierarchy()) {
    facts->selectedActor = inFront;
  } else {
    const std::vector<Ref<SceneObject>>* pick = &visiblePigeons;
    if (Random::Range(0, 100) <= attackPlayerPercent && !visiblePlayers.empty()) pick = &visiblePlayers;
    else if (visiblePigeons.empty()) return;
    // The upper bound of the draw is exclusive: three entries give index 0, 1 or 2. The chosen
    // list is known not to be empty at this point.
    facts->selectedActor = (*pick)[static_cast<std::size_t>(Random::Range(0, static_cast<int>(pick->size())))];
  }
  body->UpdateState(AI_Pigeon::AIState::Engage);
  AttackCoolDown();
}

// Also called by the body's Seek when its food has been carried off. Older waits are stopped
// first, since one left running would lower attackCool before the new time is up.
void AI_PigeonBrain::AttackCoolDown() {
  StopCoroutines();
  DoCoolDown(att, attackCoolRoutine);
  DoCoolDown(att, coolDownRoutine);
}

// A cooldown stopped during its wait never reaches the line that lowers the flag, so attackCool
// stays raised until a later cooldown finishes.
void AI_PigeonBrain::StopCoroutines() {
  if (coolDownRoutine) StopRoutine(coolDownRoutine);
  if (attackCoolRoutine) StopRoutine(attackCoolRoutine);
}

void AI_PigeonBrain::RestartCoolDown(WaitSeconds n) {
  if (coolDownRoutine) StopRoutine(coolDownRoutine);
  DoCoolDown(n, coolDownRoutine);
}

// Whichever handle is passed, the flag driven is attackCool; coolDown is not touched here.
void AI_PigeonBrain::DoCoolDown(WaitSeconds n, Routine& cor) { cor = StartRoutine(CoolDown(&attackCool, n)); }

// The flag is held by pointer across the wait, so its owner must outlive the routine.
Task AI_PigeonBrain::CoolDown(bool* b, WaitSeconds t) {
  *b = true;
  co_await t;
  *b = false;
}

// The old handle is overwritten without being stopped; call QuitRoutine first if that routine may
// still run.
void AI_PigeonBrain::RunCoroutine(Routine& cr, Task routine) { cr = StartRoutine(std::move(routine)); }

void AI_PigeonBrain::QuitRoutine(Routine& cr) {
  if (cr) StopRoutine(cr);
}

// The waits and routine handles are left out because they are made at run time. The dice are
// listed, but OnCreate overwrites them from the five weights.
PECK_COMPONENT(AI_PigeonBrain) {
  type.Field("aiPigeon", &AI_PigeonBrain::aiPigeon)
      .Field("target", &AI_PigeonBrain::target)
      .Field("info", &AI_PigeonBrain::info)
      .Field("fov", &AI_PigeonBrain::fov)
      .Field("timeStep", &AI_PigeonBrain::timeStep)
      .Field("coolDown", &AI_PigeonBrain::coolDown)
      .Field("attackCool", &AI_PigeonBrain::attackCool)
      .Field("escapeCoolDownTime", &AI_PigeonBrain::escapeCoolDownTime)
      .Field("attackCoolDownTime", &AI_PigeonBrain::attackCoolDownTime)
      .Field("roamCoolDownTime", &AI_PigeonBrain::roamCoolDownTime)
      .Field("idleCoolDownTime", &AI_PigeonBrain::idleCoolDownTime)
      .Field("seekCoolDownTime", &AI_PigeonBrain::seekCoolDownTime)
      .Field("sitCoolDownTime", &AI_PigeonBrain::sitCoolDownTime)
      .Field("stealPercent", &AI_PigeonBrain::stealPercent)
      .Field("actionPercent", &AI_PigeonBrain::actionPercent)
      .Field("seekProbability", &AI_PigeonBrain::seekProbability)
      .Field("roamProbability", &AI_PigeonBrain::roamProbability)
      .Field("idleProbability", &AI_PigeonBrain::idleProbability)
      .Field("sitProbability", &AI_PigeonBrain::sitProbability)
      .Field("attackProbability", &AI_PigeonBrain::attackProbability)
      .Field("actionDice", &AI_PigeonBrain::actionDice)
      .Field("attackPlayerPercent", &AI_PigeonBrain::attackPlayerPercent)
      .Field("visiblePlayers", &AI_PigeonBrain::visiblePlayers)
      .Field("visiblePigeons", &AI_PigeonBrain::visiblePigeons)
      .Field("visibleItems", &AI_PigeonBrain::visibleItems)
      .Operation("AttackCoolDown", &AI_PigeonBrain::AttackCoolDown)
      .Operation("StopCoroutines", &AI_PigeonBrain::StopCoroutines);
}

}  // namespace peck
