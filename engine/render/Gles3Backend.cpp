/*
 * Draws a scene with GL ES 3.0: the cameras in depth order, then the overlay over them. Create
 * needs a current context and builds the programs and fixed buffers; meshes and images are
 * uploaded when first drawn and cached by address. For each camera a RenderList gathers the
 * visible work, whose instances go into one buffer that the shadow, opaque and transparent passes
 * read at different offsets. Below full render scale the cameras draw into an offscreen target
 * that is stretched to the window before the overlay, which therefore stays sharp. GL state
 * carries over from pass to pass, so their order matters.
 */
#include "engine/render/Gles3Backend.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Overlay.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderWorld.h"

namespace engine {
namespace {

// ---- Shaders (GLSL ES 3.00: the same text runs on Mesa, phones and WebGL2) ----

const char* kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iParams;
uniform mat4 uViewProj;
uniform mat4 uShadowVP;
out vec3 vNormal;
out vec4 vColor;
out vec3 vWorld;
out vec4 vShadow;
out float vReceive;
void main() {
  mat4 M = mat4(iM0, iM1, iM2, iM3);
  vec4 w = M * vec4(aPos, 1.0);
  mat3 m3 = mat3(M);
  // Inverse transpose of T*R*S without an inverse: M * S^-2 keeps normals right under non-uniform scale.
  vec3 s2 = vec3(dot(m3[0], m3[0]), dot(m3[1], m3[1]), dot(m3[2], m3[2]));
  vNormal = m3 * (aNormal / max(s2, vec3(1e-8)));
  vColor = iColor;
  vWorld = w.xyz;
  vShadow = uShadowVP * w;
  vReceive = iParams.x;
  gl_Position = uViewProj * w;
}
)";

// Direct light is scaled by the shadow term, then fog is mixed in by distance: with start 20 and
// end 100, a point 60 away is half fog. ShadowTerm averages four comparisons around the point and
// counts anything outside the shadow box as lit. The bias grows from 0.0008 on surfaces facing the
// light to 0.0025 on grazing ones, which would otherwise shadow themselves. At strength 0.6 a
// fully shadowed point keeps 0.4 of its direct light; at edge 0.925 the fade is halfway, so a term
// of 0 becomes 0.5.
const char* kMeshFs = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec4 vColor;
in vec3 vWorld;
in vec4 vShadow;
in float vReceive;
uniform vec3 uLightDir;     // the way the light travels
uniform vec3 uLightColor;   // colour times intensity
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec3 uFog;          // start, end, on
uniform vec3 uShadow;       // on, strength, texel size
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

float ShadowTerm(float ndl) {
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.z >= 1.0) return 1.0;
  float edge = max(abs(p.x * 2.0 - 1.0), abs(p.y * 2.0 - 1.0));
  if (edge >= 1.0) return 1.0;
  float bias = mix(0.0025, 0.0008, ndl);
  float t = uShadow.z * 0.75;
  float s = texture(uShadowMap, vec3(p.xy + vec2(-t, -t), p.z - bias))
          + texture(uShadowMap, vec3(p.xy + vec2( t, -t), p.z - bias))
          + texture(uShadowMap, vec3(p.xy + vec2(-t,  t), p.z - bias))
          + texture(uShadowMap, vec3(p.xy + vec2( t,  t), p.z - bias));
  // Fades out towards the rim of the shadow box instead of cutting off.
  return mix(s * 0.25, 1.0, smoothstep(0.85, 1.0, edge));
}

void main() {
  vec3 n = normalize(vNormal);
  float ndl = max(dot(n, -uLightDir), 0.0);
  float lit = ndl;
  if (uShadow.x > 0.5 && vReceive > 0.5 && ndl > 0.0) {
    lit *= mix(1.0 - uShadow.y, 1.0, ShadowTerm(ndl));
  }
  // Sky-facing surfaces get a little more ambient than ground-facing ones.
  vec3 ambient = uAmbient * (0.9 + 0.1 * n.y);
  vec3 c = vColor.rgb * (ambient + uLightColor * lit);
  if (uFog.z > 0.5) {
    float f = clamp((length(vWorld - uCamPos) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
    c = mix(c, uFogColor, f);
  }
  fragColor = vec4(c, vColor.a);
}
)";

// The matrix columns sit at the same locations as in the mesh shader, so one vertex array per mesh
// serves both programs.
const char* kShadowVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)";

