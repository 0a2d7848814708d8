/*
 * Holds the GLSL text from which the renderer's programs are built, as vertex and fragment halves
 * in string constants. None of the strings has a #version line, so one must go in front before
 * compiling. The lit and sky fragment shaders call ToLinear and ToSrgb, so kCommon has to come
 * ahead of them too. The lit and depth vertex shaders read the model matrix from the same
 * attribute locations, 4 to 7, which lets one instance layout feed both. Changing a location or
 * uniform name here means changing the code that binds it.
 */
#pragma once
// GLSL 3.30 sources of the renderer's programs. Colours arrive as authored (sRGB); lighting is
// done in (approximately) linear space and written back as sRGB. Gamma 2 stands in for the sRGB
// curve: it looks the same to the eye and costs a multiply and a square root, which matters on
// software rasterisers.
namespace eng::shaders {

// The two functions undo each other: 0.5 becomes 0.25 in linear space and returns as 0.5. Negative
// input is cut to 0 first, because squaring would turn -0.5 into a positive 0.25 and the square
// root of a negative number is undefined.
inline constexpr const char* kCommon = R"(
vec3 ToLinear(vec3 c) { c = max(c, vec3(0.0)); return c * c; }
vec3 ToSrgb(vec3 c) { return sqrt(max(c, vec3(0.0))); }
)";

// Meshes, instanced: per instance a model matrix, a colour and emission + glossiness.
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iEmission;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vPos;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec4 vEmission;
out vec4 vLight;
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 wp = m * vec4(aPos, 1.0);
  vPos = wp.xyz;
  vNormal = transpose(inverse(mat3(m))) * aNormal;
  vUV = aUV;
  vColor = aColor * iColor;
  vEmission = iEmission;
  vLight = uLightViewProj * wp;
  gl_Position = uViewProj * wp;
}
)";

// ShadowAt returns 1 (fully lit) outside the map, so ground beyond its reach is not darkened. Its
// bias grows from 0.0006 on a surface facing the light to 0.0031 at a grazing angle, to keep
// surfaces from shadowing themselves. Faceted normals come from screen derivatives of the position
// and are turned towards the camera, since their sign is not reliable. Emission is added after
// lighting, so unlit surfaces glow too, but before fog, so distance still hides it. Fog eases in:
// with start 10 and end 30, distance 15 gives f = 0.25 and a blend of about 0.16.
inline constexpr const char* kLitFragment = R"(
in vec3 vPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec4 vEmission;
in vec4 vLight;
out vec4 oColor;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
uniform vec3 uLightDir;     // the way the light travels
uniform vec3 uLightColor;   // linear, times intensity
uniform vec3 uAmbSky;       // linear
uniform vec3 uAmbGround;    // linear
uniform vec3 uCamPos;
uniform vec3 uFogColor;     // linear
uniform vec3 uFog;          // start, end, on
uniform vec2 uShadow2;      // strength (0 = off), texel size
uniform int uLit;
uniform int uFaceted;
uniform int uReceive;
uniform int uDoubleSided;

float ShadowAt(vec3 n) {
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float slope = 1.0 - clamp(abs(dot(n, uLightDir)), 0.0, 1.0);
  float bias = 0.0006 + 0.0025 * slope;
  // Four filtered taps half a texel apart: a soft 3 x 3 texel footprint.
  vec2 o = vec2(0.5 * uShadow2.y);
  float s = texture(uShadow, vec3(p.xy + vec2(-o.x, -o.y), p.z - bias)) +
            texture(uShadow, vec3(p.xy + vec2(o.x, -o.y), p.z - bias)) +
            texture(uShadow, vec3(p.xy + vec2(-o.x, o.y), p.z - bias)) +
            texture(uShadow, vec3(p.xy + vec2(o.x, o.y), p.z - bias));
  return s * 0.25;
}

void main() {
  vec4 base = vColor * texture(uTex, vUV);
  vec3 albedo = ToLinear(base.rgb);
  vec3 col = albedo;
  if (uLit == 1) {
    vec3 v = normalize(uCamPos - vPos);
    vec3 n;
    if (uFaceted == 1) {
      n = normalize(cross(dFdx(vPos), dFdy(vPos)));
      if (dot(n, v) < 0.0) n = -n;
    } else {
      n = normalize(vNormal);
      if (uDoubleSided == 1 && !gl_FrontFacing) n = -n;
    }
    vec3 l = -uLightDir;
    float ndl = max(dot(n, l), 0.0);
    float sh = 1.0;
    if (uReceive == 1 && uShadow2.x > 0.0 && ndl > 0.0) sh = mix(1.0, ShadowAt(n), uShadow2.x);
    vec3 amb = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
    float gloss = clamp(vEmission.a, 0.0, 1.0);
    float spec = 0.0;
    if (gloss > 0.0) {
      vec3 h = normalize(l + v);
      spec = pow(max(dot(n, h), 0.0), mix(8.0, 96.0, gloss)) * gloss * 0.6 * ndl;
    }
    col = albedo * (amb + uLightColor * ndl * sh) + uLightColor * spec * sh;
  }
  col += ToLinear(vEmission.rgb);
  if (uFog.z > 0.5) {
    float d = length(vPos - uCamPos);
    float f = clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    col = mix(col, uFogColor, f * f * (3.0 - 2.0 * f));
  }
  oColor = vec4(ToSrgb(col), base.a);
}
)";

