// The difficulty chart, drawn in memory and written with stb_image_write (the screenshots' PNG
// writer): a panel per profile, the win rate against the level, one line per display rate. Lines
// of the rates are drawn widest first, so that where they agree (as they should) all stay seen.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "app/Difficulty.h"
#include "engine/ui/Font.h"

namespace deflect {

namespace {

struct Rgb {
  uint8_t r, g, b;
};

constexpr Rgb kInk{40, 40, 48}, kGrid{220, 222, 228}, kGoal{200, 60, 60};
// One colour and line width a display rate, in the table's order.
constexpr Rgb kRateColours[] = {{235, 130, 30}, {45, 105, 205}, {40, 160, 90}};
constexpr float kRateWidths[] = {7.0f, 4.0f, 1.6f};

// An RGB picture, row 0 at the top.
class Picture {
 public:
  Picture(int w, int h) : w_(w), h_(h), rgb_(static_cast<size_t>(w) * h * 3, 255) {}

  int width() const { return w_; }
  int height() const { return h_; }
  const uint8_t* data() const { return rgb_.data(); }

  void Blend(int x, int y, Rgb c, float a) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0) return;
    a = std::min(a, 1.0f);
    uint8_t* p = &rgb_[(static_cast<size_t>(y) * w_ + x) * 3];
    const uint8_t in[3] = {c.r, c.g, c.b};
    for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(std::lround(p[k] + (in[k] - p[k]) * a));
  }

  void Fill(float x0, float y0, float x1, float y1, Rgb c) {
    for (int y = static_cast<int>(y0); y < static_cast<int>(std::ceil(y1)); ++y)
      for (int x = static_cast<int>(x0); x < static_cast<int>(std::ceil(x1)); ++x) Blend(x, y, c, 1);
  }

  // A line of the given width with soft edges: each pixel covered by its distance to the segment.
  void Line(float x0, float y0, float x1, float y1, float width, Rgb c) {
    const float half = width * 0.5f;
    const int left = static_cast<int>(std::floor(std::min(x0, x1) - half - 1));
    const int right = static_cast<int>(std::ceil(std::max(x0, x1) + half + 1));
    const int top = static_cast<int>(std::floor(std::min(y0, y1) - half - 1));
    const int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + half + 1));
    const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) {
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        const float t = len2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
        Blend(x, y, c, half + 0.5f - d);
      }
  }

  void Disc(float cx, float cy, float r, Rgb c) {
    for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y)
      for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x)
        Blend(x, y, c, r + 0.5f - std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy));
  }

  // Text in the box (top-left corner, size in pixels), placed by the anchor; nothing without a font.
  void Text(const std::string& text, float x, float y, float w, float h, float size, engine::TextAnchor anchor, Rgb c) {
    if (!font_) return;
    std::vector<engine::GlyphQuad> quads;
    // The font lays out with y up from the bottom edge.
    font_->Layout(text, size, {x, static_cast<float>(h_) - y - h, w, h}, anchor, false, quads);
    const engine::AlphaImage& atlas = font_->atlas();
    for (const engine::GlyphQuad& q : quads) {
      const float top = static_cast<float>(h_) - q.y1, bottom = static_cast<float>(h_) - q.y0;
      const float su = (q.u1 - q.u0) * atlas.width / (q.x1 - q.x0), sv = (q.v1 - q.v0) * atlas.height / (bottom - top);
      for (int py = static_cast<int>(top); py < static_cast<int>(std::ceil(bottom)); ++py)
        for (int px = static_cast<int>(q.x0); px < static_cast<int>(std::ceil(q.x1)); ++px) {
          // The atlas is baked large: a pixel here averages the atlas pixels under it.
          const float ax = q.u0 * atlas.width + (static_cast<float>(px) - q.x0) * su;
          const float ay = q.v0 * atlas.height + (static_cast<float>(py) - top) * sv;
          const int sx0 = static_cast<int>(ax), sx1 = std::max(sx0 + 1, static_cast<int>(std::ceil(ax + su)));
          const int sy0 = static_cast<int>(ay), sy1 = std::max(sy0 + 1, static_cast<int>(std::ceil(ay + sv)));
          float sum = 0;
          int count = 0;
          for (int sy = sy0; sy < sy1; ++sy)
            for (int sx = sx0; sx < sx1; ++sx, ++count)
              if (sx >= 0 && sy >= 0 && sx < atlas.width && sy < atlas.height)
                sum += atlas.pixels[static_cast<size_t>(sy) * atlas.width + sx];
          Blend(px, py, c, sum / (255.0f * static_cast<float>(count)));
        }
    }
  }

  void UseFont(std::shared_ptr<const engine::Font> font) { font_ = std::move(font); }

 private:
  int w_, h_;
  std::vector<uint8_t> rgb_;
  std::shared_ptr<const engine::Font> font_;
};

std::string Percent(double v) {
  char text[16];
  std::snprintf(text, sizeof text, "%.0f%%", v);
  return text;
}

}  // namespace

