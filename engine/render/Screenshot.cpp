/*
 * Reads the last frame from the backend as RGBA bytes, makes it opaque and writes it out as a PNG,
 * stopping with a message at the first step that fails.
 */
#include "engine/render/Screenshot.h"

#include <cstdint>
#include <vector>

#include "engine/render/RenderBackend.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_OVERRIDE
#include <stb/stb_image_write.h>

namespace engine {

bool SaveScreenshot(const std::string& pngPath, RenderBackend& backend, std::string* error) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!backend.ReadPixels(rgba, w, h) || w <= 0 || h <= 0) {
    if (error) *error = std::string("the ") + backend.name() + " backend has no frame to save to " + pngPath;
    return false;
  }
  // Alpha left by blending would make the saved picture see-through; a screen is opaque.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  // The last argument is the bytes per row: rows are packed without padding, so a width of 640
  // gives 2560. A result of 0 means failure.
  if (!stbi_write_png(pngPath.c_str(), w, h, 4, rgba.data(), w * 4)) {
    if (error) *error = "could not write the screenshot " + pngPath;
    return false;
  }
  return true;
}

}  // namespace engine
