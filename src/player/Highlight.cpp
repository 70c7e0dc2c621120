#include "player/Highlight.h"

#include "platform/Registry.h"

namespace peck {

void Highlight::HighlightOn() { highlight_ = 1; }

void Highlight::HighlightOff() { highlight_ = 0; }

PECK_COMPONENT(Highlight) {
  type.Field("highColor", &Highlight::highColor)
      .Field("multiHighLight", &Highlight::multiHighLight)
      .Field("normalRenderers", &Highlight::normalRenderers)
      .Operation("HighlightOn", &Highlight::HighlightOn)
      .Operation("HighlightOff", &Highlight::HighlightOff);
}

}  // namespace peck