// The shadow framebuffer has no colour attachment; depth comes from the vertex position alone.
const char* kShadowFs = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Builds one triangle larger than the screen from the vertex number, with no vertex buffer:
// numbers 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3), which cover the whole -1 to 1 square.
const char* kSkyVs = R"(#version 300 es
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Unprojects the pixel on the near and far planes to get its view direction. The gradient depends
// on the height of that direction: bottom colour at the horizon and below, an even mix at dir.y =
// 0.275, top colour from 0.55 up.
const char* kSkyFs = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uBottom;
out vec4 fragColor;
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float t = smoothstep(0.0, 0.55, dir.y);
  fragColor = vec4(mix(uBottom, uTop, t), 1.0);
}
)";

// Sprite vertices arrive in world space already, so there is no model matrix.
const char* kSpriteVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUv;
out vec3 vWorld;
void main() {
  vColor = aColor;
  vUv = aUv;
  vWorld = aPos;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The uv runs from 0 at the centre to length 1 at the rim, and alpha fades out over the last 0.3.
// Nearly invisible pixels are discarded before blending.
const char* kSpriteFs = R"(#version 300 es
precision highp float;
in vec4 vColor;
in vec2 vUv;
in vec3 vWorld;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec3 uFog;
out vec4 fragColor;
void main() {
  // Lines carry u = 0 (soft edges across the width only); particles are discs.
  float a = vColor.a * (1.0 - smoothstep(0.7, 1.0, length(vUv)));
  vec3 c = vColor.rgb;
  if (uFog.z > 0.5) {
    float f = clamp((length(vWorld - uCamPos) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
    c = mix(c, uFogColor, f);
  }
  if (a <= 0.002) discard;
  fragColor = vec4(c, a);
}
)";

// Positions are pixels from the bottom-left corner: 0 maps to -1 and the full screen size to 1.
const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;   // half width, half height, corner radius, textured
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vShape;
void main() {
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  vShape = aShape;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A textured quad takes its coverage from the red channel and its colour from the vertex.
// Otherwise coverage comes from the distance to a rounded box. For half size 50 by 20 and radius
// 10, the point (50, 0) gives q = (10, -10), d = 0 and half coverage; one pixel inwards is full
// and one outwards is empty. The radius is capped at the smaller half side, so an oversized one
// gives a pill shape.
const char* kUiFs = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vShape;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  float a;
  if (vShape.w > 0.5) {
    a = texture(uTex, vUv).r;
  } else {
    // Signed distance to the rounded box, one pixel of anti-aliasing at the rim.
    float r = min(vShape.z, min(vShape.x, vShape.y));
    vec2 q = abs(vLocal) - (vShape.xy - vec2(r));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    a = clamp(0.5 - d, 0.0, 1.0);
  }
  fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// Returns a shader that the caller must delete, or 0 with the compiler's log in err and nothing
// left allocated.
GLuint Compile(GLenum type, const char* src, std::string* err) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (err) *err = std::string("shader compile failed: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Links two shaders into a program that the caller owns. Any failure returns 0 after deleting what
// was made so far.
GLuint Program(const char* vs, const char* fs, std::string* err) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, err);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, err);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // A shader still attached is only marked for deletion here, and goes when the program does.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    if (err) *err = std::string("shader link failed: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// The GL copy of one mesh. The weak reference does not keep the mesh alive, and its expiry tells
// FreeGoneMeshes that the buffers can go.
struct GpuMesh {
  std::weak_ptr<const Mesh> source;  // a freed mesh whose address is reused is detected
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
};

// The version is that of the image at its last upload; Texture uploads again when the two differ.
struct GpuTexture {
  GLuint tex = 0;
  uint32_t version = 0;
};

// UI vertex: position, uv, colour, position from the quad's centre, shape.
struct UiVertex {
  // All four corners carry the same shape, so it stays constant across the quad, while local is
  // interpolated and tells the shader where the pixel lies.
  float pos[2], uv[2], color[4], local[2], shape[4];
};

void SetVec3(GLint loc, Vec3 v) { glUniform3f(loc, v.x, v.y, v.z); }
void SetColor3(GLint loc, Color c, float s = 1) { glUniform3f(loc, c.r * s, c.g * s, c.b * s); }

}  // namespace

// Owns the GL objects. A name of 0 means not created yet, which the Ensure methods and Upload test
// for and which GL ignores on deletion.
struct Gles3Backend::Impl {
  GLuint meshProg = 0, shadowProg = 0, skyProg = 0, spriteProg = 0, uiProg = 0;
  // Init fills these by position, so the order here must match the list there.
  struct {
    GLint viewProj, shadowVP, lightDir, lightColor, ambient, camPos, fogColor, fog, shadow, shadowMap;
  } mu{};
  // GL ignores a uniform set at location -1, so a uniform missing from a program causes no error.
  GLint shadowViewProj = -1;
  GLint skyInv = -1, skyTop = -1, skyBottom = -1;
  GLint spViewProj = -1, spCamPos = -1, spFogColor = -1, spFog = -1;
  GLint uiScreen = -1, uiTex = -1;

  // The instance buffer is refilled for each camera. The empty vertex array is for the sky, which
  // reads no attributes.
  GLuint instanceVbo = 0, emptyVao = 0;
  GLuint spriteVao = 0, spriteVbo = 0;
  GLuint uiVao = 0, uiVbo = 0, whiteTex = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  // The size the texture has now and the size asked for; EnsureShadowMap brings the first to the
  // second.
  int shadowSize = 0, wantedShadowSize = 1024;
  // Created at the first frame drawn below full scale.
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  int sceneW = 0, sceneH = 0;

  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const AlphaImage*, GpuTexture> textures;
  RenderList list;
  // The camera list, overlay and vertex list are members so that their memory is reused from frame
  // to frame.
  std::vector<Camera*> cameras;
  Overlay overlay;
  std::vector<UiVertex> uiVerts;
  int drawCalls = 0;
  // Zero until the first Render, which is how ReadPixels knows that there is no picture yet.
  int lastW = 0, lastH = 0;
  std::chrono::steady_clock::time_point lastFrame{};

  bool Init(std::string* err);
  void Destroy();
  GpuMesh& Upload(const std::shared_ptr<const Mesh>& m);
  void FreeGoneMeshes();
  void EnsureShadowMap();
  void EnsureSceneTarget(int w, int h);
  void BindInstances(const GpuMesh& g, int firstInstance);
  void DrawBatches(const std::vector<DrawBatch>& batches);
  void DrawCamera(const Scene& scene, const RenderWorld& world, const Camera& cam, bool first, int w, int h, int vw, int vh);
  void DrawOverlay(int w, int h);
  GLuint Texture(const AlphaImage* img);
};

bool Gles3Backend::Impl::Init(std::string* err) {
  // Each program is built only if the one before it succeeded, so err keeps the first failure and
  // testing uiProg covers all five.
  meshProg = Program(kMeshVs, kMeshFs, err);
  shadowProg = meshProg ? Program(kShadowVs, kShadowFs, err) : 0;
  skyProg = shadowProg ? Program(kSkyVs, kSkyFs, err) : 0;
  spriteProg = skyProg ? Program(kSpriteVs, kSpriteFs, err) : 0;
  uiProg = spriteProg ? Program(kUiVs, kUiFs, err) : 0;
  if (!uiProg) return false;
  auto U = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
  mu = {U(meshProg, "uViewProj"), U(meshProg, "uShadowVP"), U(meshProg, "uLightDir"), U(meshProg, "uLightColor"),
        U(meshProg, "uAmbient"),  U(meshProg, "uCamPos"),   U(meshProg, "uFogColor"), U(meshProg, "uFog"),
        U(meshProg, "uShadow"),   U(meshProg, "uShadowMap")};
  shadowViewProj = U(shadowProg, "uViewProj");
  skyInv = U(skyProg, "uInvViewProj");
  skyTop = U(skyProg, "uTop");
  skyBottom = U(skyProg, "uBottom");
  spViewProj = U(spriteProg, "uViewProj");
  spCamPos = U(spriteProg, "uCamPos");
  spFogColor = U(spriteProg, "uFogColor");
  spFog = U(spriteProg, "uFog");
  uiScreen = U(uiProg, "uScreen");
  uiTex = U(uiProg, "uTex");

  glGenBuffers(1, &instanceVbo);
  glGenVertexArrays(1, &emptyVao);

  glGenVertexArrays(1, &spriteVao);
  glGenBuffers(1, &spriteVbo);
  glBindVertexArray(spriteVao);
  // An attribute pointer records the buffer bound at the time of the call, so the buffer is bound
  // first. Later uploads refill the same buffer and leave these pointers valid.
  glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
  const GLsizei ss = sizeof(SpriteVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(offsetof(SpriteVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));

  glGenVertexArrays(1, &uiVao);
  glGenBuffers(1, &uiVbo);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  const GLsizei us = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, local)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, shape)));
  glBindVertexArray(0);

  glGenTextures(1, &whiteTex);
  glBindTexture(GL_TEXTURE_2D, whiteTex);
  const uint8_t white = 255;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
  // The default minifying filter expects mipmaps; without this the one-level texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // GL keeps an error until it is read, so one check covers the calls above.
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    if (err) *err = "GL error " + std::to_string(e) + " while creating the renderer's buffers";
    return false;
  }
  return true;
}

