/*
 * Registers the light's fields and the names of its types, so both can be given by name; no
 * lighting is calculated here.
 */
#include "platform/rendering/Light.h"

#include "platform/Registry.h"

namespace peck {

PECK_COMPONENT(Light) {
  RegisterEnum<LightType>("LightType",
                          {{"Directional", LightType::Directional}, {"Point", LightType::Point}, {"Spot", LightType::Spot}});
  type.Field("type", &Light::type)
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("range", &Light::range)
      .Field("spotAngle", &Light::spotAngle);
}

}  // namespace peck
