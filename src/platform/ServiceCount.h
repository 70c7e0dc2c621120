#pragma once
// A component counted in its service's list from the moment it is put on its object until it is destroyed,
// switched on or not (see ComponentList::Count), so that the list has room for it before it first runs.

#include "platform/Component.h"
#include "platform/ComponentList.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace peck {

/// Counts `component` in `list` of its world's `Service` when the service exists (it is not made early for
/// the count). Returns whether it was counted, for UncountInService.
template <class Service, class T>
bool CountInService(Component& component, ComponentList<T> Service::*list) {
  Service* service = component.sceneObject().world().template FindService<Service>();
  if (!service) return false;
  (service->*list).Count();
  return true;
}

template <class Service, class T>
void UncountInService(Component& component, ComponentList<T> Service::*list, bool counted) {
  if (!counted) return;
  if (Service* service = component.sceneObject().world().template FindService<Service>()) (service->*list).Uncount();
}

}  // namespace peck