// Also runs after an Init that stopped halfway. The names are not reset, so it must run once, with
// the context still current.
void Gles3Backend::Impl::Destroy() {
  for (auto& [k, g] : meshes) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }
  for (auto& [k, t] : textures) glDeleteTextures(1, &t.tex);
  GLuint bufs[] = {instanceVbo, spriteVbo, uiVbo};
  glDeleteBuffers(3, bufs);
  GLuint vaos[] = {emptyVao, spriteVao, uiVao};
  glDeleteVertexArrays(3, vaos);
  GLuint texs[] = {whiteTex, shadowTex, sceneColor};
  glDeleteTextures(3, texs);
  glDeleteRenderbuffers(1, &sceneDepth);
  GLuint fbos[] = {shadowFbo, sceneFbo};
  glDeleteFramebuffers(2, fbos);
  for (GLuint p : {meshProg, shadowProg, skyProg, spriteProg, uiProg}) glDeleteProgram(p);
}

// Returns the mesh's GL buffers, filling them if it is new or if another mesh now lives at a
// cached address; in that case the old GL objects are reused. Identity is all that is compared, so
// a change to the vertices of a mesh already uploaded does not reach the GPU. The mesh must not be
// null. The reference holds until the entry is erased, since the map does not move its elements
// when it grows.
GpuMesh& Gles3Backend::Impl::Upload(const std::shared_ptr<const Mesh>& m) {
  GpuMesh& g = meshes[m.get()];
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
    // Vertices beyond the end of the normals list get one pointing up.
    Vec3 p = m->positions[i], n = i < m->normals.size() ? m->normals[i] : Vec3{0, 1, 0};
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
  }
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // Six floats make a 24-byte vertex, with the normal 12 bytes in.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
  // The vertex array remembers its index buffer, so this bind must come while g.vao is bound;
  // BindInstances then brings both back together.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices.size() * sizeof(uint32_t)),
               m->indices.data(), GL_STATIC_DRAW);
  g.indexCount = static_cast<GLsizei>(m->indices.size());
  // These advance once per instance instead of once per vertex. Their pointers are left to
  // BindInstances, because the starting offset differs from batch to batch.
  for (GLuint a = 2; a <= 7; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  // Unbound so that a later index buffer bind cannot change this mesh's vertex array.
  glBindVertexArray(0);
  return g;
}

