/*
 * Places canvas elements on the screen, turns pointer presses and releases into button clicks, and
 * emits the quads to draw. Canvases register with the scene's module on enabling, and each Layout
 * walks their trees to rebuild elements_, a flat list in drawing order with group alpha and flags
 * already combined. Hit tests read that list backwards and drawing reads it forwards, so both
 * depend on the latest Layout. PreUpdate and BuildOverlay each run Layout first; direct callers of
 * Raycast, PointerDown or PointerUp must do so themselves.
 */
#include "engine/ui/CanvasModule.h"

#include <algorithm>
#include <string>

#include "engine/core/Diagnostics.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

// ---- Rect transform and canvas ----

UiRect RectTransform::Resolve(const UiRect& p) const {
  float ax0 = p.x + anchorMin.x * p.width, ay0 = p.y + anchorMin.y * p.height;
  float ax1 = p.x + anchorMax.x * p.width, ay1 = p.y + anchorMax.y * p.height;
  // With default anchors, pivot and size in a 1080 x 1920 parent, the anchor box shrinks to the
  // point (540, 960), the size is 100 x 100 and the corner lands at (490, 910).
  float w = (ax1 - ax0) + sizeDelta.x, h = (ay1 - ay0) + sizeDelta.y;
  // The anchor reference point is the pivot's place within the anchor box.
  float rx = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
  float ry = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
  return {rx - pivot.x * w, ry - pivot.y * h, w, h};
}

void RectTransform::Stretch() {
  anchorMin = {0, 0, 0};
  anchorMax = {1, 1, 0};
  sizeDelta = {0, 0, 0};
  anchoredPosition = {0, 0, 0};
}

float Canvas::ScaleFor(int width, int height) const {
  // For a 540 x 1200 screen and the default reference the ratios are 0.5 and 0.625; 0.5 wins, and
  // Layout's root becomes 1080 x 2400 reference pixels.
  float rw = referenceResolution.x > 0 ? width / referenceResolution.x : 1;
  float rh = referenceResolution.y > 0 ? height / referenceResolution.y : 1;
  // The floor keeps the result above zero, because Layout and CentreOnWorld divide by it.
  return std::max(std::min(rw, rh), 1e-4f);
}

bool Canvas::UseMainCamera() {
  worldCamera = Camera::main(scene());
  return static_cast<bool>(worldCamera);
}

void Canvas::OnEnable() { scene().Module<CanvasModule>().Add(this); }
void Canvas::OnDisable() {
  if (auto* m = scene().FindModule<CanvasModule>()) m->Remove(this);
}

// ---- Button ----

void Button::Click() {
  if (clickHook) clickHook();
  for (const BoundCall& call : onClick) {
    std::string why;
    if (!invokeHook) why = "no operation registry is installed";
    else if (invokeHook(call, &why)) continue;
    Diagnose(DiagLevel::Warning, ObjectPath(gameObject()), "button call " + call.operation + " skipped: " + why);
  }
  // A copy: a listener may add or remove listeners.
  auto listeners = listeners_;
  for (auto& fn : listeners) fn();
}

// ---- Module ----

void CanvasModule::Add(Canvas* c) {
  // A canvas registered twice would have its elements laid out and drawn twice.
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void CanvasModule::Remove(Canvas* c) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end());
  elements_.clear();  // may point into the canvas; the next layout rebuilds them
}

float CanvasModule::EffectiveAlpha(const GameObject& obj) {
  float a = 1;
  for (const GameObject* g = &obj; g;) {
    // Groups multiply from obj up to the root: 0.5 under 0.5 gives 0.25. Disabled groups count as
    // absent.
    for (auto* grp : g->GetComponents<CanvasGroup>())
      if (grp->enabled()) a *= std::clamp(grp->alpha, 0.0f, 1.0f);  // as the layout reads it
    Transform* p = g->transform().parent();
    g = p ? &p->gameObject() : nullptr;
  }
  return a;
}

bool CanvasModule::EffectiveInteractable(const GameObject& obj) {
  for (const GameObject* g = &obj; g;) {
    for (auto* grp : g->GetComponents<CanvasGroup>())
      if (grp->enabled() && !grp->interactable) return false;
    Transform* p = g->transform().parent();
    g = p ? &p->gameObject() : nullptr;
  }
  return true;
}

