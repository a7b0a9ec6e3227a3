#include "engine/render/RenderSystem.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/FrameProfile.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/render/FrameChange.h"
#include "engine/render/GlProgram.h"

namespace engine {
namespace {

// The low tier's limits (see RenderQuality).
constexpr int kLowMsaa = 0;
constexpr float kLowScale = 0.5f;
constexpr int kLowShadowMap = 1024;

// Shader variants: each material draws with a program compiled for just the features it uses
// (lighting, textures, normal map, shadows, ...). Software renderers run both sides of every
// branch, so a feature switched off by a uniform would still be paid for on every pixel.
const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform mat4 uLightVP;
uniform float uNormalBias;
#if defined(LIT) || defined(FOG)
out vec3 vWorld;
#endif
#ifdef LIT
out vec3 vNormal;
#endif
#ifdef USES_UV
out vec2 vUV;
#endif
#ifdef SHADOW
out vec4 vLight;
#endif
#ifdef VERTEX_LIGHT
// Matte surfaces on the low tier are lit per vertex (exact for flat faces under a directional
// light): the light reaching the surface, the ambient light and the reflected environment.
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uCamPos;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uReflSky;
uniform vec3 uReflHorizon;
uniform vec3 uReflGround;
uniform float uMetallic;
uniform float uGloss;
out vec3 vDirect;
out vec3 vAmbient;
out vec3 vEnv;
out float vSlope;
#endif
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
#ifdef VERTEX_LIGHT
  {
    vec3 N = normalize(uNormalMat * aNormal);
    vec3 V = normalize(uCamPos - w.xyz);
    vec3 L = -normalize(uLightDir);
    float rough = clamp(1.0 - uGloss, 0.04, 1.0);
    float NdotL = max(dot(N, L), 0.0);
    float NdotV = max(dot(N, V), 1e-4);
    vDirect = (1.0 - 0.04) * (1.0 - uMetallic) * uLightColor * NdotL;
    vSlope = 1.0 - NdotL;
    vAmbient = mix(uAmbGround, uAmbSky, N.y * 0.5 + 0.5) * (1.0 - uMetallic);
    vec3 R = reflect(-V, N);
    float y = R.y;
    vec3 c = y > 0.0 ? mix(uReflHorizon, uReflSky, clamp(y * 1.4, 0.0, 1.0))
                     : mix(uReflHorizon, uReflGround, clamp(-y * 2.0, 0.0, 1.0));
    vec3 avg = (uReflSky + uReflHorizon * 2.0 + uReflGround) * 0.25;
    c = mix(c, avg, rough * rough * 0.8);
    float nv = 1.0 - NdotV, nv2 = nv * nv;
    float Fe = 0.04 + (max(1.0 - rough, 0.04) - 0.04) * (nv2 * nv2 * nv);
    vEnv = c * Fe;
  }
#endif
#if defined(LIT) || defined(FOG)
  vWorld = w.xyz;
#endif
#ifdef LIT
  vNormal = normalize(uNormalMat * aNormal);
#endif
#ifdef USES_UV
  vUV = aUV;
#endif
#ifdef SHADOW
  vLight = uLightVP * vec4(w.xyz + normalize(uNormalMat * aNormal) * uNormalBias, 1.0);
#endif
  gl_Position = uViewProj * w;
}
)";

const char* kFragment = R"(
#if defined(LIT) || defined(FOG)
in vec3 vWorld;
#endif
#ifdef LIT
in vec3 vNormal;
#endif
#ifdef USES_UV
in vec2 vUV;
#endif
#ifdef SHADOW
in vec4 vLight;
#endif
#ifdef VERTEX_LIGHT
in vec3 vDirect;
in vec3 vAmbient;
in vec3 vEnv;
in float vSlope;
#endif
out vec4 fragColor;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform vec4 uMainST;
uniform sampler2D uBump;
uniform float uBumpScale;
uniform sampler2D uMetalTex;
uniform vec4 uMetalST;
uniform float uMetallic;
uniform float uGloss;
uniform vec3 uEmission;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uCamPos;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uReflSky;
uniform vec3 uReflHorizon;
uniform vec3 uReflGround;
uniform sampler2DShadow uShadow;
uniform float uShadowStrength;
uniform float uShadowBias;
uniform vec2 uShadowTexel;
uniform float uShadowSoft;
uniform vec4 uGradA;
uniform vec4 uGradB;
uniform float uGradLerp;
uniform float uExposure;
uniform vec3 uFogColor;
uniform float uFogDensity;

const float PI = 3.14159265;

// Colour textures stored as sRGB bytes but sampled without the hardware's conversion (the low
// tier: the conversion is paid per texel on a software renderer) are brought to linear here.
vec3 decodeSrgb(vec3 c) { return c * c * (0.7 + 0.3 * c); }

#ifdef SHADOW
// Six taps of hardware-filtered (bilinear) depth comparisons: 24 depth tests, soft edges.
const vec2 poisson[6] = vec2[](
  vec2(-0.613, 0.617), vec2(0.170, -0.040), vec2(-0.299, -0.791),
  vec2(0.645, 0.493), vec2(-0.651, -0.217), vec2(0.421, -0.674));

// `slope`: 1 - cos of the angle between the surface and the light (steep faces get more bias).
float shadowFactor(float slope) {
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  float bias = uShadowBias * (1.0 + 2.0 * slope);
#ifdef LOW_TIER
  // One hardware-filtered tap (four depth tests, bilinear): the border keeps outside lit.
  if (p.z >= 1.0) return 1.0;
  float s = texture(uShadow, vec3(p.xy, p.z - bias));
#else
  if (p.z >= 1.0) return 1.0;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
  float s = 0.0;
  for (int i = 0; i < 6; ++i)
    s += texture(uShadow, vec3(p.xy + poisson[i] * uShadowTexel * uShadowSoft, p.z - bias));
  s /= 6.0;
#endif
  return mix(1.0, s, uShadowStrength);
}
#endif