// Meshes belong to their scene; once the last renderer that named one is gone
// (a scene unloaded), its buffers go too, or every level load would leak them.
void Gles3Backend::Impl::FreeGoneMeshes() {
  for (auto it = meshes.begin(); it != meshes.end();) {
    // Expires once no shared pointer is left, including those in the render list's batches.
    if (!it->second.source.expired()) {
      ++it;
      continue;
    }
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    it = meshes.erase(it);
  }
}

// GL ES 3.0 has no instanced draw that starts at a given instance, so the start is built into the
// attribute pointers: first = 3 shifts each of them by three whole records.
void Gles3Backend::Impl::BindInstances(const GpuMesh& g, int first) {
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  const GLsizei stride = sizeof(InstanceData);
  // With a buffer bound, GL reads the pointer argument as a byte offset into it.
  const char* base = reinterpret_cast<const char*>(static_cast<uintptr_t>(first) * sizeof(InstanceData));
  // A matrix attribute takes four slots, one per column of 16 bytes: locations 2 to 5.
  for (int c = 0; c < 4; ++c)
    glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, stride, base + offsetof(InstanceData, model) + c * 16);
  glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, base + offsetof(InstanceData, color));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, base + offsetof(InstanceData, params));
}

// The caller sets the program and state first, and the instance buffer must already hold the
// current list, since the batches are ranges in it.
void Gles3Backend::Impl::DrawBatches(const std::vector<DrawBatch>& batches) {
  for (const DrawBatch& b : batches) {
    GpuMesh& g = Upload(b.mesh);
    // Must follow Upload, which may leave another array buffer and no vertex array bound.
    BindInstances(g, b.firstInstance);
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, b.instanceCount);
    ++drawCalls;
  }
}

