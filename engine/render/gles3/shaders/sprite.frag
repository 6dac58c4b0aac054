#version 300 es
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
