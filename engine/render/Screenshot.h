#pragma once
// Saving the last drawn frame as a PNG file.
#include <string>

namespace engine {

class RenderBackend;

// Reads the last frame back from the backend (call after Render, before the
// buffers are swapped) and writes it to pngPath. False with a message in error
// when the backend has no pixels (the null backend) or the file cannot be written.
bool SaveScreenshot(const std::string& pngPath, RenderBackend& backend, std::string* error = nullptr);

}  // namespace engine