// Allocates the depth texture at the wanted size, or returns at once if it has that size. When it
// does allocate, shadowFbo stays bound, so the caller has to restore its own target.
void Gles3Backend::Impl::EnsureShadowMap() {
  if (shadowSize == wantedShadowSize && shadowTex) return;
  shadowSize = wantedShadowSize;
  if (!shadowTex) glGenTextures(1, &shadowTex);
  if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
  glBindTexture(GL_TEXTURE_2D, shadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Makes a texture read compare instead of returning depth: the result is 1, lit, where the
  // reference is no farther than the stored depth. The shader's sampler2DShadow requires this
  // mode.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
  // The framebuffer has depth only, so colour writing and reading are switched off in it.
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
}

// Resizes the storage when the scaled size changes and keeps the same GL names. It too leaves its
// framebuffer bound after a change.
void Gles3Backend::Impl::EnsureSceneTarget(int w, int h) {
  if (sceneFbo && sceneW == w && sceneH == h) return;
  sceneW = w;
  sceneH = h;
  if (!sceneFbo) {
    glGenFramebuffers(1, &sceneFbo);
    glGenTextures(1, &sceneColor);
    glGenRenderbuffers(1, &sceneDepth);
  }
  glBindTexture(GL_TEXTURE_2D, sceneColor);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
}

// Draws one camera into the framebuffer bound on entry. w and h are the window's size and give the
// aspect ratio; vw and vh are the pixels really drawn, so rounding in the scaled size does not
// distort the picture. Passes run as shadow map, clear and sky, opaque meshes, transparent meshes,
// sprites.
void Gles3Backend::Impl::DrawCamera(const Scene& scene, const RenderWorld& world, const Camera& cam, bool first, int w, int h,
                                    int vw, int vh) {
  list.Build(scene, world, cam, static_cast<float>(w) / static_cast<float>(h), wantedShadowSize);
  if (!list.instances.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Uploaded before the shadow pass, which already draws from it. Replacing the whole store lets
    // the driver give out new memory instead of waiting for earlier draws that use the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.instances.size() * sizeof(InstanceData)),
                 list.instances.data(), GL_STREAM_DRAW);
  }
  const Light* light = world.light();
  const RenderSettings* rs = world.settings();
  static const RenderSettings kDefaults;  // plain values only; never enabled
  const RenderSettings& set = rs ? *rs : kDefaults;

  // Either the window or the scene target. It is read before EnsureShadowMap, which may bind
  // another framebuffer.
  GLint target = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
  bool shadows = list.shadow.enabled && !list.shadowCasters.empty();
  if (shadows) {
    EnsureShadowMap();
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    // glClear obeys the depth mask, so writing must be on before the depth is cleared.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);  // thin pieces and planes must cast from both sides
    // Pushes the stored depths away from the light, more on steep slopes, in addition to the
    // shader's bias, so that lit surfaces do not shadow themselves.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(shadowProg);
    glUniformMatrix4fv(shadowViewProj, 1, GL_FALSE, list.shadow.viewProjection.m);
    DrawBatches(list.shadowCasters);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  }
  // The shadow pass set the viewport to its own map.
  glViewport(0, 0, vw, vh);

  if (first) {
    Color bg = cam.backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (rs && rs->sky) {
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_CULL_FACE);  // the full-screen triangle's winding is not the meshes'
      glDepthMask(GL_FALSE);
      glDisable(GL_BLEND);
      glUseProgram(skyProg);
      glUniformMatrix4fv(skyInv, 1, GL_FALSE, list.viewProjection.Inverse().m);
      SetColor3(skyTop, rs->skyTopColor);
      SetColor3(skyBottom, rs->skyBottomColor);
      glBindVertexArray(emptyVao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      ++drawCalls;
    }
  } else {
    // Later cameras keep the colours already drawn and clear depth alone, so they paint over the
    // earlier ones whatever the distances.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
  }

  // Meshes.
  glUseProgram(meshProg);
  glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, list.viewProjection.m);
  glUniformMatrix4fv(mu.shadowVP, 1, GL_FALSE, list.shadow.viewProjection.m);
  // Without a light the direction does not matter, since its colour is sent as black.
  Vec3 ldir = light ? light->transform().forward() : Vec3{0, -1, 0};
  SetVec3(mu.lightDir, ldir.Normalized());
  SetColor3(mu.lightColor, light ? light->color : Color::Black(), light ? light->intensity : 0.0f);
  // Without settings an unlit scene would be dark; full ambient shows plain colours.
  SetColor3(mu.ambient, rs ? set.ambientColor : (light ? set.ambientColor : Color::White()));
  SetVec3(mu.camPos, list.cameraPosition);
  SetColor3(mu.fogColor, set.fogColor);
  // The third value is the on switch; without settings in the scene there is no fog.
  glUniform3f(mu.fog, set.fogStart, set.fogEnd, rs && rs->fog ? 1.0f : 0.0f);
  glUniform3f(mu.shadow, shadows ? 1.0f : 0.0f, light ? light->shadowStrength : 0.0f,
              1.0f / static_cast<float>(std::max(shadowSize, 1)));
  // The shadow size above is 0 until a first shadow pass, hence the max before dividing. When
  // shadows are off, no map is bound and the shader skips the lookup.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadows ? shadowTex : 0);
  glUniform1i(mu.shadowMap, 0);

  // Set in full, because the shadow pass, the sky or the last overlay may have left other values.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Mesh triangles wind counter-clockwise in the left-handed world; the z flip
  // of the view mirrors them, so GL sees them clockwise.
  glFrontFace(GL_CW);
  DrawBatches(list.opaque);

  // Drawn after the opaque meshes and tested against their depth, but without writing any, so one
  // transparent surface does not cut out another behind it.
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: source alpha 0.5 over 1 gives
  // 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawBatches(list.transparent);

  // Sprites keep the blending and the read-only depth of the transparent pass. Culling is off, so
  // they show with either winding.
  if (!list.sprites.empty()) {
    glDisable(GL_CULL_FACE);
    glUseProgram(spriteProg);
    glUniformMatrix4fv(spViewProj, 1, GL_FALSE, list.viewProjection.m);
    SetVec3(spCamPos, list.cameraPosition);
    SetColor3(spFogColor, set.fogColor);
    glUniform3f(spFog, set.fogStart, set.fogEnd, rs && rs->fog ? 1.0f : 0.0f);
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.sprites.size() * sizeof(SpriteVertex)),
                 list.sprites.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(list.sprites.size()));
    ++drawCalls;
  }
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

