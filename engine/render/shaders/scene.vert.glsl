// The scene's vertex stage (after the variant's #defines and the lighting prelude).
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
    float rough = roughnessOf(uGloss);
    float NdotL = max(dot(N, L), 0.0);
    float NdotV = max(dot(N, V), 1e-4);
    vDirect = (1.0 - 0.04) * (1.0 - uMetallic) * uLightColor * NdotL;
    vSlope = 1.0 - NdotL;
    vAmbient = hemisphereAmbient(N) * (1.0 - uMetallic);
    vEnv = environment(reflect(-V, N), rough) * environmentFresnel(vec3(0.04), rough, NdotV);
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
