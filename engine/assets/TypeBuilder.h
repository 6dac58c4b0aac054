#pragma once
// The registration helpers: the chained builder that TypeRegistry::Register
// returns, which records a type's fields, operations and post-load callbacks.
// Include engine/assets/TypeRegistry.h, which brings this in.
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/assets/FieldTraits.h"
#include "engine/assets/TypeInfo.h"
#include "engine/assets/TypeRegistry.h"

namespace engine {

template <class T, class M, class C>
class FieldBuilder;

namespace detail {
// A reference or an asset, which a scene may leave unset.
template <class M> struct IsReference : std::false_type {};
template <class U> struct IsReference<Handle<U>> : std::true_type {};
template <class A> struct IsReference<std::shared_ptr<A>> : std::true_type {};
// A list, whose entries a rule may count.
template <class M> struct IsList : std::false_type {};
template <class X> struct IsList<std::vector<X>> : std::true_type {};
// A number as an author wrote it: 0.1 rather than 0.100000.
template <class V>
std::string NumberText(V value) {
  std::ostringstream s;
  s << value;
  return s.str();
}
}  // namespace detail

// Chained registration of one type's fields, operations and post-load callbacks.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(&info) {}

  // A field set by scene files; member may belong to a base class of T. What follows it up to
  // the next Field (Required, AtLeast, Check, NeedsAlpha...) is about this field.
  template <class M, class C>
  FieldBuilder<T, M, C> Field(const std::string& name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the registered type or a base");
    static_assert(!std::is_const_v<M>, "a scene cannot set a const member");
    using Codec = FieldCodec<M>;
    FieldInfo f;
    f.name = name;
    f.describe = [] { return Codec::Describe(); };
    f.load = [member](void* obj, const Json& j, LoadContext& ctx) {
      Codec::Load(static_cast<T*>(obj)->*member, j, ctx);
    };
    if constexpr (Codec::kHasHandles)
      f.remap = [member](void* obj, const CloneMap& map) { Codec::Remap(static_cast<T*>(obj)->*member, map); };
    f.show = [member](const void* obj) { return detail::Show(static_cast<const T*>(obj)->*member); };
    f.showDefault = FreshValue(f.show);
    f.holdsColor = detail::HoldsColor<M>::value;
    f.wants = detail::Wants<M>::type();
    AddField(std::move(f));
    return FieldBuilder<T, M, C>(*this, member);
  }

  // Marks the colour field added last as one whose alpha is drawn: a value must give four channels.
  TypeBuilder& NeedsAlpha() {
    if (!lastField_ || !lastField_->holdsColor)
      throw std::logic_error(info_->name + ": NeedsAlpha() must follow the Field of a colour");
    lastField_->needsAlpha = true;
    return *this;
  }

  // An operation callable by name: void(), void(int), void(float), void(bool), void(string).
  template <class C, class... A>
  TypeBuilder& Operation(const std::string& name, void (C::*fn)(A...)) {
    return AddOperation<C, A...>(name, [fn](T& self, auto&&... a) { (self.*fn)(std::forward<decltype(a)>(a)...); });
  }
  // The same for const operations.
  template <class C, class... A>
  TypeBuilder& Operation(const std::string& name, void (C::*fn)(A...) const) {
    return AddOperation<C, A...>(name, [fn](T& self, auto&&... a) { (self.*fn)(std::forward<decltype(a)>(a)...); });
  }

  // Takes over the fields and operations registered for base class B (register B first).
  template <class B>
  TypeBuilder& Base();

  // A callback after the fields are set and every reference is resolved, for a
  // type that derives state from its fields (a collider rebuilding its shape).
  // fn is callable as fn(T&) or fn(T&, LoadContext&) (the latter may report mistakes).
  template <class F>
  TypeBuilder& OnLoaded(F fn) {
    info_->onLoaded.push_back([fn](void* obj, LoadContext& ctx) {
      T& self = *static_cast<T*>(obj);
      if constexpr (std::is_invocable_v<F, T&, LoadContext&>) std::invoke(fn, self, ctx);
      else std::invoke(fn, self);
    });
    return *this;
  }

