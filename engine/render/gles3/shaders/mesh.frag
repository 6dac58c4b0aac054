#version 300 es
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
