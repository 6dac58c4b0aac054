#pragma once
// The backend's shaders, GLSL ES 3.00 in the subset that WebGL2 shares with GL ES 3.0.
// The text lives in shaders/*.vert and *.frag beside this file; the build turns each
// into one of these strings.
namespace engine::glsl {

extern const char* const kMeshVert;
extern const char* const kMeshFrag;
extern const char* const kShadowVert;
extern const char* const kShadowFrag;
extern const char* const kSkyVert;
extern const char* const kSkyFrag;
extern const char* const kSpriteVert;
extern const char* const kSpriteFrag;
extern const char* const kOverlayVert;
extern const char* const kOverlayFrag;

}  // namespace engine::glsl
