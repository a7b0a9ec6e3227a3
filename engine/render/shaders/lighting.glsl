// The lighting both scene stages share (the fragment stage per pixel, the vertex stage for the
// low tier's matte surfaces): the light, the hemisphere ambient, the reflected environment and
// its Fresnel weight. Included after the variant's #defines.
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

const float PI = 3.14159265;

float roughnessOf(float gloss) { return clamp(1.0 - gloss, 0.04, 1.0); }

// The ambient light from the sky above and the ground below for a surface facing N.
vec3 hemisphereAmbient(vec3 N) { return mix(uAmbGround, uAmbSky, N.y * 0.5 + 0.5); }

// The environment seen along the reflected ray R.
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

// How much of the environment a surface of reflectance F0 reflects at this viewing angle
// (Schlick's approximation, limited by roughness).
vec3 environmentFresnel(vec3 F0, float rough, float NdotV) {
  float nv = 1.0 - NdotV, nv2 = nv * nv;
  return F0 + (max(vec3(1.0 - rough), F0) - F0) * (nv2 * nv2 * nv);
}