#ifdef BUMP
mat3 cotangentFrame(vec3 N, vec3 p, vec2 uv) {
  vec3 dp1 = dFdx(p), dp2 = dFdy(p);
  vec2 duv1 = dFdx(uv), duv2 = dFdy(uv);
  vec3 dp2perp = cross(dp2, N), dp1perp = cross(N, dp1);
  vec3 T = dp2perp * duv1.x + dp1perp * duv2.x;
  vec3 B = dp2perp * duv1.y + dp1perp * duv2.y;
  float invmax = inversesqrt(max(max(dot(T, T), dot(B, B)), 1e-20));
  return mat3(T * invmax, B * invmax, N);
}
#endif

#if defined(LIT) || defined(VERTEX_LIGHT)
vec3 aces(vec3 x) {
  return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
#endif

#ifdef LIT
vec3 environment(vec3 R, float rough) {
  float y = R.y;
#ifdef LOW_TIER
  // Linear blends instead of curved ones; the studio lights only on shiny surfaces.
  vec3 c = y > 0.0 ? mix(uReflHorizon, uReflSky, clamp(y * 1.4, 0.0, 1.0))
                   : mix(uReflHorizon, uReflGround, clamp(-y * 2.0, 0.0, 1.0));
#ifdef SHINY
  float sharp = mix(0.985, 0.75, rough);
  float box1 = smoothstep(sharp, 1.0, dot(R, normalize(vec3(-0.35, 0.85, -0.4))));
  c += uReflSky * (box1 * 3.0) * (1.0 - rough * 0.7);
#endif
#else
  vec3 c = y > 0.0 ? mix(uReflHorizon, uReflSky, pow(clamp(y, 0.0, 1.0), 0.6))
                   : mix(uReflHorizon, uReflGround, pow(clamp(-y, 0.0, 1.0), 0.4));
  // Two soft studio lights make polished metal read as metal.
  float sharp = mix(0.985, 0.75, rough);
  float box1 = smoothstep(sharp, 1.0, dot(R, normalize(vec3(-0.35, 0.85, -0.4))));
  float box2 = smoothstep(sharp, 1.0, dot(R, normalize(vec3(0.6, 0.6, 0.5))));
  c += uReflSky * (box1 * 2.5 + box2 * 1.2) * (1.0 - rough * 0.7);
#endif
  vec3 avg = (uReflSky + uReflHorizon * 2.0 + uReflGround) * 0.25;
  return mix(c, avg, rough * rough * 0.8);
}
#endif

void main() {
  vec4 base = uColor;  // uColor, uGradA and uGradB arrive linear
#ifdef MAIN_TEX
  vec2 uv = vUV * uMainST.xy + uMainST.zw;
  vec4 tex = texture(uMainTex, uv);
#ifdef MAIN_DECODE
  tex.rgb = decodeSrgb(tex.rgb);
#endif
  base *= tex;
#elif defined(USES_UV)
  vec2 uv = vUV * uMainST.xy + uMainST.zw;
#endif
#ifdef GRADIENT
  float t = pow(clamp(vUV.y, 0.0, 1.0), 1.0 + max(uGradLerp, 0.0));
  base *= mix(uGradA, uGradB, t);
#endif
#ifdef METAL_TEX
  vec4 m = texture(uMetalTex, vUV * uMetalST.xy + uMetalST.zw);
#ifdef METAL_DECODE
  m.rgb = decodeSrgb(m.rgb);
#endif
  base.rgb *= m.rgb;
#endif
  vec3 color;
#if defined(VERTEX_LIGHT)
#ifdef SHADOW
  float sh = vSlope < 1.0 ? shadowFactor(vSlope) : 1.0;
#else
  float sh = 1.0;
#endif
  color = base.rgb * (vDirect * sh + vAmbient * mix(0.75, 1.0, sh)) + vEnv * mix(0.55, 1.0, sh) + uEmission;
#elif !defined(LIT)
  color = base.rgb;
#else
  vec3 N = normalize(vNormal);
  vec3 V = normalize(uCamPos - vWorld);
#ifdef DOUBLE_SIDED
  if (dot(N, V) < 0.0) N = -N;
#endif
#ifdef BUMP
  vec3 nt = texture(uBump, uv).xyz * 2.0 - 1.0;
  nt.xy *= uBumpScale;
  N = normalize(cotangentFrame(N, vWorld, uv) * nt);
#endif
  vec3 L = -normalize(uLightDir);
  vec3 H = normalize(L + V);
  float rough = clamp(1.0 - uGloss, 0.04, 1.0);
  float a = rough * rough;
  float a2 = a * a;
  float NdotL = max(dot(N, L), 0.0);
  float NdotV = max(dot(N, V), 1e-4);
  float NdotH = max(dot(N, H), 0.0);
  float VdotH = max(dot(V, H), 0.0);
  float d = NdotH * NdotH * (a2 - 1.0) + 1.0;
  float D = a2 / (PI * d * d);
  float k = (rough + 1.0) * (rough + 1.0) / 8.0;
  float G = (NdotV / (NdotV * (1.0 - k) + k)) * (NdotL / (NdotL * (1.0 - k) + k));
  vec3 F0 = mix(vec3(0.04), base.rgb, uMetallic);
  float fv = 1.0 - VdotH, fv2 = fv * fv;
  vec3 F = F0 + (1.0 - F0) * (fv2 * fv2 * fv);
  vec3 spec = D * G * F / (4.0 * NdotV * max(NdotL, 1e-4) + 1e-4);
  vec3 diffuse = (1.0 - F) * (1.0 - uMetallic) * base.rgb / PI;
#ifdef SHADOW
  float sh = NdotL > 0.0 ? shadowFactor(1.0 - clamp(dot(N, L), 0.0, 1.0)) : 1.0;
#else
  float sh = 1.0;
#endif
  vec3 direct = (diffuse + spec) * uLightColor * NdotL * sh * PI;
  float hemi = N.y * 0.5 + 0.5;
  vec3 ambient = mix(uAmbGround, uAmbSky, hemi) * base.rgb * (1.0 - uMetallic);
  // Ambient is dimmed a little in shadow, so contact shadows stay readable.
  ambient *= mix(0.75, 1.0, sh);
  vec3 R = reflect(-V, N);
  float nv = 1.0 - NdotV, nv2 = nv * nv;
  vec3 Fe = F0 + (max(vec3(1.0 - rough), F0) - F0) * (nv2 * nv2 * nv);
  vec3 env = environment(R, rough) * Fe * mix(0.55, 1.0, sh);
  color = direct + ambient + env + uEmission;
#endif
#ifdef FOG
  float dist = length(uCamPos - vWorld);
  float f = 1.0 - exp(-uFogDensity * dist);
  color = mix(color, uFogColor, clamp(f, 0.0, 1.0));
#endif
#if defined(LIT) || defined(VERTEX_LIGHT)
  color = aces(color * uExposure);
#endif
#ifdef LOW_TIER
  // x^(1/2.2) within 1% by a blend of the square and the fourth root.
  vec3 cc = clamp(color, 0.0, 1.0);
  vec3 r2 = sqrt(cc);
  fragColor = vec4(mix(r2, sqrt(r2), 0.18), base.a);
#else
  fragColor = vec4(pow(clamp(color, 0.0, 1.0), vec3(1.0 / 2.2)), base.a);
#endif
}
)";

