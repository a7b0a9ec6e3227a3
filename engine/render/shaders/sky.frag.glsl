// Background: a vertical gradient with a soft vignette.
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