void CanvasModule::LayoutTree(GameObject& go, Canvas& canvas, const UiRect& parentRef, float scale, float alpha,
                              bool inter, bool blocks) {
  // Stops the whole branch, so descendants of an inactive object get no element either.
  if (!go.activeInHierarchy()) return;
  UiRect ref = parentRef;
  // A canvas's own RectTransform is ignored, since its area comes from the screen. An object
  // without a RectTransform hands its parent's rect on unchanged.
  if (auto* rt = go.GetComponent<RectTransform>(); rt && !go.GetComponent<Canvas>()) ref = rt->Resolve(parentRef);
  for (auto* grp : go.GetComponents<CanvasGroup>()) {
    if (!grp->enabled()) continue;
    // alpha, inter and blocks are by-value parameters, so a group affects this object and its
    // descendants but not its siblings.
    alpha *= std::clamp(grp->alpha, 0.0f, 1.0f);
    inter = inter && grp->interactable;
    blocks = blocks && grp->blocksRaycasts;
  }
  UiElement e;
  e.object = &go;
  e.canvas = &canvas;
  // Only the stored rect is in screen pixels; the recursion below passes ref on unscaled,
  // otherwise scale would be applied again at each level.
  e.rect = {ref.x * scale, ref.y * scale, ref.width * scale, ref.height * scale};
  e.scale = scale;
  e.alpha = alpha;
  e.interactable = inter;
  e.blocksRaycasts = blocks;
  // Added before its children, so a parent is drawn beneath them and hit after them.
  elements_.push_back(e);
  for (Transform* c : go.transform().children()) LayoutTree(c->gameObject(), canvas, ref, scale, alpha, inter, blocks);
}

namespace {

// Moves a world-following canvas's root area (reference pixels, the screen's size) so that its
// centre is the screen point of the canvas's world position; false while that point is behind
// the camera or there is no camera to see it through.
bool CentreOnWorld(const Canvas& c, int width, int height, float scale, UiRect& root) {
  const Camera* cam = c.worldCamera ? c.worldCamera.Get() : Camera::main(c.scene());
  if (!cam) return false;
  const Vec3 p = cam->WorldToScreenPoint(c.transform().position());
  // Written as a negation so that a NaN depth is rejected too.
  if (!(p.z > 0)) return false;
  // The camera projects for its own screen size; the layout may be for another one.
  const float x = p.x * static_cast<float>(width) / static_cast<float>(Camera::screenWidth());
  const float y = p.y * static_cast<float>(height) / static_cast<float>(Camera::screenHeight());
  // At scale 0.5 with a root 1080 wide, screen x 540 is reference x 1080, so the left edge goes to
  // 540.
  root.x = x / scale - root.width / 2;
  root.y = y / scale - root.height / 2;
  return true;
}

}  // namespace

void CanvasModule::Layout(int width, int height) {
  elements_.clear();
  order_.assign(canvases_.begin(), canvases_.end());
  // Stable, so canvases with equal sortingOrder keep their registration order.
  std::stable_sort(order_.begin(), order_.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* c : order_) {
    if (!c->IsActiveAndEnabled()) continue;
    float s = c->ScaleFor(width, height);
    UiRect root{0, 0, width / s, height / s};
    if (c->followWorld && !CentreOnWorld(*c, width, height, s, root)) continue;
    LayoutTree(c->gameObject(), *c, root, s, 1, true, true);
  }
}

const UiElement* CanvasModule::Find(const GameObject& object) const {
  for (const UiElement& e : elements_)
    if (e.object == &object) return &e;
  return nullptr;
}

const UiElement* CanvasModule::Raycast(float x, float y) const {
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    const UiElement& e = *it;
    // interactable is not tested here: a locked element still takes the hit and shields what lies
    // below it.
    if (!e.blocksRaycasts || e.alpha <= 0 || !e.rect.Contains(x, y)) continue;
    auto* img = e.object->GetComponent<Image>();
    auto* txt = e.object->GetComponent<Text>();
    bool target = (img && img->enabled() && img->raycastTarget) || (txt && txt->enabled() && txt->raycastTarget);
    if (target) return &e;
  }
  return nullptr;
}

