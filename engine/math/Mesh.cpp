#include "engine/math/Mesh.h"

#include <cmath>

#include "engine/math/MathUtil.h"

namespace engine {
namespace {

struct Builder {
  Mesh m;
  uint32_t Vertex(Vec3 p, Vec3 n) {
    m.positions.push_back(p);
    m.normals.push_back(n.Normalized());
    return static_cast<uint32_t>(m.positions.size() - 1);
  }
  // Adds a triangle, turning it so that it faces the way its vertex normals do;
  // the generators below then never have to track winding by hand.
  void Tri(uint32_t a, uint32_t b, uint32_t c) {
    Vec3 pa = m.positions[a], pb = m.positions[b], pc = m.positions[c];
    Vec3 face = Cross(pb - pa, pc - pa);
    Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
    if (face.SqrMagnitude() < 1e-14f) return;  // degenerate (pole of a sphere)
    if (Dot(face, n) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
  }
  void QuadFace(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Tri(a, b, c);
    Tri(a, c, d);
  }
  std::shared_ptr<const Mesh> Done(const char* name) {
    m.name = name;
    m.RecalculateBounds();
    return std::make_shared<const Mesh>(std::move(m));
  }
};

constexpr int kSegments = 24;  // around the axis: round enough on a phone, cheap in software

std::shared_ptr<const Mesh> MakeBox() {
  Builder b;
  const Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (Vec3 n : axes) {
    Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    Vec3 v = Cross(n, u);
    Vec3 c = n * 0.5f;
    uint32_t i0 = b.Vertex(c - u * 0.5f - v * 0.5f, n), i1 = b.Vertex(c + u * 0.5f - v * 0.5f, n);
    uint32_t i2 = b.Vertex(c + u * 0.5f + v * 0.5f, n), i3 = b.Vertex(c - u * 0.5f + v * 0.5f, n);
    b.QuadFace(i0, i1, i2, i3);
  }
  return b.Done("Box");
}

// Rings of (radius, y, normal y-tilt) swept around y: spheres and capsules.
void Lathe(Builder& b, const std::vector<std::pair<Vec3, Vec3>>& profile) {
  // profile: (point in the xy half-plane x >= 0, its normal in the same plane)
  uint32_t base = static_cast<uint32_t>(b.m.positions.size());
  int rings = static_cast<int>(profile.size());
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s <= kSegments; ++s) {
      float a = 2 * kPi * s / kSegments, ca = std::cos(a), sa = std::sin(a);
      Vec3 p = profile[r].first, n = profile[r].second;
      b.Vertex({p.x * ca, p.y, p.x * sa}, {n.x * ca, n.y, n.x * sa});
    }
  for (int r = 0; r + 1 < rings; ++r)
    for (int s = 0; s < kSegments; ++s) {
      uint32_t i0 = base + r * (kSegments + 1) + s, i1 = i0 + 1;
      uint32_t i2 = i0 + (kSegments + 1), i3 = i2 + 1;
      b.QuadFace(i0, i1, i3, i2);
    }
}

void Disc(Builder& b, float y, float radius, Vec3 n) {
  uint32_t c = b.Vertex({0, y, 0}, n);
  uint32_t first = static_cast<uint32_t>(b.m.positions.size());
  for (int s = 0; s <= kSegments; ++s) {
    float a = 2 * kPi * s / kSegments;
    b.Vertex({radius * std::cos(a), y, radius * std::sin(a)}, n);
  }
  for (int s = 0; s < kSegments; ++s) b.Tri(c, first + s, first + s + 1);
}

std::shared_ptr<const Mesh> MakeSphere() {
  Builder b;
  std::vector<std::pair<Vec3, Vec3>> prof;
  const int rings = 16;
  for (int r = 0; r <= rings; ++r) {
    float t = kPi * r / rings;  // from the bottom pole to the top
    Vec3 n{std::sin(t), -std::cos(t), 0};
    prof.push_back({n * 0.5f, n});
  }
  Lathe(b, prof);
  return b.Done("Sphere");
}

std::shared_ptr<const Mesh> MakeCapsule() {
  Builder b;
  std::vector<std::pair<Vec3, Vec3>> prof;
  const int cap = 8;
  for (int r = 0; r <= cap; ++r) {
    float t = 0.5f * kPi * r / cap;
    Vec3 n{std::sin(t), -std::cos(t), 0};
    prof.push_back({n * 0.5f + Vec3{0, -0.5f, 0}, n});
  }
  for (int r = 0; r <= cap; ++r) {
    float t = 0.5f * kPi + 0.5f * kPi * r / cap;
    Vec3 n{std::sin(t), -std::cos(t), 0};
    prof.push_back({n * 0.5f + Vec3{0, 0.5f, 0}, n});
  }
  Lathe(b, prof);
  return b.Done("Capsule");
}

std::shared_ptr<const Mesh> MakeCylinder() {
  Builder b;
  Lathe(b, {{{0.5f, -1, 0}, {1, 0, 0}}, {{0.5f, 1, 0}, {1, 0, 0}}});
  Disc(b, 1, 0.5f, {0, 1, 0});
  Disc(b, -1, 0.5f, {0, -1, 0});
  return b.Done("Cylinder");
}

std::shared_ptr<const Mesh> MakeCone() {
  Builder b;
  Vec3 n = Vec3{1, 0.5f, 0}.Normalized();  // slope of a cone 1 high with radius 0.5
  Lathe(b, {{{0.5f, -0.5f, 0}, n}, {{0.0001f, 0.5f, 0}, n}});
  Disc(b, -0.5f, 0.5f, {0, -1, 0});
  return b.Done("Cone");
}

std::shared_ptr<const Mesh> MakePlane() {
  Builder b;
  const int cells = 10;  // subdivided so that fog and lighting interpolate smoothly
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x) b.Vertex({-5.0f + x, 0, -5.0f + z}, {0, 1, 0});
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      uint32_t i0 = z * (cells + 1) + x;
      b.QuadFace(i0, i0 + 1, i0 + cells + 2, i0 + cells + 1);
    }
  return b.Done("Plane");
}

