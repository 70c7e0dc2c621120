/*
 * Keeps a radar marker pointing at its pickup. Activation hangs the marker at the centre of the
 * HUD's radar with its mesh at scale 0; from then on OnFrame works out the pickup's angle and
 * height, chooses a look from them and sets the mesh scale by distance. The limits come from the
 * HUD, so without a HUD or radar root a newly activated marker stays invisible.
 */
#include "match/RadarElement.h"

#include <cmath>

#include "platform/Math.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/assets/Mesh.h"
#include "platform/rendering/MeshFilter.h"
#include "player/PlayerManager.h"
#include "ui/PlayerUI.h"

namespace peck {
namespace {

const PlayerUI* Hud() {
  const PlayerManager* player = PlayerManager::Instance();
  return player ? player->ui.Get() : nullptr;
}

Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }

}  // namespace

// Every element hangs under the radar while it is switched on: the radar keeps room for each one made
// (copies made switched off included).
void RadarElement::OnAttach() {
  const PlayerUI* hud = Hud();
  if (SceneObject* root = hud ? hud->radar.Get() : nullptr) root->transform().ReserveChildren(1);
}

void RadarElement::OnActivate() {
  const PlayerUI* hud = Hud();
  if (SceneObject* root = hud ? hud->radar.Get() : nullptr) {
    Transform& t = transform();
    // The marker's own placement is not kept: position, rotation and scale are reset under the
    // radar, so the local turn set in OnFrame counts from the radar's heading.
    t.SetParent(&root->transform(), false);
    t.SetLocalPositionAndRotation(Vector3{}, Quaternion::Identity());
    t.SetLocalScale(Vector3::One());
  }
  // The first frame sizes the mesh.
  if (MeshFilter* filter = mesh.Get()) filter->transform().SetLocalScale(Vector3{});
}

void RadarElement::OnFrame() {
  const SceneObject* pickup = parentObject.Get();
  if (!pickup) {
    SceneObject::Destroy(&sceneObject());
    return;
  }
  const PlayerUI* hud = Hud();
  const SceneObject* root = hud ? hud->radar.Get() : nullptr;
  if (!root) return;
  const Vector3 pickupPosition = pickup->transform().Position();
  const Transform& radar = root->transform();

  // Heights are dropped before normalising, so a pickup far above or below does not distort the
  // horizontal angle.
  const Vector3 to = (Flat(pickupPosition) - Flat(radar.Position())).Normalized();
  const Vector3 from = Flat(radar.Forward()).Normalized();
  angle = Vector3::SignedAngle(from, to, Vector3::Up());
  height = pickupPosition.y - transform().Position().y;

  // A root was found, so hud is not null here. With a radarAngle of 90 half is 45: a pickup at 30
  // degrees turns the marker by 30, one at -100 holds it at -45 with the left look. Exactly 45
  // already counts as out of view.
  const float half = hud->radarAngle / 2;
  MeshFilter* filter = mesh.Get();
  const Mesh* look = nullptr;
  if (std::fabs(angle) < half) {
    transform().SetLocalRotation(Quaternion::Euler({0, angle, 0}));
    // With a radarHeight of 2, a height of 3 shows `over`, -3 shows `under`, and exactly 2 still
    // `standard`.
    if (std::fabs(height) > hud->radarHeight) look = height > 0 ? over : under;
    else look = standard;
  } else {
    transform().SetLocalRotation(Quaternion::Euler({0, angle < 0 ? -half : half, 0}));
    look = angle < 0 ? left : right;
  }
  if (!filter) return;
  filter->mesh = look;
  const float distance = Vector3::Distance(transform().Position(), pickupPosition);
  // Nearer pickups look larger. With a radarScaling of 2 and a maxScale of 1, a distance of 4
  // gives 0.5, a distance of 100 gives 0.02, raised to 0.05, and 0.5 gives 4, cut to 1. Distance 0
  // takes maxScale and avoids the division.
  const float scale = distance > 0 ? hud->radarScaling / distance : maxScale;
  filter->transform().SetLocalScale(Vector3::One() * Mathf::Clamp(scale, 0.05f, maxScale));
}

PECK_COMPONENT(RadarElement) {
  type.Field("parentObject", &RadarElement::parentObject)
      .Field("standard", &RadarElement::standard)
      .Field("over", &RadarElement::over)
      .Field("under", &RadarElement::under)
      .Field("left", &RadarElement::left)
      .Field("right", &RadarElement::right)
      .Field("mesh", &RadarElement::mesh)
      .Field("angle", &RadarElement::angle)
      .Field("height", &RadarElement::height)
      .Field("maxScale", &RadarElement::maxScale);
}

}  // namespace peck
