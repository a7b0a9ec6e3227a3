// The scene's fragment stage (after the variant's #defines and the lighting prelude).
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
uniform vec3 uEmission;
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
// Per-pixel lighting: Cook-Torrance with GGX for the light, hemisphere ambient, environment.
vec3 shade(vec3 baseColor, vec2 uv) {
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
  float rough = roughnessOf(uGloss);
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
  vec3 F0 = mix(vec3(0.04), baseColor, uMetallic);
  float fv = 1.0 - VdotH, fv2 = fv * fv;
  vec3 F = F0 + (1.0 - F0) * (fv2 * fv2 * fv);
  vec3 spec = D * G * F / (4.0 * NdotV * max(NdotL, 1e-4) + 1e-4);
  vec3 diffuse = (1.0 - F) * (1.0 - uMetallic) * baseColor / PI;
#ifdef SHADOW
  float sh = NdotL > 0.0 ? shadowFactor(1.0 - clamp(dot(N, L), 0.0, 1.0)) : 1.0;
#else
  float sh = 1.0;
#endif
  vec3 direct = (diffuse + spec) * uLightColor * NdotL * sh * PI;
  vec3 ambient = hemisphereAmbient(N) * baseColor * (1.0 - uMetallic);
  // Ambient is dimmed a little in shadow, so contact shadows stay readable.
  ambient *= mix(0.75, 1.0, sh);
  vec3 env = environment(reflect(-V, N), rough) * environmentFresnel(F0, rough, NdotV) *
             mix(0.55, 1.0, sh);
  return direct + ambient + env + uEmission;
}
#endif

void main() {
  vec4 base = uColor;  // uColor, uGradA and uGradB arrive linear
  vec2 uv = vec2(0.0);
#ifdef USES_UV
  uv = vUV * uMainST.xy + uMainST.zw;
#endif
#ifdef MAIN_TEX
  vec4 tex = texture(uMainTex, uv);
#ifdef MAIN_DECODE
  tex.rgb = decodeSrgb(tex.rgb);
#endif
  base *= tex;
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
  color = base.rgb * (vDirect * sh + vAmbient * mix(0.75, 1.0, sh)) + vEnv * mix(0.55, 1.0, sh) +
          uEmission;
#elif defined(LIT)
  color = shade(base.rgb, uv);
#else
  color = base.rgb;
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