const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uMVP;
void main() { gl_Position = uMVP * vec4(aPos, 1.0); }
)";
const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// Background: a vertical gradient with a soft vignette.
const char* kSkyVertex = R"(#version 330 core
out vec2 vPos;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vPos = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.9999, 1.0);
}
)";
const char* kSkyFragment = R"(#version 330 core
in vec2 vPos;
out vec4 fragColor;
uniform vec3 uTop;
uniform vec3 uBottom;
void main() {
  vec3 c = mix(uBottom, uTop, smoothstep(0.0, 1.0, vPos.y));
  float v = length((vPos - 0.5) * vec2(1.2, 1.0));
  c *= 1.0 - 0.35 * smoothstep(0.35, 0.95, v);
  fragColor = vec4(c, 1.0);
}
)";

GLuint Link(const char* vs, const char* fs) {
  std::string error;
  GLuint p = gl::LinkProgram(vs, fs, error);
  if (!p) throw std::runtime_error("Shader " + error);
  return p;
}

bool IsSoftware(const char* renderer) {
  std::string r = renderer ? renderer : "";
  return r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos ||
         r.find("swrast") != std::string::npos;
}

Vector3 Lin(Color c) { return {std::pow(c.r, 2.2f), std::pow(c.g, 2.2f), std::pow(c.b, 2.2f)}; }

// Meshes and textures destroyed since the last frame; their GPU copies are freed on the main loop.
struct Graveyard {
  std::mutex mutex;
  std::vector<const Mesh*> meshes;
  std::vector<const Texture*> textures;
};
Graveyard& Dead() {
  static Graveyard g;
  return g;
}
void MeshDied(const Mesh* m) {
  std::lock_guard lock(Dead().mutex);
  Dead().meshes.push_back(m);
}
void TextureDied(const Texture* t) {
  std::lock_guard lock(Dead().mutex);
  Dead().textures.push_back(t);
}

// Feature bits of a scene shader variant.
enum Feature : uint32_t {
  kLit = 1u << 0,
  kGradient = 1u << 1,
  kMainTex = 1u << 2,
  kMainDecode = 1u << 3,  // the main texture holds sRGB bytes sampled as plain ones
  kBump = 1u << 4,
  kMetalTex = 1u << 5,
  kMetalDecode = 1u << 6,
  kShadow = 1u << 7,
  kDoubleSided = 1u << 8,
  kFog = 1u << 9,
  kShiny = 1u << 10,        // the low tier's studio highlight
  kVertexLight = 1u << 11,  // lit per vertex (matte surfaces on the low tier), instead of kLit
};

struct GpuMesh {
  uint64_t version = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  GLenum mode = GL_TRIANGLES;
};
struct GpuTexture {
  uint64_t version = 0;
  GLuint id = 0;
};

}  // namespace