// The position arithmetic matches the lit shader's, but uViewProj is given the light's matrix by
// the shadow pass. The instance colour and emission at locations 8 and 9 are simply not read.
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0); }
)";

// Depth is written by the fixed part of the pipeline, so there is nothing to compute. No texture
// is sampled either: a caster throws the shadow of its whole triangles, even where its texture has
// low alpha.
inline constexpr const char* kDepthFragment = R"(
void main() {}
)";

// The sky: one triangle over the screen, coloured by the height of the view ray.
inline constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The pixel is taken back to world space on the near and far planes, each divided by its own w,
// and the difference is the view ray; this holds for perspective and orthographic cameras alike.
// The ray's y runs from -1 (straight down) to 1 (straight up). Exponents below 1 make the colour
// leave the horizon quickly: y = 0.1 is already about 28% of the way to uTop. The lower half
// negates t because pow is undefined for a negative base.
inline constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
out vec4 oColor;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uTop;      // linear
uniform vec3 uHorizon;  // linear
uniform vec3 uBottom;   // linear
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec4 near = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec3 d = normalize(far.xyz / far.w - near.xyz / near.w);
  float t = d.y;
  vec3 c = t > 0.0 ? mix(uHorizon, uTop, pow(t, 0.55)) : mix(uHorizon, uBottom, pow(-t, 0.4));
  oColor = vec4(ToSrgb(c), 1.0);
}
)";

// Particles, trails and debug drawing: positions in world space, colours as given.
inline constexpr const char* kColorVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUV;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUV;
void main() {
  vColor = aColor;
  vUV = aUV;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// For round sprites the UV square is remapped to -1..1, so r is 0 at the centre, 1 at the middle
// of a side and about 1.41 in a corner. Alpha is whole up to r = 0.55, half at 0.775 and gone at
// 1. Nearly invisible pixels are discarded so that the quad's corners leave no mark. Colours skip
// ToSrgb because they were never made linear.
inline constexpr const char* kColorFragment = R"(
in vec4 vColor;
in vec2 vUV;
out vec4 oColor;
uniform int uRound;  // soft round sprites (particles)
void main() {
  float a = vColor.a;
  if (uRound == 1) {
    float r = length(vUV * 2.0 - 1.0);
    a *= 1.0 - smoothstep(0.55, 1.0, r);
    if (a <= 0.002) discard;
  }
  oColor = vec4(vColor.rgb, a);
}
)";

// Edge smoothing over the finished 3D image (used where multisampling is too dear): blends
// along the local luminance edge direction, and only where the contrast is high.
inline constexpr const char* kSmoothFragment = R"(
out vec4 oColor;
uniform sampler2D uTex;
uniform vec2 uTexel;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec2 uv = gl_FragCoord.xy * uTexel;
  vec3 m = texture(uTex, uv).rgb;
  float lnw = Luma(textureOffset(uTex, uv, ivec2(-1, 1)).rgb);
  float lne = Luma(textureOffset(uTex, uv, ivec2(1, 1)).rgb);
  float lsw = Luma(textureOffset(uTex, uv, ivec2(-1, -1)).rgb);
  float lse = Luma(textureOffset(uTex, uv, ivec2(1, -1)).rgb);
  float lm = Luma(m);
  float lo = min(lm, min(min(lnw, lne), min(lsw, lse)));
  float hi = max(lm, max(max(lnw, lne), max(lsw, lse)));
  if (hi - lo < max(0.04, hi * 0.125)) {
    oColor = vec4(m, 1.0);
    return;
  }
  vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), (lnw + lsw) - (lne + lse));
  float reduce = max((lnw + lne + lsw + lse) * 0.03125, 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
  vec3 a = 0.5 * (texture(uTex, uv - dir / 6.0).rgb + texture(uTex, uv + dir / 6.0).rgb);
  vec3 b = 0.5 * a + 0.25 * (texture(uTex, uv - dir * 0.5).rgb + texture(uTex, uv + dir * 0.5).rgb);
  float lb = Luma(b);
  oColor = vec4(lb < lo || lb > hi ? a : b, 1.0);
}
)";

// Widgets: boxes in screen pixels, origin bottom-left.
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
out vec4 oColor;
uniform sampler2D uTex;
uniform int uAlphaOnly;  // a one-channel texture (glyph pages): white, with the channel as alpha
void main() {
  vec4 t = texture(uTex, vUV);
  if (uAlphaOnly != 0) t = vec4(1.0, 1.0, 1.0, t.r);
  oColor = vColor * t;
}
)";

}  // namespace eng::shaders
