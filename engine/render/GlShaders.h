#pragma once
// Shader bodies for the renderer. They are written for both desktop GL 3.3 core and GLES 3.0:
// the renderer puts "#version 330 core" or "#version 300 es" plus default precisions in
// front. Keep them small: under a software rasteriser every fragment instruction counts.
namespace engine::shaders {

// Lit, flat-shaded meshes. Lighting and fog run per vertex (every triangle has its own face
// normal, so per-vertex lighting is flat shading); the plain fragment shader only writes the
// colour, the pattern one adds the surface pattern. Fragment work is what a software
// rasteriser pays for most.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;
layout(location = 4) in vec2 aUV;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
out vec4 vColor;
out vec3 vWorld;
out vec2 vUV;
out vec3 vPattern;
void main() {
  vec3 n = normalize(aNormal.xyz);
  vec3 toCam = normalize(uCamPos - aPos);
  float ice = aParams.y;
  vec3 base = mix(aColor.rgb, vec3(0.80, 0.92, 1.0), ice * 0.7);
  float ndl = max(dot(n, uToLight), 0.0);
  vec3 amb = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
  vec3 lit = base * (amb + uLightColor * ndl);
  float gloss = aParams.w + ice * 0.6;
  if (gloss > 0.0) {
    vec3 h = normalize(uToLight + toCam);
    lit += uLightColor * pow(max(dot(n, h), 0.0), 24.0) * gloss;
  }
  float rim = 1.0 - max(dot(n, toCam), 0.0);
  lit += vec3(0.55, 0.8, 1.0) * (ice * rim * rim * 0.6);
  float fog = FogFactor(aPos);
  vColor = vec4(mix(uFogColor, mix(lit, base, aParams.x), fog), aColor.a);
  vWorld = aPos;
  vUV = aUV;
  vPattern = vec3(aParams.z * fog, aNormal.w * 127.0, 0.0);
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kFogFunction = R"(
uniform vec3 uFogColor;
uniform vec4 uFog;
uniform vec3 uCamPosF;
float FogFactor(vec3 world) {
  float d = distance(world, uCamPosF);
  float f = uFog.x < 0.5 ? clamp((uFog.z - d) / max(uFog.z - uFog.y, 0.001), 0.0, 1.0) : exp(-uFog.z * d);
  return mix(1.0, f, uFog.w);
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec4 vColor;
layout(location = 0) out vec4 oColor;
void main() { oColor = vColor; }
)";

inline constexpr const char* kPatternFragment = R"(
in vec4 vColor;
in vec3 vWorld;
in vec2 vUV;
in vec3 vPattern;
layout(location = 0) out vec4 oColor;
void main() {
  vec3 c = vColor.rgb;
  float k = vPattern.x;  // strength, already faded by fog
  if (vPattern.y < 1.5) {
    float s = sin((vUV.x * 3.0 + vUV.y * 2.0) * 4.0 + sin(vUV.y * 9.0 + vUV.x * 3.0) * 2.0);
    c = mix(c + vec3(0.08, 0.12, 0.25) * k, vec3(0.8, 0.95, 1.0), smoothstep(0.7, 1.0, s) * k);
  } else if (vPattern.y < 2.5) {
    float w = sin(vWorld.x * 1.7 + vUV.x * 6.2832) * sin(vWorld.z * 1.3 + vUV.y * 6.2832);
    c += vec3(0.10, 0.12, 0.12) * (smoothstep(0.55, 1.0, w) * k);
  } else {
    vec2 f = fract(vWorld.xz * 0.25);
    c *= 1.0 - 0.06 * k * abs(step(0.5, f.x) - step(0.5, f.y));
  }
  oColor = vec4(c, vColor.a);
}
)";

// The checker pattern alone (the ground, the largest patterned surface): a software
// rasteriser runs every branch of a shader, so the general pattern shader costs all three.
inline constexpr const char* kCheckerFragment = R"(
in vec4 vColor;
in vec3 vWorld;
in vec3 vPattern;
layout(location = 0) out vec4 oColor;
void main() {
  vec2 f = fract(vWorld.xz * 0.25);
  oColor = vec4(vColor.rgb * (1.0 - 0.06 * vPattern.x * abs(step(0.5, f.x) - step(0.5, f.y))), vColor.a);
}
)";

