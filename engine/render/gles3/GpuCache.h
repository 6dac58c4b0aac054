#pragma once
// What the backend keeps on the GPU between frames: mesh buffers (freed once
// their mesh is gone), overlay textures (uploaded again when their version
// changes) and the per-frame instance buffer that the mesh batches read.
#include <GLES3/gl3.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Overlay.h"
#include "engine/render/RenderList.h"

namespace engine::gles3 {

struct GpuMesh {
  std::weak_ptr<const Mesh> source;  // a freed mesh whose address is reused is detected
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
};

class GpuCache {
 public:
  void Init();
  void Destroy();

  // The mesh's buffers, uploaded on first use.
  const GpuMesh& Mesh(const std::shared_ptr<const engine::Mesh>& m);
  // Meshes belong to their scene; once the last renderer that named one is gone
  // (a scene unloaded), its buffers go too, or every level load would leak them.
  void FreeGoneMeshes();
  int meshCount() const { return static_cast<int>(meshes_.size()); }

  // The image's texture (a white texel for none), uploaded again after its version changed.
  GLuint Texture(const AlphaImage* img);

  // The camera's instances, read by the batches that follow.
  void UploadInstances(const std::vector<InstanceData>& instances);
  // One instanced draw per batch; returns the draw calls made.
  int DrawBatches(const std::vector<DrawBatch>& batches);

 private:
  struct GpuTexture {
    GLuint tex = 0;
    uint32_t version = 0;
  };
  void BindInstances(const GpuMesh& g, int firstInstance);

  std::unordered_map<const engine::Mesh*, GpuMesh> meshes_;
  std::unordered_map<const AlphaImage*, GpuTexture> textures_;
  GLuint instanceVbo_ = 0, whiteTex_ = 0;
};

}  // namespace engine::gles3
