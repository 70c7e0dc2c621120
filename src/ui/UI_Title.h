#pragma once
// The title sign.

#include "platform/Component.h"
#include "platform/assets/ValueCurve.h"

namespace peck {

/// Pops in along `fade` whenever it is switched on.
class UI_Title : public Component {
 public:
  ValueCurve fade;  ///< pop curve

  void OnActivate() override;
};

}  // namespace peck