// Gives the GL texture for an image, or the white texel for none. New pixels are noticed by the
// image's version alone, so whoever changes them must change it too.
GLuint Gles3Backend::Impl::Texture(const AlphaImage* img) {
  if (!img) return whiteTex;
  GpuTexture& t = textures[img];
  if (t.tex && t.version == img->version) return t.tex;
  if (!t.tex) glGenTextures(1, &t.tex);
  t.version = img->version;
  glBindTexture(GL_TEXTURE_2D, t.tex);
  // Rows are tightly packed bytes. With GL's default alignment of 4, a 10-texel row would be read
  // as 12 bytes and the image would skew.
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

// Draws the overlay's quads in their order into the bound framebuffer, which Render has set to the
// window by now. The vertices go up in one upload, then are drawn in runs.
void Gles3Backend::Impl::DrawOverlay(int w, int h) {
  if (overlay.quads.empty()) return;
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(uiProg);
  glUniform2f(uiScreen, static_cast<float>(w), static_cast<float>(h));
  glUniform1i(uiTex, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);

  uiVerts.clear();
  for (const OverlayQuad& q : overlay.quads) {
    // The shader measures from the quad's centre: one from x = 100 to 180 has hw = 40 and local x
    // from -40 to 40.
    float hw = (q.x1 - q.x0) * 0.5f, hh = (q.y1 - q.y0) * 0.5f;
    float tex = q.texture ? 1.0f : 0.0f;
    auto V = [&](float x, float y, float u, float v, float lx, float ly) {
      return UiVertex{{x, y}, {u, v}, {q.color.r, q.color.g, q.color.b, q.color.a}, {lx, ly}, {hw, hh, q.cornerRadius, tex}};
    };
    // v0 is the top row of the image, at the quad's top edge (y1).
    UiVertex c[4] = {V(q.x0, q.y0, q.u0, q.v1, -hw, -hh), V(q.x1, q.y0, q.u1, q.v1, hw, -hh),
                     V(q.x1, q.y1, q.u1, q.v0, hw, hh), V(q.x0, q.y1, q.u0, q.v0, -hw, hh)};
    // Two triangles share the diagonal from corner 0 to corner 2. Six vertices a quad is what the
    // draw offsets below count on.
    for (int i : {0, 1, 2, 0, 2, 3}) uiVerts.push_back(c[i]);
  }
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVerts.size() * sizeof(UiVertex)), uiVerts.data(),
               GL_STREAM_DRAW);
  // One draw per run of quads that share a texture: panels and text interleave
  // in hierarchy order, so order wins over fewer calls.
  // Untextured quads ignore the bound texture, so they join any run.
  size_t i = 0, n = overlay.quads.size();
  // For textures A, none, A, B the first run stops at j = 3 and draws 18 vertices from 0; the
  // second draws 6 from 18.
  while (i < n) {
    const AlphaImage* tex = overlay.quads[i].texture;
    size_t j = i + 1;
    for (; j < n; ++j) {
      const AlphaImage* t = overlay.quads[j].texture;
      if (t && tex && t != tex) break;
      // A run that starts with untextured quads takes on the first texture it meets.
      if (t) tex = t;
    }
    glBindTexture(GL_TEXTURE_2D, Texture(tex));
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(i * 6), static_cast<GLsizei>((j - i) * 6));
    ++drawCalls;
    i = j;
  }
  glBindVertexArray(0);
  // Left off, the next depth clear would do nothing.
  glDepthMask(GL_TRUE);
}