bool WriteDifficultyChart(const DifficultyTable& table, const std::string& pngPath, std::string* error) {
  std::vector<std::string> profiles;
  std::vector<int> rates, levels;
  int runs = 0;
  std::map<std::pair<std::string, int>, std::map<int, double>> rate;  // (profile, hz) -> level -> win rate
  for (const DifficultyCell& c : table) {
    if (std::find(profiles.begin(), profiles.end(), c.profile) == profiles.end()) profiles.push_back(c.profile);
    if (std::find(rates.begin(), rates.end(), c.hz) == rates.end()) rates.push_back(c.hz);
    if (std::find(levels.begin(), levels.end(), c.level) == levels.end()) levels.push_back(c.level);
    rate[{c.profile, c.hz}][c.level] = c.winRate();
    runs = std::max(runs, c.runs);
  }
  std::sort(levels.begin(), levels.end());
  if (profiles.empty()) {
    if (error) *error = "the table is empty: no chart to draw";
    return false;
  }

  constexpr float kPanelW = 440, kPanelH = 380, kLeft = 70, kGap = 60, kTop = 90, kBottom = 110;
  const int width = static_cast<int>(kLeft + profiles.size() * (kPanelW + kGap));
  const int height = static_cast<int>(kTop + kPanelH + kBottom);
  Picture pic(width, height);
  pic.UseFont(engine::Font::Default());  // without a font the chart is drawn unlabelled
  using engine::TextAnchor;
  pic.Text("Win rate by level, " + std::to_string(runs) + " seeds a cell", 0, 14, static_cast<float>(width), 40, 30,
           TextAnchor::MiddleCenter, kInk);

  for (size_t p = 0; p < profiles.size(); ++p) {
    const float x0 = kLeft + static_cast<float>(p) * (kPanelW + kGap), y0 = kTop;
    const float x1 = x0 + kPanelW, y1 = y0 + kPanelH;
    auto X = [&](int level) {
      if (levels.size() == 1) return (x0 + x1) * 0.5f;
      const float t = static_cast<float>(level - levels.front()) / static_cast<float>(levels.back() - levels.front());
      return x0 + 20 + t * (kPanelW - 40);
    };
    auto Y = [&](double winRate) { return y1 - static_cast<float>(winRate) * kPanelH; };
    pic.Text(profiles[p], x0, y0 - 42, kPanelW, 36, 26, TextAnchor::MiddleCenter, kInk);
    for (int g = 0; g <= 5; ++g) {
      const float y = Y(g / 5.0);
      pic.Line(x0, y, x1, y, 1.0f, kGrid);
      pic.Text(Percent(g * 20.0), x0 - 66, y - 12, 58, 24, 17, TextAnchor::MiddleRight, kInk);
    }
    // The bar the expert must clear on every level.
    if (profiles[p] == "expert")
      for (float x = x0; x < x1; x += 14) pic.Line(x, Y(0.95), std::min(x + 7, x1), Y(0.95), 1.5f, kGoal);
    pic.Line(x0, y1, x1, y1, 1.5f, kInk);
    pic.Line(x0, y0, x0, y1, 1.5f, kInk);
    for (int level : levels) {
      pic.Line(X(level), y1, X(level), y1 + 6, 1.5f, kInk);
      pic.Text(std::to_string(level), X(level) - 20, y1 + 8, 40, 24, 18, TextAnchor::MiddleCenter, kInk);
    }
    pic.Text("level", x0, y1 + 34, kPanelW, 26, 18, TextAnchor::MiddleCenter, kInk);
    for (size_t r = 0; r < rates.size(); ++r) {
      const Rgb colour = kRateColours[r % 3];
      const float w = kRateWidths[r % 3];
      const auto& points = rate[{profiles[p], rates[r]}];
      for (size_t i = 0; i + 1 < levels.size(); ++i)
        pic.Line(X(levels[i]), Y(points.at(levels[i])), X(levels[i + 1]), Y(points.at(levels[i + 1])), w, colour);
      for (int level : levels) pic.Disc(X(level), Y(points.at(level)), w * 0.5f + 2.5f, colour);
    }
  }
  // The legend: a swatch and a name a rate, and the goal line.
  float lx = static_cast<float>(width) * 0.5f - 250;
  const float ly = static_cast<float>(height) - 36;
  for (size_t r = 0; r < rates.size(); ++r) {
    pic.Line(lx, ly, lx + 36, ly, kRateWidths[r % 3], kRateColours[r % 3]);
    pic.Text(std::to_string(rates[r]) + " Hz", lx + 44, ly - 12, 90, 24, 18, TextAnchor::MiddleLeft, kInk);
    lx += 130;
  }
  for (float x = lx; x < lx + 36; x += 14) pic.Line(x, ly, x + 7, ly, 1.5f, kGoal);
  pic.Text("expert goal 95%", lx + 44, ly - 12, 200, 24, 18, TextAnchor::MiddleLeft, kInk);

  if (!stbi_write_png(pngPath.c_str(), pic.width(), pic.height(), 3, pic.data(), pic.width() * 3)) {
    if (error) *error = "could not write the chart " + pngPath;
    return false;
  }
  return true;
}

}  // namespace deflect