  // The entry being built.
  const TypeInfo& info() const { return *info_; }

 protected:
  // The field added last; null before the first.
  FieldInfo* lastField() const { return lastField_; }

 private:
  // The value a fresh T holds, shown through show; empty when T cannot be made alone.
  static std::function<std::string()> FreshValue(const std::function<std::string(const void*)>& show) {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      return [show] {
        auto fresh = std::make_unique<T>();
        return show(fresh.get());
      };
    else
      return {};
  }
  void AddField(FieldInfo f) {
    auto it = info_->fieldIndex_.find(f.name);
    if (it != info_->fieldIndex_.end()) {
      info_->fields[it->second] = std::move(f);  // a derived type may re-register a base field
      lastField_ = &info_->fields[it->second];
      return;
    }
    info_->fieldIndex_[f.name] = info_->fields.size();
    info_->fields.push_back(std::move(f));
    lastField_ = &info_->fields.back();
  }
  template <class C, class... A, class Call>
  TypeBuilder& AddOperation(const std::string& name, Call call);

  TypeInfo* info_;
  FieldInfo* lastField_ = nullptr;  // valid until the next field is added
};

// The builder right after a Field: the rules of that field's value, written where the field is
// named. Every rule runs once references are resolved, before the type's OnLoaded callbacks; its
// message starts with the field's name, and the load knows which field it is about.
template <class T, class M, class C>
class FieldBuilder : public TypeBuilder<T> {
 public:
  FieldBuilder(const TypeBuilder<T>& type, M C::*member) : TypeBuilder<T>(type), member_(member) {}

  // Marks the colour field as one whose alpha is drawn: a value must give four channels.
  FieldBuilder& NeedsAlpha() {
    TypeBuilder<T>::NeedsAlpha();
    return *this;
  }

  // A scene must set this reference or asset, or give this list at least `least` entries;
  // otherwise "'field' <text>". The listing marks the field required.
  FieldBuilder& Required(const std::string& text = "must be set", size_t least = 1) {
    static_assert(detail::IsReference<M>::value || detail::IsList<M>::value,
                  "Required is for a reference, an asset or a list");
    this->lastField()->required = true;
    if constexpr (detail::IsList<M>::value) {
      return Check([text, least](const M& value, const FieldReport& r) {
        if (value.size() < least) r.Error(text);
      });
    } else {
      return Check([text](const M& value, const FieldReport& r) {
        if (!value) r.Error(text);
      });
    }
  }
  // Every entry of this list of references must be set; otherwise "'field[i]' <text>".
  FieldBuilder& EachSet(const std::string& text = "must be set") {
    static_assert(detail::IsList<M>::value && detail::IsReference<typename M::value_type>::value,
                  "EachSet is for a list of references or assets");
    return Check([text](const M& list, const FieldReport& r) {
      for (size_t i = 0; i < list.size(); ++i)
        if (!list[i]) r.EntryError(i, text);
    });
  }
  // For a number the code uses as a length, a duration, a speed or a count, where a smaller value
  // cannot make sense: "'field' is -1, but must be 0 or more: <why>", where why says what the
  // number is and what goes wrong below the limit.
  FieldBuilder& AtLeast(M least, const std::string& why) {
    static_assert(std::is_arithmetic_v<M>, "AtLeast is for a number");
    return Check([least, why](const M& value, const FieldReport& r) {
      if (!(value >= least))
        r.Error("is " + detail::NumberText(value) + ", but must be " + detail::NumberText(least) + " or more: " + why);
    });
  }
  // The same for a number that must be above floor (a zero stops what the number drives).
  FieldBuilder& Above(M floor, const std::string& why) {
    static_assert(std::is_arithmetic_v<M>, "Above is for a number");
    return Check([floor, why](const M& value, const FieldReport& r) {
      if (!(value > floor))
        r.Error("is " + detail::NumberText(value) + ", but must be above " + detail::NumberText(floor) + ": " + why);
    });
  }
  // Any other rule of the value: fn(const M& value, const FieldReport&), or
  // fn(const T& owner, const M& value, const FieldReport&) for one that looks at the owner too.
  template <class F>
  FieldBuilder& Check(F fn) {
    this->lastField()->checks.push_back([fn, member = member_](const void* object, const FieldReport& r) {
      const T& owner = *static_cast<const T*>(object);
      if constexpr (std::is_invocable_v<F, const T&, const M&, const FieldReport&>) fn(owner, owner.*member, r);
      else fn(owner.*member, r);
    });
    return *this;
  }