// The sky: a screen-filling grid at the far plane, coloured per vertex (the view ray is
// linear in screen space; a grid of kSkyColumns x kSkyRows cells is fine enough for a soft
// gradient and sun glow and keeps the per-pixel cost at one colour write). Under llvmpipe a
// single full-screen triangle shading the same gradient per pixel cost ~45% more than this grid.
// One instance a cell: aCell is the cell's number (row by row from the bottom left), so the
// cells hidden behind the ground are simply not in the list.
inline constexpr int kSkyColumns = 6;
inline constexpr int kSkyRows = 32;
inline constexpr const char* kSkyVertex = R"(
layout(location = 0) in float aCell;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec3 uCamForward;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec4 uSun;
uniform vec3 uToSun;
uniform vec3 uFogColorSky;
uniform float uFogAmount;
uniform vec2 uGrid;
out vec3 vColor;
void main() {
  int cell = int(aCell + 0.5);
  int corner = gl_VertexID;
  int cols = int(uGrid.x);
  vec2 c = vec2(float(cell - (cell / cols) * cols), float(cell / cols));
  vec2 o = corner == 0 ? vec2(0.0, 0.0) : corner == 1 ? vec2(1.0, 0.0) : corner == 2 ? vec2(1.0, 1.0)
         : corner == 3 ? vec2(0.0, 0.0) : corner == 4 ? vec2(1.0, 1.0) : vec2(0.0, 1.0);
  vec2 p = (c + o) / uGrid * 2.0 - 1.0;
  vec3 d = normalize(uCamForward + p.x * uCamRight + p.y * uCamUp);
  float h = d.y;
  vec3 col = h > 0.0 ? mix(uHorizon, uTop, sqrt(h)) : mix(uHorizon, uBottom, sqrt(-h));
  float s = max(dot(d, uToSun), 0.0);
  col += uSun.rgb * (uSun.a * (pow(s, 12.0) * 0.35 + pow(s, 200.0) * 0.6));
  col = mix(col, uFogColorSky, uFogAmount * (1.0 - smoothstep(0.0, 0.2, abs(h))));
  vColor = col;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec3 vColor;
layout(location = 0) out vec4 oColor;
void main() { oColor = vec4(vColor, 1.0); }
)";

// Effects: premultiplied-alpha quads (blob shadows, sprites, particles, bolts, world texts).
inline constexpr const char* kFxVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aKind;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUV;
out float vFog;
flat out int vKind;
void main() {
  vColor = aColor;
  vFog = FogFactor(aPos);
  vUV = aUV;
  vKind = int(aKind.x * 255.0 + 0.5);
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kFxFragment = R"(
in vec4 vColor;
in vec2 vUV;
in float vFog;
flat in int vKind;
uniform sampler2D uTex;
uniform vec3 uFogColor;
layout(location = 0) out vec4 oColor;
void main() {
  vec4 c;
  if (vKind == 0) {
    vec4 t = texture(uTex, vUV);
    c = vColor * vec4(t.rgb * t.a, t.a);
  } else if (vKind == 1) {
    float r = length(vUV * 2.0 - 1.0);
    float a = clamp(1.0 - r, 0.0, 1.0);
    c = vColor * (a * (2.0 - a));
  } else if (vKind == 2) {
    float r = length(vUV * 2.0 - 1.0);
    c = vColor * (1.0 - smoothstep(0.55, 1.0, r));
  } else if (vKind == 3) {
    float x = abs(vUV.x);
    float core = 1.0 - smoothstep(0.12, 0.3, x);
    float glow = (1.0 - x) * (1.0 - x) * 0.6;
    c = vec4(vColor.rgb * glow + vec3(core) * vColor.rgb * 1.5 + vec3(core * 0.5), vColor.a * core);
  } else if (vKind == 5) {
    float x = abs(vUV.x);
    c = vColor * (1.0 - x * x);
  } else {
    c = vColor * texture(uTex, vUV).a;
  }
  c.rgb = mix(uFogColor * c.a, c.rgb, vFog);
  oColor = c;
}
)";

// Scales the reduced-resolution scene up into the game area: one triangle over the screen.
inline constexpr const char* kBlitVertex = R"(
out vec2 vUV;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vUV = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

inline constexpr const char* kBlitFragment = R"(
in vec2 vUV;
uniform sampler2D uTex;
layout(location = 0) out vec4 oColor;
void main() { oColor = vec4(texture(uTex, vUV).rgb, 1.0); }
)";

// The UI draw list: screen pixels, straight alpha.
inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uAlphaOnly;
layout(location = 0) out vec4 oColor;
void main() {
  vec4 t = texture(uTex, vUV);
  vec4 c = uAlphaOnly != 0 ? vec4(vColor.rgb, vColor.a * t.a) : vColor * t;
  oColor = vec4(c.rgb * c.a, c.a);  // premultiplied
}
)";

// Untextured UI (panels, bars, shades): the vertex colour alone, no texture fetch, which a
// software rasteriser fills several times faster over a whole screen.
inline constexpr const char* kUiColorFragment = R"(
in vec2 vUV;
in vec4 vColor;
layout(location = 0) out vec4 oColor;
void main() {
  oColor = vec4(vColor.rgb * vColor.a, vColor.a);  // premultiplied
}
)";

}  // namespace engine::shaders
