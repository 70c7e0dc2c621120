/*
 * Gathers the triangles that a walkable-surface bake works from and hands them to the world's
 * navigation service. CollectGeometry empties the builder, walks the scene from each root for
 * static collider triangles, then appends `extraGeometry`; Bake feeds that result and the settings
 * to the service at once. Activation only queues a request with the service, and deactivation
 * tells it that this surface is gone. Without the collider header, `extraGeometry` is the sole
 * source.
 */
#include "platform/navigation/NavigationSurface.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/navigation/NavigationArea.h"
#include "platform/navigation/Navigation.h"

#if __has_include("platform/physics/Collider.h")
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#define PECK_NAV_HAS_COLLIDERS 1
#endif

namespace peck {

NavMeshBuildSettings NavigationSurface::BuildSettings() const {
  NavMeshBuildSettings s;
  s.agentRadius = agentRadius;
  s.agentHeight = agentHeight;
  s.agentClimb = agentClimb;
  s.agentSlope = agentSlope;
  s.cellSize = cellSize;
  s.minRegionArea = minRegionArea;
  return s;
}

namespace {

#ifdef PECK_NAV_HAS_COLLIDERS
// Static colliders: switched on, not triggers, moving with no body, on a walkable layer. A character
// controller has no body either but walks about, so it is never ground.
void CollectColliders(SceneObject& object, const NavigationSurface& surface, NavMeshBuilder& out,
                      std::vector<Collider*>& colliders, std::vector<Vector3>& vertices, std::vector<int>& indices) {
  // An inactive object ends the walk here, so its whole branch is left out. A layer outside the
  // mask skips just this object's own colliders; its children are still visited.
  if (!object.ActiveInHierarchy()) return;
  if (surface.layerMask.Contains(object.Layer())) {
    // The three vectors are scratch space shared by the whole recursion. That works because the
    // children are visited only after this object's loop has finished with them.
    colliders.clear();
    object.GetComponents<Collider>(colliders);
    for (Collider* c : colliders) {
      if (!c->IsActiveAndEnabled() || c->isTrigger || c->attachedRigidbody() ||
          dynamic_cast<CharacterController*>(c))
        continue;
      // If the area component found here is disabled, the surface's default applies; no search is
      // made further up for an enabled one.
      const NavigationArea* override = object.GetComponentInParent<NavigationArea>();
      const int area = override && override->Enabled() ? override->area : surface.defaultArea;
      vertices.clear();
      indices.clear();
      c->AppendWorldTriangles(vertices, indices);
      out.AddMesh(vertices, indices, area);
    }
  }
  for (Transform* child : object.transform().Children())
    CollectColliders(child->sceneObject(), surface, out, colliders, vertices, indices);
}
#endif

}  // namespace

void NavigationSurface::CollectGeometry(NavMeshBuilder& out) const {
  out.Clear();
#ifdef PECK_NAV_HAS_COLLIDERS
  std::vector<Collider*> colliders;
  std::vector<Vector3> vertices;
  std::vector<int> indices;
  for (SceneObject* root : sceneObject().world().Roots())
    CollectColliders(*root, *this, out, colliders, vertices, indices);
#endif
  const std::vector<float>& v = extraGeometry.Vertices();
  const std::vector<int>& idx = extraGeometry.Indices();
  const std::vector<std::uint8_t>& areas = extraGeometry.Areas();
  // There is one area per triangle, three indices per triangle and three floats per vertex. For t
  // = 2 and k = 1 the index read is idx[7]; if that holds 5, the corner is v[15], v[16], v[17].
  for (std::size_t t = 0; t < areas.size(); ++t) {
    auto at = [&](std::size_t k) {
      const std::size_t i = static_cast<std::size_t>(idx[t * 3 + k]) * 3;
      return Vector3(v[i], v[i + 1], v[i + 2]);
    };
    // These triangles keep the area they were added with; neither `defaultArea` nor the layer mask
    // touches them.
    out.AddTriangle(at(0), at(1), at(2), areas[t]);
  }
}

bool NavigationSurface::Bake() {
  NavMeshBuilder geometry;
  CollectGeometry(geometry);
  return sceneObject().world().Service<Navigation>().Bake(geometry, BuildSettings());
}

void NavigationSurface::OnActivate() { sceneObject().world().Service<Navigation>().RequestBake(*this); }

void NavigationSurface::OnDeactivate() {
  // FindService may give null, unlike the call in OnActivate; with no navigation service there is
  // nothing to tell.
  if (Navigation* nav = sceneObject().world().FindService<Navigation>()) nav->SurfaceGone(*this);
}

// `extraGeometry` is not registered as a field, so code has to fill it before a bake.
PECK_COMPONENT(NavigationSurface) {
  type.Field("agentRadius", &NavigationSurface::agentRadius)
      .Field("agentHeight", &NavigationSurface::agentHeight)
      .Field("agentClimb", &NavigationSurface::agentClimb)
      .Field("agentSlope", &NavigationSurface::agentSlope)
      .Field("layerMask", &NavigationSurface::layerMask)
      .Field("defaultArea", &NavigationSurface::defaultArea)
      .Field("cellSize", &NavigationSurface::cellSize)
      .Field("minRegionArea", &NavigationSurface::minRegionArea)
      .Operation("Bake", &NavigationSurface::Bake);
}

}  // namespace peck
