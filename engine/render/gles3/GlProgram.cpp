/*
 * Compiles a vertex and a fragment shader and links them into one program. A failure at any stage
 * deletes the GL objects made so far and returns 0, so a caller has nothing to clean up.
 */
#include "engine/render/gles3/GlProgram.h"

namespace engine::gles3 {
namespace {

GLuint Compile(const char* name, GLenum type, const char* src, std::string* err) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // Zeroed, so the text is terminated even if GL writes no log; a longer log is cut to fit.
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (err) *err = std::string("shader compile failed (") + name + (type == GL_VERTEX_SHADER ? ".vert" : ".frag") + "): " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint LinkProgram(const char* name, const char* vs, const char* fs, std::string* err) {
  GLuint v = Compile(name, GL_VERTEX_SHADER, vs, err);
  if (!v) return 0;
  GLuint f = Compile(name, GL_FRAGMENT_SHADER, fs, err);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion here; GL frees them together with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    if (err) *err = std::string("shader link failed (") + name + "): " + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace engine::gles3
