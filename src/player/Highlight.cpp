/*
 * Tints the chosen renderers' materials once on creation, then switches their highlight flag on
 * request. Both steps choose the renderers by the same two flags.
 */
#include "player/Highlight.h"

#include "platform/Registry.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/rendering/SkinnedMeshRenderer.h"

namespace peck {

// `normalRenderers` counts only together with `multiHighLight`. Both renderer types reach `f` as
// their common base, so one generic callable serves either list.
template <class F>
void Highlight::ForEachRenderer(F&& f) const {
  if (!multiHighLight) {
    if (MeshRenderer* r = thisRenderer.Get()) f(*r);
  } else if (normalRenderers) {
    for (const Ref<MeshRenderer>& r : rend)
      if (MeshRenderer* live = r.Get()) f(*live);
  } else {
    for (const Ref<SkinnedMeshRenderer>& r : renderers)
      if (SkinnedMeshRenderer* live = r.Get()) f(*live);
  }
}

void Highlight::OnCreate() {
  // Own copies, so the highlight never shows on other objects that share the cursor's materials.
  // Black is opaque black only: a clear or half-transparent black still tints.
  const bool tint = highColor != Color::Black();
  // The walk runs even without a tint, because asking for `materials()` is what gives each
  // renderer its own copies.
  ForEachRenderer([&](Renderer& r) {
    for (Material* m : r.materials())
      if (m && tint) m->SetColor("_highlightcolor", highColor);
  });
}

void Highlight::Write(int value) {
  if (!multiHighLight) {
    // A single renderer is written through `material()` alone, whereas the lists write to every
    // material of each renderer.
    if (MeshRenderer* r = thisRenderer.Get())
      if (Material* m = r->material()) m->SetInt("_highlight", value);
    return;
  }
  ForEachRenderer([&](Renderer& r) {
    for (Material* m : r.materials())
      if (m) m->SetInt("_highlight", value);
  });
}

void Highlight::HighlightOn() { Write(1); }

void Highlight::HighlightOff() { Write(0); }

PECK_COMPONENT(Highlight) {
  type.Field("thisRenderer", &Highlight::thisRenderer)
      .Field("highColor", &Highlight::highColor)
      .Field("multiHighLight", &Highlight::multiHighLight)
      .Field("renderers", &Highlight::renderers)
      .Field("normalRenderers", &Highlight::normalRenderers)
      .Field("rend", &Highlight::rend)
      .Operation("HighlightOn", &Highlight::HighlightOn)
      .Operation("HighlightOff", &Highlight::HighlightOff);
}

}  // namespace peck
