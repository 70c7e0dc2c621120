#pragma once
// The aim cursor's look: a highlight flag in the cursor's materials while something is in focus.

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace peck {

class Material;
class MeshRenderer;
class SkinnedMeshRenderer;

/// Switches the shader integer "_highlight" of the cursor's materials on and off. On creation every
/// renderer of its set gets its own material copies and, unless `highColor` is black, their
/// "_highlightcolor". The renderer set: `thisRenderer`, or with `multiHighLight` the skinned `renderers`,
/// or with `normalRenderers` too the plain `rend`.
class Highlight : public Component {
 public:
  Ref<MeshRenderer> thisRenderer;                ///< the cursor's renderer
  Color highColor{0, 0, 0, 1};                   ///< highlight colour; black keeps the materials' own
  bool multiHighLight = false;                   ///< use a list of renderers instead of `thisRenderer`
  std::vector<Ref<SkinnedMeshRenderer>> renderers;  ///< the set with `multiHighLight`
  bool normalRenderers = false;                  ///< with `multiHighLight`: the plain renderers `rend`
  std::vector<Ref<MeshRenderer>> rend;           ///< the set with `multiHighLight` and `normalRenderers`

  void OnCreate() override;
  /// Sets "_highlight" to 1.
  void HighlightOn();
  /// Sets "_highlight" to 0.
  void HighlightOff();

 private:
  void Write(int value);
  /// Calls `f` on every renderer of the set that still exists.
  template <class F>
  void ForEachRenderer(F&& f) const;
};

}  // namespace peck
