/*
 * Turns a TrueType file into one coverage atlas and places text as quads that point into it. Load
 * reads and bakes the file once at kBakeSize, and Default keeps one such font for the whole
 * process. Measuring and layout then work from the baked metrics, scaled by size / kBakeSize, so
 * no glyph is rasterised again for another text size. Layout splits text with BreakLines, which
 * measures with LineWidth, then walks each line's code points to emit quads.
 */
#include "engine/ui/Font.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace engine {
namespace {

constexpr float kBakeSize = 96;  // atlas glyph size in pixels; mipmaps serve smaller text
constexpr int kAtlasW = 2048, kAtlasH = 1024;
constexpr int kFirst = 32, kCount = 224;  // U+0020 .. U+00FF

// Next code point of a UTF-8 string; malformed bytes read as '?'.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
  // Needs i < s.size(). At least one byte is consumed on every path, so callers' loops always end.
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0) return '?';
  // Keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three continuation
  // bytes. For C3 A9, 0xC3 gives 3, then (3 << 6) | 0x29 = 233, which is U+00E9.
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks the sequence is not consumed, so it is decoded on its own by the next
    // call.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

}  // namespace

struct Font::Impl {
  // info points into these bytes instead of copying them, so they must stay unchanged for as long
  // as kerning is looked up.
  std::vector<unsigned char> file;
  stbtt_fontinfo info{};
  stbtt_packedchar chars[kCount]{};
  float ascent = 0, descent = 0, lineGap = 0;  // at kBakeSize

  int Index(uint32_t cp) const {
    if (cp >= static_cast<uint32_t>(kFirst) && cp < static_cast<uint32_t>(kFirst + kCount)) return static_cast<int>(cp) - kFirst;
    return '?' - kFirst;  // outside the baked range
  }
  float Kern(uint32_t a, uint32_t b) const {
    return stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a), static_cast<int>(b)) *
           stbtt_ScaleForMappingEmToPixels(&info, kBakeSize);
  }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr can destroy Impl only where its type is complete.
Font::~Font() = default;

std::vector<std::string> Font::SearchPaths() {
  std::vector<std::string> p;
  // An empty variable counts as unset. A path that cannot be opened does not stop the search; the
  // system folders are still tried.
  if (const char* env = std::getenv("DEFLECT_FONT"); env && *env) p.push_back(env);
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
                          "/usr/share/fonts/truetype", "/usr/local/share/fonts", "/system/fonts"})
    p.push_back(std::string(dir) + "/DejaVuSans-Bold.ttf");
  return p;
}

std::string Font::Locate(std::string* error) {
  std::vector<std::string> paths = SearchPaths();
  for (const std::string& p : paths)
    if (std::ifstream(p, std::ios::binary).good()) return p;
  if (error) {
    *error = "font DejaVuSans-Bold.ttf not found (install fonts-dejavu-core or set DEFLECT_FONT); looked in:";
    for (const std::string& p : paths) *error += " " + p;
  }
  return "";
}

// Any failure returns nullptr and drops the half-built font, so a caller never sees a Font without
// its atlas and metrics.
std::shared_ptr<Font> Font::Load(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<Font> {
    if (error) *error = "font " + path + ": " + why;
    return nullptr;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot be opened");
  // make_shared cannot reach the private constructor, hence the plain new.
  std::shared_ptr<Font> f(new Font());
  Impl& d = *f->impl_;
  d.file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (d.file.empty()) return fail("is empty");
  // Index 0 picks the first font when the file is a collection; a negative offset means the bytes
  // are not a recognised font.
  int offset = stbtt_GetFontOffsetForIndex(d.file.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&d.info, d.file.data(), offset)) return fail("is not a TrueType font");

  f->atlas_.width = kAtlasW;
  f->atlas_.height = kAtlasH;
  f->atlas_.pixels.assign(static_cast<size_t>(kAtlasW) * kAtlasH, 0);
  stbtt_pack_context pc;
  // Padding keeps neighbours apart in the smaller mip levels.
  if (!stbtt_PackBegin(&pc, f->atlas_.pixels.data(), kAtlasW, kAtlasH, 0, 6, nullptr)) return fail("atlas setup failed");
  int ok = stbtt_PackFontRange(&pc, d.file.data(), offset, kBakeSize, kFirst, kCount, d.chars);
  // Ends packing before the result is checked, so the packer's working memory is released on
  // failure too.
  stbtt_PackEnd(&pc);
  if (!ok) return fail("glyphs do not fit the atlas");

  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&d.info, &asc, &desc, &gap);
  // This scale makes ascent minus descent equal kBakeSize. Descent is normally negative, which is
  // why heights subtract it.
  float s = stbtt_ScaleForPixelHeight(&d.info, kBakeSize);
  d.ascent = asc * s;
  d.descent = desc * s;
  d.lineGap = gap * s;
  return f;
}

