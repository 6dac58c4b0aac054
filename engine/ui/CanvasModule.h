#pragma once
// The scene's screens canvases: layout of their elements for a screen size,
// pointer hits and button clicks, and the overlay quads the backend draws.
// Layout and hit tests are pure rectangle maths, so buttons work headless.
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/Overlay.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas;
class Image;
class Text;
class Button;

// One active element of a canvas as laid out for a screen, in drawing order.
struct UiElement {
  GameObject* object = nullptr;
  Canvas* canvas = nullptr;
  UiRect rect;               // screen pixels, origin bottom-left
  float scale = 1;           // screen pixels per reference pixel
  float alpha = 1;           // product of the canvas groups above and on it
  bool interactable = true;  // every group above and on it is interactable
  bool blocksRaycasts = true;
};

class CanvasModule : public OverlaySource {
 public:
  explicit CanvasModule(Scene&) {}

  // Canvases register while active and enabled.
  void Add(Canvas* c);
  void Remove(Canvas* c);

  // Before the per-frame steps: lays out for the input layer's screen size and
  // turns this frame's pointer press and release into button clicks.
  void PreUpdate(Scene& scene) override;
  // Lays out for the backend's screen size and appends panels and text.
  void BuildOverlay(Scene& scene, int width, int height, Overlay& out) override;

  // Lays out every canvas for a screen of width by height pixels.
  void Layout(int width, int height);
  // The elements of the last layout, in drawing order.
  const std::vector<UiElement>& elements() const { return elements_; }
  // The element of an object in the last layout, or nullptr when it is not laid out (inactive).
  const UiElement* Find(const GameObject& object) const;
  // The topmost element under a pixel (origin bottom-left) that takes pointer hits, or nullptr.
  const UiElement* Raycast(float x, float y) const;
  // Pointer pressed / released at a pixel (origin bottom-left); a release over the
  // button that the press went down on clicks it. Uses the last layout.
  void PointerDown(float x, float y);
  void PointerUp(float x, float y);

  // Product of the alphas (each clamped to [0, 1]) of the canvas groups on obj and above it.
  static float EffectiveAlpha(const GameObject& obj);
  // Whether every canvas group on obj and above it is interactable.
  static bool EffectiveInteractable(const GameObject& obj);

 private:
  void LayoutTree(GameObject& go, Canvas& canvas, const UiRect& parentRef, float scale, float alpha, bool inter,
                  bool blocks);
  // The button that a hit on element e would press, if it can be pressed now.
  Button* PressableButton(const UiElement& e) const;

  std::vector<Canvas*> canvases_;
  std::vector<Canvas*> order_;       // canvases_ by sorting order; kept to reuse its storage
  std::vector<UiElement> elements_;
  std::vector<GlyphQuad> glyphs_;    // one label's glyphs; kept to reuse its storage
  Handle<Button> pressed_;
  bool loggedFontError_ = false;
};

}  // namespace engine