 private:
  M C::*member_;
};

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
  static_assert(std::is_base_of_v<B, T>, "Base<B> needs B to be a base of the registered type");
  const TypeInfo* base = TypeRegistry::Find(typeid(B));
  if (!base) throw std::logic_error("register " + detail::CppName(typeid(B)) + " before " + info_->name);
  // The base's accessors expect a B*; adjust the pointer on the way in.
  auto toBase = [](void* obj) -> void* { return static_cast<B*>(static_cast<T*>(obj)); };
  for (const FieldInfo& bf : base->fields) {
    FieldInfo f = bf;
    f.load = [load = bf.load, toBase](void* obj, const Json& j, LoadContext& ctx) { load(toBase(obj), j, ctx); };
    if (bf.remap) f.remap = [remap = bf.remap, toBase](void* obj, const CloneMap& m) { remap(toBase(obj), m); };
    f.show = [show = bf.show, toBase](const void* obj) { return show(toBase(const_cast<void*>(obj))); };
    f.checks.clear();
    for (const auto& check : bf.checks)
      f.checks.push_back(
          [check, toBase](const void* obj, const FieldReport& r) { check(toBase(const_cast<void*>(obj)), r); });
    f.showDefault = FreshValue(f.show);  // the derived type's own defaults, though the base may be abstract
    AddField(std::move(f));
  }
  for (const OperationInfo& bo : base->operations) {
    OperationInfo o = bo;
    o.call = [call = bo.call, toBase](void* obj, const Argument& a) { call(toBase(obj), a); };
    info_->operations.push_back(std::move(o));
  }
  for (const auto& cb : base->onLoaded)
    info_->onLoaded.push_back([cb, toBase](void* obj, LoadContext& ctx) { cb(toBase(obj), ctx); });
  return *this;
}

template <class T>
template <class C, class... A, class Call>
TypeBuilder<T>& TypeBuilder<T>::AddOperation(const std::string& name, Call call) {
  static_assert(std::is_base_of_v<C, T>, "the operation must belong to the registered type or a base");
  static_assert(sizeof...(A) <= 1, "bound operations take at most one argument");
  OperationInfo op;
  op.name = name;
  if constexpr (sizeof...(A) == 0) {
    op.arg = ArgKind::None;
    op.call = [call](void* obj, const Argument&) { call(*static_cast<T*>(obj)); };
  } else {
    using P = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<A...>>>;
    if constexpr (std::is_same_v<P, int>) op.arg = ArgKind::Int;
    else if constexpr (std::is_same_v<P, float>) op.arg = ArgKind::Float;
    else if constexpr (std::is_same_v<P, bool>) op.arg = ArgKind::Bool;
    else if constexpr (std::is_same_v<P, std::string>) op.arg = ArgKind::String;
    else static_assert(sizeof(P) == 0, "bound operations take int, float, bool or std::string");
    op.call = [call](void* obj, const Argument& a) { call(*static_cast<T*>(obj), std::get<P>(a)); };
  }
  for (auto& existing : info_->operations)
    if (existing.name == name) {
      existing = std::move(op);
      return *this;
    }
  info_->operations.push_back(std::move(op));
  return *this;
}

}  // namespace engine
