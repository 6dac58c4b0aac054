/*
 * Keeps GPU copies of meshes and images, keyed by the address of the CPU object, and draws
 * instanced batches from them. A copy is uploaded when first asked for and again when it is found
 * stale. All batches read one shared instance buffer, so UploadInstances must run before the
 * DrawBatches calls that use it, and Init before both.
 */
#include "engine/render/gles3/GpuCache.h"

#include <cstddef>
#include <cstdint>

namespace engine::gles3 {

void GpuCache::Init() {
  glGenBuffers(1, &instanceVbo_);
  glGenTextures(1, &whiteTex_);
  glBindTexture(GL_TEXTURE_2D, whiteTex_);
  // A single red texel that reads as 1.0, in the same one-channel format as the images.
  const uint8_t white = 255;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void GpuCache::Destroy() {
  for (auto& [k, g] : meshes_) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }
  meshes_.clear();
  for (auto& [k, t] : textures_) glDeleteTextures(1, &t.tex);
  textures_.clear();
  glDeleteBuffers(1, &instanceVbo_);
  glDeleteTextures(1, &whiteTex_);
}

const GpuMesh& GpuCache::Mesh(const std::shared_ptr<const engine::Mesh>& m) {
  GpuMesh& g = meshes_[m.get()];
  // A live mesh is uploaded once, so later edits to its vertices are not picked up. If the address
  // now belongs to a new mesh, the old weak pointer has expired, the comparison fails and the
  // buffers are refilled under the same names.
  if (g.vao && g.source.lock() == m) return g;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  g.source = m;
  std::vector<float> v;
  v.reserve(m->positions.size() * 6);
  for (size_t i = 0; i < m->positions.size(); ++i) {
    // A vertex without a normal gets one pointing up.
    Vec3 p = m->positions[i], n = i < m->normals.size() ? m->normals[i] : Vec3{0, 1, 0};
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
  }
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
  // Each vertex is six floats, 24 bytes: position at byte 0, normal at byte 12.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
  // The vertex array remembers its index buffer, so this bind must happen while g.vao is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices.size() * sizeof(uint32_t)),
               m->indices.data(), GL_STATIC_DRAW);
  g.indexCount = static_cast<GLsizei>(m->indices.size());
  // Slots 2 to 7 advance once per instance, not per vertex. Their pointers are set in
  // BindInstances, as they depend on the batch.
  for (GLuint a = 2; a <= 7; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  return g;
}

void GpuCache::FreeGoneMeshes() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (!it->second.source.expired()) {
      ++it;
      continue;
    }
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    it = meshes_.erase(it);
  }
}

GLuint GpuCache::Texture(const AlphaImage* img) {
  if (!img) return whiteTex_;
  GpuTexture& t = textures_[img];
  // A new entry has no texture name, so the first use uploads whatever the image's version is.
  if (t.tex && t.version == img->version) return t.tex;
  if (!t.tex) glGenTextures(1, &t.tex);
  t.version = img->version;
  glBindTexture(GL_TEXTURE_2D, t.tex);
  // Rows are one byte per texel without padding. Under GL's default alignment of 4, a row 5 texels
  // wide would be read as 8 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, img->width, img->height, 0, GL_RED, GL_UNSIGNED_BYTE, img->pixels.data());
  // Text is drawn well below the atlas size on small screens; mipmaps keep it smooth.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t.tex;
}

void GpuCache::UploadInstances(const std::vector<InstanceData>& instances) {
  if (instances.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // Replaces the whole store, so draws already queued keep the data they were given.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(InstanceData)), instances.data(),
               GL_STREAM_DRAW);
}

// GL ES 3.0 has no draw call that takes a first instance, so the instance pointers are moved to it
// instead. Each pointer captures the buffer bound at that moment, hence the bind of instanceVbo_
// first.
void GpuCache::BindInstances(const GpuMesh& g, int first) {
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const GLsizei stride = sizeof(InstanceData);
  // GL takes the offset into the bound buffer in a pointer's place; it is made from the number,
  // since arithmetic on a null pointer is undefined.
  const uintptr_t base = static_cast<uintptr_t>(first) * sizeof(InstanceData);
  auto at = [base](uintptr_t offset) { return reinterpret_cast<const void*>(base + offset); };
  // A matrix fills four slots, one 16-byte column each: column 2 goes to slot 4, 32 bytes into
  // model.
  for (int c = 0; c < 4; ++c)
    glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, model) + c * 16));
  glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, color)));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, params)));
}

// The last mesh's vertex array is still bound on return.
int GpuCache::DrawBatches(const std::vector<DrawBatch>& batches) {
  for (const DrawBatch& b : batches) {
    const GpuMesh& g = Mesh(b.mesh);
    BindInstances(g, b.firstInstance);
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, b.instanceCount);
  }
  return static_cast<int>(batches.size());
}

}  // namespace engine::gles3
