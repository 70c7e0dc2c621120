/*
 * Keeps the component type records and finds types, fields, operations and enum values by exact
 * name, giving null when nothing matches. Searches on a type start at the type itself and climb
 * its base links, so a derived field or operation hides a base one of the same name.
 */
#include "platform/Registry.h"

namespace peck {

// ---- Registry ----

Registry& Registry::Get() {
  // Built on the first call, so code that runs during static initialization can already use it.
  static Registry registry;
  return registry;
}

const ComponentType* Registry::Find(std::string_view name) const {
  for (const auto& t : types_)
    if (t->name == name) return t.get();
  return nullptr;
}

std::vector<std::string_view> Registry::Names() const {
  std::vector<std::string_view> names;
  for (const auto& t : types_) names.push_back(t->name);
  return names;
}

ComponentType& Registry::Add(std::string name, std::type_index cppType) {
  auto t = std::make_unique<ComponentType>();
  t->name = std::move(name);
  t->cppType = cppType;
  // Each record has its own heap allocation, so references to it survive growth of the list.
  // Duplicate names are not rejected; Find returns the earliest added.
  types_.push_back(std::move(t));
  return *types_.back();
}

const OperationInfo* Registry::FindObjectOperation(std::string_view name) const {
  static const std::vector<OperationInfo> operations = [] {
    std::vector<OperationInfo> ops;
    ops.push_back(MakeOperation<SceneObject>("SetActive", &SceneObject::SetActive));
    return ops;
  }();
  for (const OperationInfo& op : operations)
    if (op.name == name) return &op;
  return nullptr;
}

const FieldInfo* ComponentType::FindField(std::string_view fieldName) const {
  for (const ComponentType* t = this; t; t = t->base)
    for (const FieldInfo& f : t->fields)
      if (f.name == fieldName) return &f;
  return nullptr;
}

const OperationInfo* ComponentType::FindOperation(std::string_view operationName) const {
  for (const ComponentType* t = this; t; t = t->base)
    for (const OperationInfo& op : t->operations)
      if (op.name == operationName) return &op;
  return nullptr;
}

std::vector<const FieldInfo*> ComponentType::AllFields() const {
  std::vector<const ComponentType*> chain;
  for (const ComponentType* t = this; t; t = t->base) chain.push_back(t);
  std::vector<const FieldInfo*> all;
  // The chain was gathered from derived to base, so walking it backwards lists base fields first.
  // A field name declared at two levels appears twice.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const FieldInfo& f : (*it)->fields) all.push_back(&f);
  return all;
}

// Compares record addresses, not names; a type counts as being itself.
bool ComponentType::IsA(const ComponentType& other) const {
  for (const ComponentType* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

std::vector<std::string_view> ComponentType::OperationNames() const {
  std::vector<std::string_view> names;
  // Derived operations come first here, the reverse of the order in AllFields.
  for (const ComponentType* t = this; t; t = t->base)
    for (const OperationInfo& op : t->operations) names.push_back(op.name);
  return names;
}

const std::pair<std::string, int>* EnumInfo::Find(std::string_view valueName) const {
  for (const auto& v : values)
    if (v.first == valueName) return &v;
  return nullptr;
}

}  // namespace peck