Gles3Backend::Gles3Backend() : impl_(std::make_unique<Impl>()) {}

// The context must still be current here, as the GL objects are deleted now.
Gles3Backend::~Gles3Backend() { impl_->Destroy(); }

std::unique_ptr<Gles3Backend> Gles3Backend::Create(std::string* error) {
  const GLubyte* version = glGetString(GL_VERSION);
  // glGetString returns null when no context is current.
  if (!version) {
    if (error) *error = "no current GL context (create the window first)";
    return nullptr;
  }
  std::unique_ptr<Gles3Backend> b(new Gles3Backend());
  // On failure the backend is destroyed on return, which frees whatever Init had made.
  if (!b->impl_->Init(error)) return nullptr;
  return b;
}

// Takes effect at the next camera drawn, when the map is reallocated if it is needed. A request
// for 100 becomes 256.
void Gles3Backend::SetShadowMapSize(int texels) { impl_->wantedShadowSize = std::clamp(texels, 256, 4096); }

void Gles3Backend::Finish() { glFinish(); }

// Draws since the last Render began, counting shadow casters, the sky and overlay runs as well as
// meshes.
int Gles3Backend::drawCalls() const { return impl_->drawCalls; }

int Gles3Backend::gpuMeshCount() const { return static_cast<int>(impl_->meshes.size()); }