std::shared_ptr<const Mesh> MakeQuad() {
  Builder b;
  Vec3 n{0, 0, -1};
  b.QuadFace(b.Vertex({-0.5f, -0.5f, 0}, n), b.Vertex({0.5f, -0.5f, 0}, n), b.Vertex({0.5f, 0.5f, 0}, n),
             b.Vertex({-0.5f, 0.5f, 0}, n));
  return b.Done("Quad");
}

// A flat polygon facing -z, as a fan from the origin: right for any outline that the origin
// sees whole (convex shapes, the star, the cross).
std::shared_ptr<const Mesh> FlatFan(const char* name, const std::vector<Vec3>& outline) {
  Builder b;
  const Vec3 n{0, 0, -1};
  uint32_t c = b.Vertex({0, 0, 0}, n);
  uint32_t first = static_cast<uint32_t>(b.m.positions.size());
  for (Vec3 p : outline) b.Vertex(p, n);
  const uint32_t count = static_cast<uint32_t>(outline.size());
  for (uint32_t i = 0; i < count; ++i) b.Tri(c, first + i, first + (i + 1) % count);
  return b.Done(name);
}

// Points on a circle from the top (+y) going round; odd points take the inner radius.
std::vector<Vec3> Around(int points, float outer, float inner, float turn = 0) {
  std::vector<Vec3> out;
  for (int i = 0; i < points; ++i) {
    float a = 0.5f * kPi + turn + 2 * kPi * i / points, r = i % 2 ? inner : outer;
    out.push_back({r * std::cos(a), r * std::sin(a), 0});
  }
  return out;
}

constexpr int kSignSegments = 32;  // a sign is seen face on, so its rim needs more than kSegments

std::shared_ptr<const Mesh> MakeDisc() { return FlatFan("Disc", Around(kSignSegments, 0.5f, 0.5f)); }
std::shared_ptr<const Mesh> MakeTriangle() { return FlatFan("Triangle", Around(3, 0.5f, 0.5f)); }
std::shared_ptr<const Mesh> MakeDiamond() {
  return FlatFan("Diamond", {{0, 0.5f, 0}, {-0.36f, 0, 0}, {0, -0.5f, 0}, {0.36f, 0, 0}});
}
std::shared_ptr<const Mesh> MakeStar() { return FlatFan("Star", Around(10, 0.5f, 0.21f)); }