struct RenderSystem::Impl {
  GLuint shadowProgram = 0, skyProgram = 0, emptyVao = 0;
  // Variants of the scene shader by feature bits (see Feature).
  struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> loc;
    uint64_t pass = 0;  // the camera pass whose shared uniforms it holds
    GLint L(const char* name) {
      auto it = loc.find(name);
      if (it != loc.end()) return it->second;
      GLint l = glGetUniformLocation(id, name);
      loc.emplace(name, l);
      return l;
    }
  };
  std::unordered_map<uint32_t, Program> programs;
  Program* program = nullptr;  // the variant in use
  uint64_t passCounter = 0;
  GLint shadowMvp = -1, skyTop = -1, skyBottom = -1;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 2048;
  GLuint msFbo = 0, msColor = 0, msDepth = 0;
  int fbWidth = 0, fbHeight = 0, samples = 0;
  GLuint white = 0, flatNormal = 0;
  bool low = false;
  float scale = 1;
  // What the shadow map was last drawn from: the light's matrix, then each caster's matrix and
  // mesh.
  std::vector<float> shadowKey, shadowKeyNext;
  // Each caster's footprint in the map (texels: x0, y0, x1, y1), in the order of the key.
  std::vector<glm::ivec4> shadowRects, shadowRectsNext;
  bool shadowValid = false;
  FrameChangeTracker frameChange;  // what the scene buffer was drawn from
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const Texture*, GpuTexture> textures;

  void FreeDead() {
    std::vector<const Mesh*> ms;
    std::vector<const Texture*> ts;
    {
      std::lock_guard lock(Dead().mutex);
      ms.swap(Dead().meshes);
      ts.swap(Dead().textures);
    }
    for (auto* m : ms) {
      auto it = meshes.find(m);
      if (it == meshes.end()) continue;
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      meshes.erase(it);
    }
    for (auto* t : ts) {
      auto it = textures.find(t);
      if (it == textures.end()) continue;
      glDeleteTextures(1, &it->second.id);
      textures.erase(it);
    }
  }

  GLint L(const char* name) { return program->L(name); }

  Program& ProgramFor(uint32_t features) {
    auto [it, added] = programs.try_emplace(features);
    if (!added) return it->second;
    std::string defs = "#version 330 core\n";
    if (low) defs += "#define LOW_TIER 1\n";
    static const std::pair<uint32_t, const char*> names[] = {{kLit, "LIT"},
                                                             {kGradient, "GRADIENT"},
                                                             {kMainTex, "MAIN_TEX"},
                                                             {kMainDecode, "MAIN_DECODE"},
                                                             {kBump, "BUMP"},
                                                             {kMetalTex, "METAL_TEX"},
                                                             {kMetalDecode, "METAL_DECODE"},
                                                             {kShadow, "SHADOW"},
                                                             {kDoubleSided, "DOUBLE_SIDED"},
                                                             {kFog, "FOG"},
                                                             {kShiny, "SHINY"},
                                                             {kVertexLight, "VERTEX_LIGHT"}};
    for (auto [bit, name] : names)
      if (features & bit) defs += std::string("#define ") + name + " 1\n";
    if (features & (kMainTex | kBump | kMetalTex | kGradient)) defs += "#define USES_UV 1\n";
    std::string vs = defs + kVertex, fs = defs + kFragment;
    it->second.id = Link(vs.c_str(), fs.c_str());
    glUseProgram(it->second.id);
    glUniform1i(glGetUniformLocation(it->second.id, "uMainTex"), 0);
    glUniform1i(glGetUniformLocation(it->second.id, "uBump"), 1);
    glUniform1i(glGetUniformLocation(it->second.id, "uMetalTex"), 2);
    glUniform1i(glGetUniformLocation(it->second.id, "uShadow"), 3);
    return it->second;
  }

  GpuMesh& MeshFor(const Mesh& m) {
    auto& g = meshes[&m];
    if (g.version == m.version() && g.vao) return g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
    }
    std::vector<float> data;
    data.reserve(m.vertices.size() * 8);
    for (size_t i = 0; i < m.vertices.size(); ++i) {
      const Vector3& p = m.vertices[i];
      Vector3 n = i < m.normals.size() ? m.normals[i] : Vector3(0, 1, 0);
      Vector2 t = i < m.uv.size() ? m.uv[i] : Vector2(0);
      data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(m.indices.size());
    g.mode = m.topology == MeshTopology::Lines ? GL_LINES : GL_TRIANGLES;
    g.version = m.version();
    return g;
  }

  float anisotropy = 1;
  GLuint TextureFor(const Texture& t) {
    auto& g = textures[&t];
    if (g.version == t.version() && g.id) return g.id;
    if (!g.id) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The low tier samples colour textures as plain bytes and converts them in the shader, after
    // filtering: a software renderer would convert each of the four texels of every lookup.
    glTexImage2D(GL_TEXTURE_2D, 0, t.srgb && !low ? GL_SRGB8_ALPHA8 : GL_RGBA8, t.width(),
                 t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels().data());
    GLint wrap = t.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (t.filter == TextureFilter::Point) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    } else if (t.filter == TextureFilter::Bilinear) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                      low ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      if (anisotropy > 1 &&
          (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") || epoxy_gl_version() >= 46))
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
    }
    g.version = t.version();
    return g.id;
  }

  void EnsureFramebuffer(int w, int h, int wantSamples) {
    if (w == fbWidth && h == fbHeight && msFbo) return;
    if (msFbo) {
      glDeleteFramebuffers(1, &msFbo);
      glDeleteRenderbuffers(1, &msColor);
      glDeleteRenderbuffers(1, &msDepth);
    }
    fbWidth = w;
    fbHeight = h;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(wantSamples, static_cast<int>(maxSamples));
    glGenFramebuffers(1, &msFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
    glGenRenderbuffers(1, &msColor);
    glBindRenderbuffer(GL_RENDERBUFFER, msColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
    glGenRenderbuffers(1, &msDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Log::Error("Multisampled frame buffer is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
};

RenderSystem::RenderSystem(Engine& engine) : RenderSystem(engine, Options{}) {}

RenderSystem::RenderSystem(Engine& engine, Options options)
    : engine_(engine), options_(options), impl_(std::make_unique<Impl>()) {
  auto& I = *impl_;
  quality_ = options_.quality;
  if (quality_ == RenderQuality::Auto) {
    const char* env = Platform::Environment("QUALITY");
    RenderQuality fromEnv = RenderQuality::Auto;
    if (env && !ParseQuality(env, fromEnv))
      Log::Warning(Platform::EnvironmentName("QUALITY") + " should be low, high or auto, not " +
                   env);
    quality_ = fromEnv;
  }
  bool software = SoftwareRenderer();
  if (quality_ == RenderQuality::Auto)
    quality_ = software ? RenderQuality::Low : RenderQuality::High;
  I.low = quality_ == RenderQuality::Low;
  if (I.low) {
    options_.msaaSamples = std::min(options_.msaaSamples, kLowMsaa);
    options_.shadowMapSize = std::min(options_.shadowMapSize, kLowShadowMap);
  }
  I.scale = options_.renderScale > 0 ? std::clamp(options_.renderScale, 0.25f, 1.0f)
                                     : (I.low ? kLowScale : 1.0f);
  if (const char* env = Platform::Environment("RENDER_SCALE")) {
    float v = std::strtof(env, nullptr);
    if (v >= 0.25f && v <= 1.0f)
      I.scale = v;
    else
      Log::Warning(Platform::EnvironmentName("RENDER_SCALE") +
                   " should be between 0.25 and 1, not " + env);
  }
  Log::Info(std::string("Render quality ") + (I.low ? "low" : "high") +
            (software ? " (software renderer)" : ""));
  // The common variants are compiled now, so the first frames do not stall on them.
  I.ProgramFor(kLit | kShadow);
  I.ProgramFor(kLit | kMainTex | kShadow | (I.low ? kMainDecode : 0));
  I.ProgramFor(kMainTex | (I.low ? kMainDecode : 0));
  I.shadowProgram = Link(kShadowVertex, kShadowFragment);
  I.skyProgram = Link(kSkyVertex, kSkyFragment);
  I.shadowMvp = glGetUniformLocation(I.shadowProgram, "uMVP");
  I.skyTop = glGetUniformLocation(I.skyProgram, "uTop");
  I.skyBottom = glGetUniformLocation(I.skyProgram, "uBottom");
  glGenVertexArrays(1, &I.emptyVao);

  I.shadowSize = options_.shadowMapSize;
  glGenTextures(1, &I.shadowTex);
  glBindTexture(GL_TEXTURE_2D, I.shadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, I.shadowSize, I.shadowSize, 0,
               GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  float border[] = {1, 1, 1, 1};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &I.shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, I.shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, I.shadowTex, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  I.anisotropy = options_.anisotropy;
  if (I.anisotropy <= 0) I.anisotropy = software || I.low ? 1.0f : 8.0f;
  auto white = Texture::Solid(Color(1, 1, 1, 1));
  auto flat = Texture::Solid(Color(0.5f, 0.5f, 1, 1));
  flat->srgb = false;
  I.white = I.TextureFor(*white);
  I.flatNormal = I.TextureFor(*flat);
  I.textures.clear();  // the solids are kept by id only

  // A multisampled buffer resolves only at its own size.
  if (options_.msaaSamples > 1) I.scale = 1;
  I.EnsureFramebuffer(
      std::max(1, static_cast<int>(std::lround(Platform::ScreenWidth() * I.scale))),
      std::max(1, static_cast<int>(std::lround(Platform::ScreenHeight() * I.scale))),
      options_.msaaSamples);
  samples_ = I.samples;
  Mesh::SetDestroyedHook(&MeshDied);
  Texture::SetDestroyedHook(&TextureDied);
  current_ = this;
  if (FrameProfile::Enabled()) FrameProfile::SetSync([] { glFinish(); });
  engine_.AddSubsystem(this);
}

bool RenderSystem::SoftwareRenderer() {
  return IsSoftware(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

bool RenderSystem::ParseQuality(const std::string& text, RenderQuality& out) {
  if (text == "low")
    out = RenderQuality::Low;
  else if (text == "high")
    out = RenderQuality::High;
  else if (text == "auto")
    out = RenderQuality::Auto;
  else
    return false;
  return true;
}

RenderSystem::~RenderSystem() {
  engine_.RemoveSubsystem(this);
  if (current_ == this) current_ = nullptr;
  FrameProfile::SetSync(nullptr);
  Mesh::SetDestroyedHook(nullptr);
  Texture::SetDestroyedHook(nullptr);
  {
    std::lock_guard lock(Dead().mutex);
    Dead().meshes.clear();
    Dead().textures.clear();
  }
  auto& I = *impl_;
  for (auto& [m, g] : I.meshes) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }
  for (auto& [t, g] : I.textures) glDeleteTextures(1, &g.id);
  glDeleteTextures(1, &I.white);
  glDeleteTextures(1, &I.flatNormal);
  glDeleteTextures(1, &I.shadowTex);
  glDeleteFramebuffers(1, &I.shadowFbo);
  if (I.msFbo) {
    glDeleteFramebuffers(1, &I.msFbo);
    glDeleteRenderbuffers(1, &I.msColor);
    glDeleteRenderbuffers(1, &I.msDepth);
  }
  glDeleteVertexArrays(1, &I.emptyVao);
  for (auto& [f, prog] : I.programs) glDeleteProgram(prog.id);
  glDeleteProgram(I.shadowProgram);
  glDeleteProgram(I.skyProgram);
}

uint32_t RenderSystem::TextureId(const Texture& texture) {
  impl_->FreeDead();
  return impl_->TextureFor(texture);
}

void RenderSystem::Render() {
  auto& I = *impl_;
  I.FreeDead();
  stats_ = {};
  const int winW = std::max(1, Platform::ScreenWidth()),
            winH = std::max(1, Platform::ScreenHeight());
  // The scene may be drawn smaller than the window and scaled up when it is shown.
  int W = std::max(1, static_cast<int>(std::lround(winW * I.scale)));
  int H = std::max(1, static_cast<int>(std::lround(winH * I.scale)));
  I.EnsureFramebuffer(W, H, options_.msaaSamples);
  samples_ = I.samples;

  Scene& scene = engine_.scene();
  std::vector<MeshRenderer*> renderers;
  for (auto* r : scene.FindObjectsOfType<MeshRenderer>())
    if (r->isActiveAndEnabled() && r->activeMesh() && r->sharedMaterial()) renderers.push_back(r);
  Light* sun = nullptr;
  for (auto* l : scene.FindObjectsOfType<Light>())
    if (l->isActiveAndEnabled() && l->type == LightType::Directional) {
      sun = l;
      break;
    }

  // ---- nothing changed? ----
  // When every object, material, light and camera is as it was when the scene buffer was last
  // drawn, the buffer is shown again as it is. Cameras count as unchanged while no point of the
  // scene moves on screen by a quarter of a pixel or more, so a camera easing towards its resting
  // place stops costing frames once the movement can no longer be seen.
  std::vector<Camera*> cams = Camera::allCameras();
  std::stable_sort(cams.begin(), cams.end(),
                   [](Camera* a, Camera* b) { return a->depth < b->depth; });
  bool reuse =
      !I.frameChange.Changed(renderers, sun, cams, glm::ivec4(W, H, winW, winH), I.scale) &&
      options_.reuseUnchangedFrames;
  stats_.reused = reuse;
  if (reuse) {
    stats_.drawCalls = lastDrawCalls_;
    stats_.triangles = lastTriangles_;
    stats_.cameras = static_cast<int>(cams.size());
    FrameProfile::Mark("unchanged scene");
  } else {
    I.frameChange.Accept();

    // ---- shadow pass ----
    bool shadows = sun && sun->shadows != LightShadows::None;
    Matrix4 lightVP(1);
    Vector3 lightDir = sun ? sun->transform().forward() : Vector3(0.3f, -1, 0.2f);
    lightDir = glm::normalize(lightDir);
    if (shadows) {
      Bounds b;
      bool any = false;
      for (auto* r : renderers) {
        if (!r->castShadows || !r->sharedMaterial()->castShadows ||
            r->sharedMaterial()->blend == BlendMode::Additive)
          continue;
        Bounds rb = r->bounds();
        if (!any) {
          b = rb;
          any = true;
        } else {
          b.Encapsulate(rb.min());
          b.Encapsulate(rb.max());
        }
      }
      Vector3 center = b.center;
      float radius = std::max(0.5f, glm::length(b.extents));
      if (sun->shadowDistance > 0) {
        center = sun->shadowCenter;
        radius = sun->shadowDistance;
      }
      Vector3 up = std::abs(lightDir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
      Matrix4 view = glm::lookAt(center - lightDir * radius * 2.0f, center, up);
      Matrix4 proj = glm::ortho(-radius, radius, -radius, radius, 0.01f, radius * 4.0f);
      lightVP = proj * view;
      // The map is drawn again only when the light or a caster moved (or changed its mesh).
      auto& key = I.shadowKeyNext;
      auto& rects = I.shadowRectsNext;
      key.clear();
      rects.clear();
      const float* lv = glm::value_ptr(lightVP);
      key.insert(key.end(), lv, lv + 16);
      auto footprint = [&](MeshRenderer* r) {
        Bounds b = r->bounds();
        Vector3 lo = b.min(), hi = b.max();
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (int c = 0; c < 8; ++c) {
          Vector4 p =
              lightVP * Vector4(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z, 1);
          x0 = std::min(x0, p.x);
          x1 = std::max(x1, p.x);
          y0 = std::min(y0, p.y);
          y1 = std::max(y1, p.y);
        }
        float n = static_cast<float>(I.shadowSize);
        auto texel = [&](float v, int pad) {
          return std::clamp(static_cast<int>(std::floor((v * 0.5f + 0.5f) * n)) + pad, 0,
                            I.shadowSize);
        };
        return glm::ivec4(texel(x0, -2), texel(y0, -2), texel(x1, 3), texel(y1, 3));
      };
      std::vector<MeshRenderer*> casters;
      for (auto* r : renderers) {
        auto& mat = *r->sharedMaterial();
        if (!r->castShadows || !mat.castShadows || mat.blend != BlendMode::Opaque) continue;
        auto mesh = r->activeMesh();
        if (mesh->topology != MeshTopology::Triangles) continue;
        casters.push_back(r);
        rects.push_back(footprint(r));
        Matrix4 m = r->transform().localToWorldMatrix();
        const float* mv = glm::value_ptr(m);
        key.insert(key.end(), mv, mv + 16);
        auto id = reinterpret_cast<uintptr_t>(mesh.get());
        key.push_back(static_cast<float>(id & 0xffffff));
        key.push_back(static_cast<float>((id >> 24) & 0xffffff));
        key.push_back(static_cast<float>(mesh->version() & 0xffffff));
      }
      bool redraw = !I.shadowValid || key != I.shadowKey;
      if (redraw) {
        // When the light and the set of casters stay and only some casters moved, only the texels
        // under their old and new footprints are drawn again.
        constexpr size_t kPer = 19;
        bool partial = I.shadowValid && key.size() == I.shadowKey.size() &&
                       std::equal(key.begin(), key.begin() + 16, I.shadowKey.begin());
        glm::ivec4 dirty(I.shadowSize, I.shadowSize, 0, 0);
        if (partial) {
          for (size_t i = 0; i < casters.size(); ++i) {
            auto at = 16 + i * kPer;
            if (std::equal(key.begin() + at, key.begin() + at + kPer, I.shadowKey.begin() + at))
              continue;
            for (const glm::ivec4& q : {I.shadowRects[i], rects[i]}) {
              dirty.x = std::min(dirty.x, q.x);
              dirty.y = std::min(dirty.y, q.y);
              dirty.z = std::max(dirty.z, q.z);
              dirty.w = std::max(dirty.w, q.w);
            }
          }
        } else {
          dirty = glm::ivec4(0, 0, I.shadowSize, I.shadowSize);
        }
        I.shadowKey.swap(key);
        I.shadowRects.swap(rects);
        I.shadowValid = true;
        stats_.shadowMapDrawn = true;
        glBindFramebuffer(GL_FRAMEBUFFER, I.shadowFbo);
        glViewport(0, 0, I.shadowSize, I.shadowSize);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glEnable(GL_SCISSOR_TEST);
        glScissor(dirty.x, dirty.y, std::max(0, dirty.z - dirty.x), std::max(0, dirty.w - dirty.y));
        glClear(GL_DEPTH_BUFFER_BIT);
        glUseProgram(I.shadowProgram);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        for (size_t i = 0; i < casters.size(); ++i) {
          auto* r = casters[i];
          const glm::ivec4& q = I.shadowRects[i];
          if (q.z <= dirty.x || q.x >= dirty.z || q.w <= dirty.y || q.y >= dirty.w) continue;
          auto mesh = r->activeMesh();
          auto& g = I.MeshFor(*mesh);
          Matrix4 mvp = lightVP * r->transform().localToWorldMatrix();
          glUniformMatrix4fv(I.shadowMvp, 1, GL_FALSE, glm::value_ptr(mvp));
          glBindVertexArray(g.vao);
          glDrawElements(g.mode, g.count, GL_UNSIGNED_INT, nullptr);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_SCISSOR_TEST);
      }
    }

    FrameProfile::Mark("shadow map");
    // ---- cameras ----
    glBindFramebuffer(GL_FRAMEBUFFER, I.msFbo);
    glViewport(0, 0, W, H);
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    stats_.cameras = static_cast<int>(cams.size());

    for (Camera* cam : cams) {
      int vx = static_cast<int>(cam->rect.x * W), vy = static_cast<int>(cam->rect.y * H);
      int vw = static_cast<int>(std::lround(cam->pixelWidth() * I.scale));
      int vh = static_cast<int>(std::lround(cam->pixelHeight() * I.scale));
      glViewport(vx, vy, vw, vh);
      glEnable(GL_SCISSOR_TEST);
      glScissor(vx, vy, vw, vh);
      glDepthMask(GL_TRUE);
      if (cam->clearFlags == CameraClearFlags::SolidColor) {
        Color c = cam->backgroundColor;
        glClearColor(c.r, c.g, c.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      } else if (cam->clearFlags == CameraClearFlags::Skybox) {
        // The background is drawn after the opaque objects, only where nothing covers it.
        glClear(GL_DEPTH_BUFFER_BIT);
      } else if (cam->clearFlags == CameraClearFlags::Depth) {
        glClear(GL_DEPTH_BUFFER_BIT);
      }
      glDisable(GL_SCISSOR_TEST);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);

      Matrix4 viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();
      Vector3 camPos = cam->transform().position();
      glActiveTexture(GL_TEXTURE3);
      glBindTexture(GL_TEXTURE_2D, I.shadowTex);
      ++I.passCounter;
      // Binds a variant; the uniforms every draw of this camera shares are set once per variant.
      auto useProgram = [&](uint32_t features) {
        Impl::Program& prog = I.ProgramFor(features);
        glUseProgram(prog.id);
        I.program = &prog;
        if (prog.pass == I.passCounter) return;
        prog.pass = I.passCounter;
        glUniformMatrix4fv(I.L("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniformMatrix4fv(I.L("uLightVP"), 1, GL_FALSE, glm::value_ptr(lightVP));
        glUniform3fv(I.L("uCamPos"), 1, glm::value_ptr(camPos));
        Vector3 lc = sun ? Lin(sun->color) * sun->intensity : Vector3(0);
        glUniform3fv(I.L("uLightDir"), 1, glm::value_ptr(lightDir));
        glUniform3fv(I.L("uLightColor"), 1, glm::value_ptr(lc));
        Vector3 sky = Lin(RenderSettings::ambientSkyColor) * RenderSettings::ambientIntensity;
        Vector3 ground = Lin(RenderSettings::ambientGroundColor) * RenderSettings::ambientIntensity;
        glUniform3fv(I.L("uAmbSky"), 1, glm::value_ptr(sky));
        glUniform3fv(I.L("uAmbGround"), 1, glm::value_ptr(ground));
        Vector3 rs = Lin(RenderSettings::reflectionSky),
                rh = Lin(RenderSettings::reflectionHorizon),
                rg = Lin(RenderSettings::reflectionGround);
        glUniform3fv(I.L("uReflSky"), 1, glm::value_ptr(rs));
        glUniform3fv(I.L("uReflHorizon"), 1, glm::value_ptr(rh));
        glUniform3fv(I.L("uReflGround"), 1, glm::value_ptr(rg));
        glUniform1f(I.L("uExposure"), RenderSettings::exposure);
        Vector3 fog = Lin(RenderSettings::fogColor);
        glUniform3fv(I.L("uFogColor"), 1, glm::value_ptr(fog));
        glUniform1f(I.L("uFogDensity"), RenderSettings::fogDensity);
        glUniform2f(I.L("uShadowTexel"), 1.0f / I.shadowSize, 1.0f / I.shadowSize);
        glUniform1f(I.L("uShadowStrength"), sun ? sun->shadowStrength : 0);
        glUniform1f(I.L("uShadowBias"), sun ? sun->shadowBias : 0);
        glUniform1f(I.L("uNormalBias"), sun ? sun->shadowNormalBias : 0);
        glUniform1f(I.L("uShadowSoft"), sun && sun->shadows == LightShadows::Soft ? 2.0f : 0.0f);
      };

      struct Item {
        MeshRenderer* r;
        float dist;
        int queue;
        bool transparent;
      };
      std::vector<Item> items;
      for (auto* r : renderers) {
        if (!(cam->cullingMask & (1 << (r->gameObject().layer & 31)))) continue;
        auto& m = *r->sharedMaterial();
        bool tr = m.blend != BlendMode::Opaque || m.renderQueue >= 3000;
        Bounds rb = r->bounds();
        float d = glm::length(rb.center - camPos);
        // Opaque objects go front to back, so hidden pixels fail the depth test before shading; a
        // large object counts by its far side (a floor under everything comes last).
        if (!tr) d += glm::length(rb.extents);
        items.push_back({r, d, m.renderQueue + (tr && m.renderQueue < 3000 ? 1000 : 0), tr});
      }
      std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.transparent) return a.dist > b.dist;
        return a.dist < b.dist;
      });
      bool skyPending = cam->clearFlags == CameraClearFlags::Skybox;
      auto drawSky = [&] {
        skyPending = false;
        glDisable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glUseProgram(I.skyProgram);
        Color c = cam->backgroundColor;
        glUniform3f(I.skyTop, c.r, c.g, c.b);
        glUniform3f(I.skyBottom, c.r * 0.45f, c.g * 0.45f, c.b * 0.45f);
        glBindVertexArray(I.emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
        if (I.program) glUseProgram(I.program->id);
      };

      auto bindTex = [&](int unit, const std::shared_ptr<Texture>& t, GLuint fallback) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, t ? I.TextureFor(*t) : fallback);
      };
      bool opaqueDone = false;
      for (auto& it : items) {
        if (!opaqueDone && (it.transparent || it.queue >= 2500)) {
          opaqueDone = true;
          FrameProfile::Mark("opaque");
          if (skyPending) {
            drawSky();
            FrameProfile::Mark("background");
          }
        }
        auto& m = *it.r->sharedMaterial();
        auto mesh = it.r->activeMesh();
        auto& g = I.MeshFor(*mesh);
        if (g.count == 0) continue;
        auto main = m.mainTexture();
        auto bump = m.GetTexture("_BumpMap");
        auto metal = m.GetTexture("_MetalTex");
        bool lit = m.shader == ShaderKind::Standard;
        uint32_t features = lit ? kLit : m.shader == ShaderKind::Gradient ? kGradient : 0;
        if (main) features |= kMainTex | (I.low && main->srgb ? kMainDecode : 0);
        if (metal) features |= kMetalTex | (I.low && metal->srgb ? kMetalDecode : 0);
        float gloss = m.HasProperty("_Glossiness") ? m.GetFloat("_Glossiness") : 0.5f;
        if (lit) {
          if (bump) features |= kBump;
          if (m.doubleSided) features |= kDoubleSided;
          if (shadows && it.r->receiveShadows && m.receiveShadows) features |= kShadow;
          if (RenderSettings::fogDensity > 0) features |= kFog;
          if (I.low && gloss > 0.5f) features |= kShiny;
          if (I.low && !bump && !m.doubleSided && gloss <= 0.6f && m.GetFloat("_Metallic") <= 0.3f)
            features = (features & ~(kLit | kShiny)) | kVertexLight;
        }
        if (I.program != &I.ProgramFor(features) || I.program->pass != I.passCounter)
          useProgram(features);
        Matrix4 model = it.r->transform().localToWorldMatrix();
        glUniformMatrix4fv(I.L("uModel"), 1, GL_FALSE, glm::value_ptr(model));
        if (features & (kLit | kVertexLight | kShadow)) {
          glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
          glUniformMatrix3fv(I.L("uNormalMat"), 1, GL_FALSE, glm::value_ptr(nm));
        }
        Color c = m.color();
        Vector3 cl = Lin(c);
        glUniform4f(I.L("uColor"), cl.x, cl.y, cl.z, c.a);
        if (main) bindTex(0, main, I.white);
        Vector2 off = m.GetTextureOffset("_MainTex"), sc = m.GetTextureScale("_MainTex");
        glUniform4f(I.L("uMainST"), sc.x, sc.y, off.x, off.y);
        if (bump && lit) {
          bindTex(1, bump, I.flatNormal);
          glUniform1f(I.L("uBumpScale"),
                      m.HasProperty("_BumpScale") ? m.GetFloat("_BumpScale") : 1.0f);
        }
        if (metal) {
          bindTex(2, metal, I.white);
          Vector2 moff = m.GetTextureOffset("_MetalTex"), msc = m.GetTextureScale("_MetalTex");
          glUniform4f(I.L("uMetalST"), msc.x, msc.y, moff.x, moff.y);
        }
        if (lit) {
          glUniform1f(I.L("uMetallic"), m.GetFloat("_Metallic"));
          glUniform1f(I.L("uGloss"), gloss);
          Color e =
              m.HasProperty("_EmissionColor") ? m.GetColor("_EmissionColor") : Color(0, 0, 0, 1);
          Vector3 el = Lin(e);
          glUniform3f(I.L("uEmission"), el.x, el.y, el.z);
        }
        if (m.shader == ShaderKind::Gradient) {
          Color ga = m.HasProperty("_GradientA") ? m.GetColor("_GradientA") : Color(1, 1, 1, 1);
          Color gb = m.HasProperty("_GradientB") ? m.GetColor("_GradientB") : Color(1, 1, 1, 1);
          Vector3 gal = Lin(ga), gbl = Lin(gb);
          glUniform4f(I.L("uGradA"), gal.x, gal.y, gal.z, ga.a);
          glUniform4f(I.L("uGradB"), gbl.x, gbl.y, gbl.z, gb.a);
          glUniform1f(I.L("uGradLerp"), m.GetFloat("_GradientLerp"));
        }
        if (m.blend == BlendMode::Opaque) {
          glDisable(GL_BLEND);
          glDepthMask(GL_TRUE);
        } else {
          glEnable(GL_BLEND);
          if (m.blend == BlendMode::Additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
          else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
          glDepthMask(GL_FALSE);
        }
        glBindVertexArray(g.vao);
        glDrawElements(g.mode, g.count, GL_UNSIGNED_INT, nullptr);
        stats_.drawCalls++;
        if (FrameProfile::Detailed()) {
          // One phase per object name ("obj:Surface"), all nails of a name together.
          static std::unordered_map<std::string, std::string> names;
          auto& n = names[it.r->gameObject().name];
          if (n.empty()) n = "obj:" + it.r->gameObject().name;
          FrameProfile::Mark(n.c_str());
        }
        if (g.mode == GL_TRIANGLES) stats_.triangles += g.count / 3;
      }
      if (!opaqueDone) FrameProfile::Mark("opaque");
      if (skyPending) drawSky();
      FrameProfile::Mark(opaqueDone ? "transparent" : "background");
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    lastDrawCalls_ = stats_.drawCalls;
    lastTriangles_ = stats_.triangles;
  }

  // Resolve into the window's frame buffer; the interface is drawn over it afterwards.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, I.msFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, W, H, 0, 0, winW, winH, GL_COLOR_BUFFER_BIT,
                    W == winW && H == winH ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  FrameProfile::Mark("upscale");
}

}  // namespace engine
