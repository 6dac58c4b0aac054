// Bullet shapes from collider fields and the object's scale.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Diagnostics.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {

// Below this a shape is degenerate for the narrow phase.
constexpr float kMinExtent = 1e-4f;

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float Comp(Vec3 v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
float Positive(float v) { return v > kMinExtent ? v : kMinExtent; }  // also NaN to the minimum

void Warn(const Collider& c, const char* what) {
  Diagnose(DiagLevel::Warning, ObjectPath(c.gameObject()), std::string("mesh collider: ") + what);
}

}  // namespace

void PhysicsWorld::Impl::BuildShape(ColliderState& cs) {
  cs.shape.reset();
  cs.triangles.reset();
  cs.innerRadius = 0;
  const ColliderShape& d = cs.desc;
  const Vec3 s = Abs(cs.scale);
  switch (d.kind) {
    case ColliderShape::Box: {
      Vec3 half = Abs(Scale(d.size, s)) * 0.5f;
      half = {Positive(half.x), Positive(half.y), Positive(half.z)};
      float minHalf = std::min({half.x, half.y, half.z});
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      // The margin lies inside the box; a thin box needs a thin one.
      box->setMargin(std::min(0.04f, 0.2f * minHalf));
      cs.innerRadius = minHalf;
      cs.shape = std::move(box);
      break;
    }
    case ColliderShape::Sphere: {
      float r = Positive(std::fabs(d.radius) * std::max({s.x, s.y, s.z}));
      cs.shape = std::make_unique<btSphereShape>(r);
      cs.innerRadius = r;
      break;
    }
    case ColliderShape::Capsule: {
      int axis = std::clamp(d.direction, 0, 2);
      float r = Positive(std::fabs(d.radius) * std::max(Comp(s, (axis + 1) % 3), Comp(s, (axis + 2) % 3)));
      float cylinder = std::max(0.0f, std::fabs(d.height) * Comp(s, axis) - 2 * r);
      if (axis == 0) cs.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      else if (axis == 1) cs.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      else cs.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      cs.innerRadius = r;
      break;
    }
    case ColliderShape::Mesh: {
      const std::vector<Vec3>* verts = nullptr;
      const std::vector<uint32_t>* tris = nullptr;
      cs.collider->MeshData(verts, tris);
      if (!verts || verts->empty()) {
        Warn(*cs.collider, "no vertices; the collider takes no part in physics");
        return;
      }
      // Only a static solid can keep exact triangles: Bullet cannot move concave meshes or test two of them.
      bool exact = !cs.owner && !d.isTrigger && !d.convex && tris && tris->size() >= 3;
      if (exact) {
        auto mesh = std::make_unique<btTriangleMesh>(true, false);
        size_t bad = 0;
        for (size_t i = 0; i + 2 < tris->size(); i += 3) {
          uint32_t a = (*tris)[i], b = (*tris)[i + 1], c = (*tris)[i + 2];
          if (a >= verts->size() || b >= verts->size() || c >= verts->size()) {
            ++bad;
            continue;
          }
          mesh->addTriangle(ToBt(Scale((*verts)[a], cs.scale)), ToBt(Scale((*verts)[b], cs.scale)),
                            ToBt(Scale((*verts)[c], cs.scale)));
        }
        if (bad) Warn(*cs.collider, "triangles with indices past the vertex list were skipped");
        if (mesh->getNumTriangles() > 0) {
          cs.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
          cs.triangles = std::move(mesh);
          break;
        }
      }
      auto hull = std::make_unique<btConvexHullShape>();
      Vec3 lo = Scale((*verts)[0], cs.scale), hi = lo;
      for (const Vec3& v : *verts) {
        Vec3 p = Scale(v, cs.scale);
        hull->addPoint(ToBt(p), false);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
      }
      hull->recalcLocalAabb();
      // Bullet adds the margin outside a hull; keep it small so the hull stays true to the mesh.
      hull->setMargin(0.01f);
      Vec3 ext = (hi - lo) * 0.5f;
      cs.innerRadius = Positive(std::min({ext.x, ext.y, ext.z}));
      cs.shape = std::move(hull);
      break;
    }
  }
}

}  // namespace engine