std::shared_ptr<const Mesh> MakeCross() {
  // A plus of arms 0.3 wide, as long as the half-unit radius allows at their corners, turned by
  // 45 degrees.
  const float w = 0.15f, l = std::sqrt(0.25f - w * w);
  const Vec3 plus[12] = {{w, l, 0},  {w, w, 0},   {l, w, 0},   {l, -w, 0},  {w, -w, 0},  {w, -l, 0},
                         {-w, -l, 0}, {-w, -w, 0}, {-l, -w, 0}, {-l, w, 0}, {-w, w, 0}, {-w, l, 0}};
  const float c = std::cos(0.25f * kPi);
  std::vector<Vec3> turned;
  for (Vec3 p : plus) turned.push_back({(p.x - p.y) * c, (p.x + p.y) * c, 0});
  return FlatFan("Cross", turned);
}

std::shared_ptr<const Mesh> MakeRing() {
  Builder b;
  const Vec3 n{0, 0, -1};
  const float outer = 0.5f, inner = 0.3f;
  for (int s = 0; s <= kSignSegments; ++s) {
    float a = 2 * kPi * s / kSignSegments, ca = std::cos(a), sa = std::sin(a);
    b.Vertex({outer * ca, outer * sa, 0}, n);
    b.Vertex({inner * ca, inner * sa, 0}, n);
  }
  for (uint32_t s = 0; s < kSignSegments; ++s) b.QuadFace(2 * s, 2 * s + 2, 2 * s + 3, 2 * s + 1);
  return b.Done("Ring");
}

}  // namespace

void Mesh::RecalculateBounds() {
  if (positions.empty()) {
    boundsCenter = {};
    boundsRadius = 0;
    return;
  }
  Vec3 lo = positions[0], hi = positions[0];
  for (Vec3 p : positions) {
    lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
    hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
  }
  boundsCenter = (lo + hi) * 0.5f;
  boundsRadius = 0;
  for (Vec3 p : positions) boundsRadius = std::fmax(boundsRadius, Distance(p, boundsCenter));
}

// Each shape is built once and shared by every renderer that uses it.
std::shared_ptr<const Mesh> Mesh::Box() { static auto m = MakeBox(); return m; }
std::shared_ptr<const Mesh> Mesh::Sphere() { static auto m = MakeSphere(); return m; }
std::shared_ptr<const Mesh> Mesh::Capsule() { static auto m = MakeCapsule(); return m; }
std::shared_ptr<const Mesh> Mesh::Cylinder() { static auto m = MakeCylinder(); return m; }
std::shared_ptr<const Mesh> Mesh::Plane() { static auto m = MakePlane(); return m; }
std::shared_ptr<const Mesh> Mesh::Cone() { static auto m = MakeCone(); return m; }
std::shared_ptr<const Mesh> Mesh::Quad() { static auto m = MakeQuad(); return m; }
std::shared_ptr<const Mesh> Mesh::Disc() { static auto m = MakeDisc(); return m; }
std::shared_ptr<const Mesh> Mesh::Triangle() { static auto m = MakeTriangle(); return m; }
std::shared_ptr<const Mesh> Mesh::Diamond() { static auto m = MakeDiamond(); return m; }
std::shared_ptr<const Mesh> Mesh::Star() { static auto m = MakeStar(); return m; }
std::shared_ptr<const Mesh> Mesh::Cross() { static auto m = MakeCross(); return m; }
std::shared_ptr<const Mesh> Mesh::Ring() { static auto m = MakeRing(); return m; }

std::shared_ptr<const Mesh> Mesh::ByName(const std::string& name) {
  if (name == "Box" || name == "Cube") return Box();
  if (name == "Sphere") return Sphere();
  if (name == "Capsule") return Capsule();
  if (name == "Cylinder") return Cylinder();
  if (name == "Plane") return Plane();
  if (name == "Cone") return Cone();
  if (name == "Quad") return Quad();
  if (name == "Disc") return Disc();
  if (name == "Triangle") return Triangle();
  if (name == "Diamond") return Diamond();
  if (name == "Star") return Star();
  if (name == "Cross") return Cross();
  if (name == "Ring") return Ring();
  return nullptr;
}

}  // namespace engine
