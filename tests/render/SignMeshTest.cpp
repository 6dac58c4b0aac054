// The flat sign shapes: seen face on from -z (the back-face cull would hide a wrong winding),
// inside the half-unit radius their users scale by, and shaped as named.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/math/Vec3.h"
#include "engine/math/Mesh.h"

namespace engine {
namespace {

// Whether p lies inside one of the mesh's triangles (in the xy plane).
bool Covers(const Mesh& m, Vec3 p) {
  auto side = [](Vec3 a, Vec3 b, Vec3 q) { return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x); };
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
    float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
    if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) return true;
  }
  return false;
}

struct SignCase {
  const char* name;
  std::shared_ptr<const Mesh> (*make)();
  bool centre;  // the middle is filled
  Vec3 inside;  // a point the shape covers
  Vec3 outside; // a point within the radius that it leaves open
};

TEST(SignMeshes, FaceMinusZInsideHalfAUnitAndHaveTheirShape) {
  const SignCase cases[] = {
      {"Disc", &Mesh::Disc, true, {0.45f, 0, 0}, {0.36f, 0.36f, 0}},
      {"Triangle", &Mesh::Triangle, true, {0, 0.45f, 0}, {0, -0.4f, 0}},
      {"Diamond", &Mesh::Diamond, true, {0, 0.45f, 0}, {0.3f, 0.3f, 0}},
      {"Star", &Mesh::Star, true, {0, 0.45f, 0}, {0, -0.4f, 0}},
      {"Cross", &Mesh::Cross, true, {0.3f, 0.3f, 0}, {0, 0.4f, 0}},
      {"Ring", &Mesh::Ring, false, {0.4f, 0, 0}, {0, 0, 0}},
  };
  for (const SignCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<const Mesh> m = c.make();
    ASSERT_TRUE(m);
    EXPECT_EQ(Mesh::ByName(c.name), m);  // scene files reach the same shared mesh
    ASSERT_FALSE(m->indices.empty());
    ASSERT_EQ(m->indices.size() % 3, 0u);
    for (size_t i = 0; i < m->positions.size(); ++i) {
      EXPECT_EQ(m->positions[i].z, 0.0f);
      EXPECT_LE(m->positions[i].Magnitude(), 0.5f + 1e-5f);
      EXPECT_NEAR(m->normals[i].z, -1.0f, 1e-6f);
    }
    for (size_t i = 0; i < m->indices.size(); i += 3) {
      Vec3 a = m->positions[m->indices[i]], b = m->positions[m->indices[i + 1]], d = m->positions[m->indices[i + 2]];
      EXPECT_LT(Cross(b - a, d - a).z, 0.0f) << "triangle " << i / 3 << " faces away from a camera looking along +z";
    }
    EXPECT_EQ(Covers(*m, {0, 0, 0}), c.centre);
    EXPECT_TRUE(Covers(*m, c.inside));
    EXPECT_FALSE(Covers(*m, c.outside));
  }
}

}  // namespace
}  // namespace engine