// Draws one frame into the window's framebuffer; swapping buffers is left to the caller.
void Gles3Backend::Render(Scene& scene, int width, int height) {
  Impl& d = *impl_;
  // A window with no area would otherwise make the aspect ratio divide by zero.
  width = std::max(width, 1);
  height = std::max(height, 1);
  auto now = std::chrono::steady_clock::now();
  // A zero time point means no frame came before, so there is no duration to judge the scale by.
  // The time measured runs from one Render to the next, not just over the drawing.
  if (autoScale_ && d.lastFrame.time_since_epoch().count() != 0) {
    float dt = std::chrono::duration<float>(now - d.lastFrame).count();
    renderScale_ = scaler_.Update(dt, renderScale_);
  }
  d.lastFrame = now;
  d.drawCalls = 0;
  d.lastW = width;
  d.lastH = height;
  Camera::SetScreenSize(width, height);

  int vw = width, vh = height;
  // A scale within a thousandth of 1 draws straight to the window and saves the copy. At 0.75 a
  // window of 1280 by 720 is drawn as 960 by 540.
  bool scaled = renderScale_ < 0.999f;
  if (scaled) {
    vw = std::max(1, static_cast<int>(std::lround(width * renderScale_)));
    vh = std::max(1, static_cast<int>(std::lround(height * renderScale_)));
    d.EnsureSceneTarget(vw, vh);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, scaled ? d.sceneFbo : 0);
  glViewport(0, 0, vw, vh);

  const RenderWorld* world = scene.FindModule<RenderWorld>();
  std::vector<Camera*>& cams = d.cameras;
  cams.clear();
  if (world) world->CamerasByDepth(cams);
  // With no camera to clear the window, the last picture would stay, so it is cleared to black.
  if (cams.empty()) {
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // Without a RenderWorld the list is empty, so world is not dereferenced here.
  for (size_t i = 0; i < cams.size(); ++i) d.DrawCamera(scene, *world, *cams[i], i == 0, width, height, vw, vh);
  // The list's batches hold their meshes; dropped here, a mesh that only they kept is freed now.
  d.list.Clear();
  d.FreeGoneMeshes();

  if (scaled) {
    // Stretches the colours to the window with linear filtering. Depth is not needed any more, as
    // the overlay does not test it.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, vw, vh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // Emptied even if the scene has no OverlaySource, or the last frame's quads would be drawn
  // again.
  d.overlay.quads.clear();
  if (auto* src = scene.FindModule<OverlaySource>()) src->BuildOverlay(scene, width, height, d.overlay);
  d.DrawOverlay(width, height);
}

// Copies the window's picture as RGBA, at the size of the last Render, with the top row first.
// Returns false before any Render or on a GL error. It belongs before the buffer swap, after which
// GL does not promise the contents.
bool Gles3Backend::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  Impl& d = *impl_;
  if (d.lastW <= 0 || d.lastH <= 0) return false;
  width = d.lastW;
  height = d.lastH;
  rgba.resize(static_cast<size_t>(width) * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (glGetError() != GL_NO_ERROR) return false;
  // GL's rows run bottom-up; images run top-down.
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> tmp(row);
  // Swaps rows from the outside in: with height 5, rows 0 and 4, then 1 and 3, while the middle
  // one stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = rgba.data() + y * row;
    uint8_t* b = rgba.data() + (height - 1 - y) * row;
    std::copy(a, a + row, tmp.data());
    std::copy(b, b + row, a);
    std::copy(tmp.data(), tmp.data() + row, b);
  }
  return true;
}

}  // namespace engine