std::shared_ptr<const Font> Font::Default(std::string* error) {
  static std::shared_ptr<const Font> font;
  static std::string failure;
  static bool tried = false;
  // Set before the attempt, so a missing font costs one search; later calls get the stored reason
  // again.
  if (!tried) {
    tried = true;
    std::string path = Locate(&failure);
    if (!path.empty()) font = Load(path, &failure);
  }
  if (!font && error) *error = failure;
  return font;
}

float Font::LineHeight(float size) const {
  return (impl_->ascent - impl_->descent + impl_->lineGap) * size / kBakeSize;
}

float Font::LineWidth(std::string_view line, float size) const {
  float w = 0;
  uint32_t prev = 0;
  for (size_t i = 0; i < line.size();) {
    uint32_t cp = NextCodePoint(line, i);
    // prev is 0 only before the first glyph, which has nothing to kern against. Layout must
    // advance by the same kerning and widths, or centred and right-aligned lines would shift.
    if (prev) w += impl_->Kern(prev, cp);
    w += impl_->chars[impl_->Index(cp)].xadvance;
    prev = cp;
  }
  return w * size / kBakeSize;
}

std::vector<std::string> Font::BreakLines(const std::string& text, float size, bool wrap, float maxWidth) const {
  std::vector<std::string> lines;
  size_t start = 0;
  // Each pass adds at least one line, so even empty text yields one empty line, and a final "\n"
  // yields an empty last line.
  while (true) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!wrap || LineWidth(para, size) <= maxWidth) {
      lines.push_back(para);
    } else {
      // Greedy: as many words as fit; a single word wider than the rect stays whole.
      std::string cur;
      size_t i = 0;
      // The <= lets a trailing space produce one last empty word. With a maximum of 100, a space
      // of 10 and words of 40, 50 and 30, the first two fill a line (40 + 10 + 50 = 100) and the
      // third starts the next.
      while (i <= para.size()) {
        size_t sp = para.find(' ', i);
        std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
        std::string trial = cur.empty() ? word : cur + " " + word;
        if (!cur.empty() && LineWidth(trial, size) > maxWidth) {
          lines.push_back(cur);
          cur = word;
        } else {
          cur = trial;
        }
        if (sp == std::string::npos) break;
        i = sp + 1;
      }
      lines.push_back(cur);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

void Font::Layout(const std::string& text, float size, const UiRect& rect, TextAnchor anchor, bool wrap,
                  std::vector<GlyphQuad>& out) const {
  // Quads are appended to out, which is never cleared here; empty text or a size of zero or less
  // leaves it untouched.
  if (text.empty() || size <= 0) return;
  const Impl& d = *impl_;
  const float k = size / kBakeSize;
  std::vector<std::string> lines = BreakLines(text, size, wrap, rect.width);
  float lineH = LineHeight(size);
  // The block's height counts the last line from ascent to descent only, so a
  // single line centres on its letters rather than on its line gap.
  float blockH = (d.ascent - d.descent) * k + lineH * static_cast<float>(lines.size() - 1);
  int a = static_cast<int>(anchor);
  // Relies on TextAnchor's declaration order: MiddleRight is 5, so row 1 and column 2.
  int row = a / 3, col = a % 3;  // row 0 upper, 1 middle, 2 lower; col 0 left, 1 centre, 2 right
  // top is the block's upper edge. In a rect with y 100 and height 200, a middle block 60 high
  // gets 100 + (200 + 60) / 2 = 230 and ends at 170, evenly around 200.
  float top = row == 0 ? rect.y + rect.height
            : row == 1 ? rect.y + (rect.height + blockH) * 0.5f
                       : rect.y + blockH;
  float baseline = top - d.ascent * k;
  const float iw = 1.0f / static_cast<float>(atlas_.width), ih = 1.0f / static_cast<float>(atlas_.height);
  for (const std::string& line : lines) {
    float w = LineWidth(line, size);
    float pen = col == 0 ? rect.x : col == 1 ? rect.x + (rect.width - w) * 0.5f : rect.x + rect.width - w;
    // Only the line's start snaps to a whole pixel; advances keep their fractions so rounding does
    // not build up along the line.
    pen = std::round(pen);
    uint32_t prev = 0;
    for (size_t i = 0; i < line.size();) {
      uint32_t cp = NextCodePoint(line, i);
      if (prev) pen += d.Kern(prev, cp) * k;
      const stbtt_packedchar& c = d.chars[d.Index(cp)];
      // A glyph with an empty box, such as a space, gets no quad but still moves the pen.
      if (c.x1 > c.x0 && c.y1 > c.y0) {
        // Packed offsets run y-down from the baseline; the canvas runs y-up.
        out.push_back({pen + c.xoff * k, baseline - c.yoff2 * k, pen + c.xoff2 * k, baseline - c.yoff * k,
                       c.x0 * iw, c.y0 * ih, c.x1 * iw, c.y1 * ih});
      }
      pen += c.xadvance * k;
      prev = cp;
    }
    baseline -= lineH;
  }
}

}  // namespace engine
