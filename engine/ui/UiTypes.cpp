/*
 * Describes the canvas components to the type registry by field name and connects button clicks to
 * named operations on other objects. A click arrives at InvokeBound, which finds a component of
 * the target that has the operation, picks the stored argument of the matching kind and lets the
 * registry make the call. The load check on Button searches with the same OperationOwner, so
 * loading and clicking agree on what can be reached.
 */
#include "engine/ui/UiTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// The first component of the target object that has the operation.
Component* OperationOwner(const BoundCall& call, ArgKind* kind) {
  GameObject* go = call.target.Get();
  if (!go) return nullptr;
  // Component order decides when several have the operation: the first one not destroyed wins. The
  // load check passes a null kind because it needs only the owner.
  for (auto& c : go->components())
    if (!c->IsDestroyed() && TypeRegistry::HasOperation(*c, call.operation, kind)) return c.get();
  return nullptr;
}

// A BoundCall carries a value for each kind at once; the operation's own kind selects which one is
// used, and the others are ignored. An operation without an argument gets a default Argument.
Argument ArgumentFor(const BoundCall& call, ArgKind kind) {
  switch (kind) {
    case ArgKind::Int: return call.intArgument;
    case ArgKind::Float: return call.floatArgument;
    case ArgKind::Bool: return call.boolArgument;
    case ArgKind::String: return call.stringArgument;
    case ArgKind::None: break;
  }
  return {};
}

bool InvokeBound(const BoundCall& call, std::string* error) {
  // Checked before the owner search because the message below reads the target's name. The search
  // runs again on every click, since the target or its components may have gone since loading.
  if (!call.target) {
    if (error) *error = "its target object is gone or was never set";
    return false;
  }
  ArgKind kind = ArgKind::None;
  Component* owner = OperationOwner(call, &kind);
  if (!owner) {
    if (error) *error = "no component of " + call.target->name + " has the operation " + call.operation;
    return false;
  }
  return TypeRegistry::Invoke(*owner, call.operation, ArgumentFor(call, kind), error);
}

}  // namespace

void RegisterUiTypes() {
  // Installs the function that carries out button calls. Assigning the same pointer again changes
  // nothing.
  Button::invokeHook = &InvokeBound;
  // The element type of Button's onClick list, described field by field like the components.
  TypeRegistry::RegisterStruct<BoundCall>("BoundCall")
      .Field("target", &BoundCall::target)
      .Field("operation", &BoundCall::operation)
      .Field("intArgument", &BoundCall::intArgument)
      .Field("floatArgument", &BoundCall::floatArgument)
      .Field("boolArgument", &BoundCall::boolArgument)
      .Field("stringArgument", &BoundCall::stringArgument);
  // The quoted names are the keys the registry knows these fields by, separate from the C++
  // members: renaming a member leaves the key alone, while changing a string changes what data
  // must say.
  TypeRegistry::Register<RectTransform>("RectTransform")
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta);
  TypeRegistry::Register<Canvas>("Canvas")
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("worldCamera", &Canvas::worldCamera)
      .Field("followWorld", &Canvas::followWorld);
  TypeRegistry::Register<CanvasGroup>("CanvasGroup")
      .Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  TypeRegistry::Register<Image>("Image")
      .Field("color", &Image::color).NeedsAlpha()
      .Field("cornerRadius", &Image::cornerRadius)
      .Field("raycastTarget", &Image::raycastTarget);
  TypeRegistry::Register<Text>("Text")
      .Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("color", &Text::color).NeedsAlpha()
      .Field("alignment", &Text::alignment)
      .Field("wrap", &Text::wrap)
      .Field("raycastTarget", &Text::raycastTarget);
  // The load hook goes through every call and reports each bad one, instead of stopping at the
  // first.
  TypeRegistry::Register<Button>("Button")
      .Field("interactable", &Button::interactable)
      .Field("onClick", &Button::onClick)
      .OnLoaded([](Button& b, LoadContext& ctx) {
        // A click that can never reach its operation is a scene mistake, found at load.
        for (size_t i = 0; i < b.onClick.size(); ++i) {
          const BoundCall& call = b.onClick[i];
          // Lives for one pass of the loop, so an error is tied to its own entry, for example
          // onClick[2] for the third call.
          FieldScope scope(ctx, "onClick[" + std::to_string(i) + "]");
          if (!call.target) ctx.Error("the call has no target object");
          else if (!OperationOwner(call, nullptr))
            ctx.Error("no component of " + call.target->name + " has the operation \"" + call.operation + "\"");
        }
      });
}

}  // namespace engine