Button* CanvasModule::PressableButton(const UiElement& hit) const {
  // The button on the hit element or the nearest one above it, within its canvas.
  for (const GameObject* g = hit.object; g;) {
    if (auto* b = g->GetComponent<Button>()) {
      // The nearest button decides; when it cannot be pressed, the search does not go on to a
      // button further up.
      if (!b->IsActiveAndEnabled() || !b->interactable) return nullptr;
      const UiElement* be = Find(*g);
      if (!be || !be->interactable || be->alpha <= 0) return nullptr;
      return b;
    }
    // Tested after the button, so a button on the canvas object itself can still be found.
    if (g->GetComponent<Canvas>()) break;
    Transform* p = g->transform().parent();
    g = p ? &p->gameObject() : nullptr;
  }
  return nullptr;
}

void CanvasModule::PointerDown(float x, float y) {
  const UiElement* hit = Raycast(x, y);
  pressed_ = hit ? PressableButton(*hit) : nullptr;
}

void CanvasModule::PointerUp(float x, float y) {
  Button* was = pressed_.Get();
  // Cleared before any outcome, so one press gives at most one click.
  pressed_ = nullptr;
  if (!was) return;
  const UiElement* hit = Raycast(x, y);
  // Interactability is checked again: a screen that faded out under the finger does not click.
  if (hit && PressableButton(*hit) == was) was->Click();
}

void CanvasModule::PreUpdate(Scene&) {
  bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0);
  if (!down && !up) return;
  // Laid out afresh because elements_ may date from an earlier frame or from BuildOverlay's screen
  // size.
  Layout(Input::screenWidth(), Input::screenHeight());
  Vec3 p = Input::mousePosition();
  // The press goes first, so a tap that starts and ends within one frame still clicks.
  if (down) PointerDown(p.x, p.y);
  if (up) PointerUp(p.x, p.y);
}

void CanvasModule::BuildOverlay(Scene&, int width, int height, Overlay& out) {
  Layout(width, height);
  std::string err;
  std::shared_ptr<const Font> font;
  for (const UiElement& e : elements_) {
    if (e.alpha <= 0) continue;
    if (auto* img = e.object->GetComponent<Image>(); img && img->enabled() && img->color.a > 0) {
      OverlayQuad q;
      q.x0 = e.rect.x;
      q.y0 = e.rect.y;
      q.x1 = e.rect.x + e.rect.width;
      q.y1 = e.rect.y + e.rect.height;
      q.color = img->color;
      q.color.a *= e.alpha;
      q.cornerRadius = img->cornerRadius * e.scale;
      out.quads.push_back(q);
    }
    auto* txt = e.object->GetComponent<Text>();
    if (!txt || !txt->enabled() || txt->text.empty() || txt->color.a <= 0) continue;
    // Fetched at the first label that needs it; a screen of panels alone never asks for a font.
    if (!font) font = Font::Default(&err);
    if (!font) {
      // Reported once per module, while panels go on being drawn without their labels.
      if (!loggedFontError_) Diagnose(DiagLevel::Error, "", "text cannot be drawn: " + err);
      loggedFontError_ = true;
      continue;
    }
    // Font::Layout appends, so the previous label's glyphs would otherwise be drawn again.
    glyphs_.clear();
    // The rect is in screen pixels, so the font size is scaled to match. alignment is a plain int,
    // clamped to the nine TextAnchor values: 12 becomes 8, LowerRight.
    font->Layout(txt->text, txt->fontSize * e.scale, e.rect, static_cast<TextAnchor>(std::clamp(txt->alignment, 0, 8)),
                 txt->wrap, glyphs_);
    Color c = txt->color;
    c.a *= e.alpha;
    for (const GlyphQuad& g : glyphs_) {
      OverlayQuad q;
      q.x0 = g.x0; q.y0 = g.y0; q.x1 = g.x1; q.y1 = g.y1;
      q.u0 = g.u0; q.v0 = g.v0; q.u1 = g.u1; q.v1 = g.v1;
      q.color = c;
      q.texture = &font->atlas();
      out.quads.push_back(q);
    }
  }
}

}  // namespace engine
