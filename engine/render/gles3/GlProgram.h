#pragma once
// Compiling and linking GLSL ES 3.00 programs. Included by the backend's .cpp files only.
#include <GLES3/gl3.h>

#include <string>

namespace engine::gles3 {

// Links a program from vertex and fragment source; 0 with the compiler's log in err
// (prefixed by name, so a failing shader is found at once).
GLuint LinkProgram(const char* name, const char* vs, const char* fs, std::string* err);

}  // namespace engine::gles3
