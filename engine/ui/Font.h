#pragma once
// The canvas font: DejaVu Sans Bold baked once into a coverage atlas with
// stb_truetype (ASCII and Latin-1), and the layout of text into glyph quads.
//
// The font file is looked for in DEFLECT_FONT (a file path) first, then in the
// usual system font folders; a missing font is an error that names every place
// that was tried.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Overlay.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

// One glyph placed on screen: pixel corners (origin bottom-left) and atlas coordinates.
struct GlyphQuad {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
};

class Font {
 public:
  ~Font();

  // The shared default font, loaded on first use; nullptr (with the reason in
  // error) when it cannot be found or read. A failure is remembered, not retried.
  static std::shared_ptr<const Font> Default(std::string* error = nullptr);
  // Loads and bakes a TrueType file; nullptr with the reason in error.
  static std::shared_ptr<Font> Load(const std::string& path, std::string* error);
  // Where the default font is looked for, in order (DEFLECT_FONT first when set).
  static std::vector<std::string> SearchPaths();
  // The first existing file of SearchPaths, or "" with a message listing them in error.
  static std::string Locate(std::string* error);

  // The coverage atlas the glyph quads point into.
  const AlphaImage& atlas() const { return atlas_; }
  // Distance between baselines at a font size in pixels.
  float LineHeight(float size) const;
  // Advance width of one line of text at a font size.
  float LineWidth(std::string_view line, float size) const;
  // Breaks text into lines: at "\n", and with wrap at spaces so that lines fit maxWidth.
  std::vector<std::string> BreakLines(const std::string& text, float size, bool wrap, float maxWidth) const;
  // Lays out text inside rect (pixels) with an anchor and appends one quad per visible glyph.
  void Layout(const std::string& text, float size, const UiRect& rect, TextAnchor anchor, bool wrap,
              std::vector<GlyphQuad>& out) const;

 private:
  Font();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  AlphaImage atlas_;
};

}  // namespace engine
