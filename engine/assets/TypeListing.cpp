/*
 * Turns the type registry's records into the plain text listing for scene authors. ListTypes picks
 * one entry or takes them all, sorts them by name and hands each to PrintType, which writes a
 * heading, a line per field and one line of operations. The small label functions supply the
 * wording, asking the registry whether a type is also an asset kind.
 */
#include "engine/assets/TypeListing.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/assets/TypeRegistry.h"

namespace engine {

namespace {

const char* ArgSignature(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "()";
    case ArgKind::Int: return "(int)";
    case ArgKind::Float: return "(float)";
    case ArgKind::Bool: return "(bool)";
    case ArgKind::String: return "(string)";
  }
  return "(?)";
}

// A data asset is a struct whose asset kind carries the same name, which is how it is told from a
// plain value. A component without a create function is listed as abstract.
std::string KindLabel(const TypeInfo& t) {
  if (t.kind == TypeInfo::Kind::Struct)
    return TypeRegistry::AssetKindOf(t.type) == t.name ? "asset file {\"type\": \"" + t.name + "\", \"fields\": {...}}"
                                                       : "value, written as an object of its fields";
  return t.create ? "component" : "abstract component (name one of the types built on it)";
}

// The order matters: asset kinds come first, then the two engine types with wording of their own,
// and what is left is taken as a component. A field that names nothing has void here and gets an
// empty label.
std::string WantsLabel(std::type_index wants) {
  if (wants == typeid(void)) return "";
  const std::string name = TypeRegistry::NameOf(wants);
  if (TypeRegistry::HasAssetKind(wants)) return "a " + name + " file";
  if (wants == typeid(GameObject)) return "an object path or a template file";
  if (wants == typeid(Transform)) return "an object path";
  return "an object path to an object with " + name;
}

void PrintType(std::ostream& out, const TypeInfo& t) {
  out << t.name << ": " << KindLabel(t) << "\n";
  if (t.fields.empty()) out << "  no fields\n";
  for (const FieldInfo& f : t.fields) {
    std::string kind = f.describe();
    const std::string loose = "[r, g, b(, a)] or \"#RRGGBB(AA)\"";
    // The searched text must match the field kind's own description letter for letter, or the
    // looser wording stays. Only the first occurrence is replaced, so a list's surrounding words
    // survive.
    if (const size_t at = kind.find(loose); f.needsAlpha && at != std::string::npos)
      kind.replace(at, loose.size(), "[r, g, b, a] or \"#RRGGBBAA\"");
    out << "  " << f.name << ": " << kind;
    if (f.holdsColor) out << (f.needsAlpha ? "; 4 channels (its alpha is drawn)" : "; 3 or 4 channels (alpha 1 when left out)");
    if (f.showDefault) out << "; default " << f.showDefault();
    if (f.required) out << "; required";
    if (const std::string w = WantsLabel(f.wants); !w.empty()) out << "; names " << w;
    out << "\n";
  }
  if (!t.operations.empty()) {
    out << "  operations:";
    for (const OperationInfo& o : t.operations) out << " " << o.name << ArgSignature(o.arg);
    out << "\n";
  }
}

}  // namespace

bool ListTypes(std::ostream& out, const std::string& only) {
  std::vector<const TypeInfo*> types = TypeRegistry::All();
  if (!only.empty()) {
    const TypeInfo* t = TypeRegistry::Find(only);
    // Leaves before anything is written, so the caller can report the unknown name itself.
    if (!t) return false;
    types = {t};
  }
  std::sort(types.begin(), types.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
  for (size_t i = 0; i < types.size(); ++i) {
    if (i) out << "\n";
    PrintType(out, *types[i]);
  }
  return true;
}

}  // namespace engine
