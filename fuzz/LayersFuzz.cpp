// The layer file's bytes read as the build list's loader reads layers.json: a file either loads
// or names its mistake and keeps the defaults, and the table it leaves answers every query.
#include <string>

#include "engine/core/Layers.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::fs::path file = fuzz::ScratchDir() / "layers.json";
  fuzz::WriteBytes(file, data, size);
  engine::Layers::Reset();
  std::string error;
  const bool loaded = engine::Layers::Load(file.string(), &error);
  if (!loaded) {
    if (error.empty()) fuzz::Fail("a layer file was refused without a message");
    if (engine::Layers::LayerToName(0) != "Default" || engine::Layers::NameToLayer("Default") != 0)
      fuzz::Fail("a refused layer file did not keep the defaults");
    for (int a = 0; a < engine::Layers::kCount; ++a)
      if (engine::Layers::CollisionMask(a) != 0xFFFFFFFFu) fuzz::Fail("a refused layer file changed the collisions");
  }
  for (int a = -1; a <= engine::Layers::kCount; ++a) {
    const std::string name = engine::Layers::LayerToName(a);
    if (!name.empty() && engine::Layers::NameToLayer(name) < 0) fuzz::Fail("layer name '" + name + "' does not map back");
    for (int b = -1; b <= engine::Layers::kCount; ++b) (void)engine::Layers::Collides(a, b);
    (void)engine::Layers::CollisionMask(a);
  }
  (void)engine::Layers::GetMask({"Default", "UI", "Input"});
  return 0;
}
