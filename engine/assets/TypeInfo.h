#pragma once
// The records of the type registry: what is known of one registered type, its
// fields and its bound operations.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/assets/LoadContext.h"

namespace engine {

class CloneMap;
class Component;

// The argument of a bound operation call: none, int, float, bool or text.
using Argument = std::variant<std::monostate, int, float, bool, std::string>;
// Which argument an operation takes.
enum class ArgKind { None, Int, Float, Bool, String };

// What a field's check after loading reports through. Its messages start with the field's name
// ("'_tower' must be set"), and the load is told which field each is about: a mistake in a field
// that an instance's override set is that file's, and a check that finds a field unset says
// nothing new when the field's own value was already refused.
class FieldReport {
 public:
  FieldReport(LoadContext& ctx, const std::string& field) : context(ctx), field_(field) {}
  // Reports "'field' <text>".
  void Error(const std::string& text) const { context.FieldError(field_, "'" + field_ + "' " + text); }
  // Reports "'field': <text>", for a sentence of its own about what the field leads to.
  void Explain(const std::string& text) const { context.FieldError(field_, "'" + field_ + "': " + text); }
  // Reports "'field[i]' <text>", about one entry of a list.
  void EntryError(size_t i, const std::string& text) const {
    const std::string entry = field_ + "[" + std::to_string(i) + "]";
    context.FieldError(entry, "'" + entry + "' " + text);
  }
  // The load, for a message about more than this field.
  LoadContext& context;

 private:
  const std::string& field_;
};

// A field that a scene file may set. `object` points at the registered type.
struct FieldInfo {
  std::string name;
  std::function<std::string()> describe;                         // kind, for messages
  std::function<void(void* object, const Json&, LoadContext&)> load;
  std::function<void(void* object, const CloneMap&)> remap;      // empty when the field holds no handles
  bool holdsColor = false;   // the field is a colour or a list of colours
  bool needsAlpha = false;   // a colour here must give all four channels
  std::type_index wants = typeid(void);  // the asset or component type a reference names; void when none
  std::function<std::string(const void* object)> show;  // the field's value as listings write it
  std::function<std::string()> showDefault;  // what a fresh object holds, for listings; empty when none can be made
  // A scene must set it (TypeBuilder's Required): the listing says so, and a load that leaves it
  // unset is refused.
  bool required = false;
  // What the value must be once references are resolved, in the order registered; each reports
  // what it refuses.
  std::vector<std::function<void(const void* object, const FieldReport&)>> checks;
};

// An operation that buttons and animation events call by name.
struct OperationInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(void* object, const Argument&)> call;  // argument already of kind `arg`
};

// Everything registered about one type.
struct TypeInfo {
  enum class Kind { Component, Struct };
  TypeInfo(std::string n, std::type_index t, Kind k) : name(std::move(n)), type(t), kind(k) {}

  std::string name;
  std::type_index type;
  Kind kind;
  std::function<std::unique_ptr<Component>()> create;   // components a scene can add (not abstract)
  std::function<void*(Component&)> cast;                // component to the registered type, or nullptr
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  std::vector<std::function<void(void* object, LoadContext&)>> onLoaded;  // after references resolve

  // The field of that name, or nullptr.
  const FieldInfo* FindField(const std::string& fieldName) const;
  // The operation of that name, or nullptr.
  const OperationInfo* FindOperation(const std::string& opName) const;

 private:
  friend class TypeRegistry;
  template <class T>
  friend class TypeBuilder;
  std::unordered_map<std::string, size_t> fieldIndex_;
};

// How one C++ field type loads from JSON (FieldCodecs.h holds the kinds).
template <class M, class Enable = void>
struct FieldCodec;

}  // namespace engine
