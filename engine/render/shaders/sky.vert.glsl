// Background: one triangle over the whole viewport, at the far plane.
out vec2 vPos;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vPos = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.9999, 1.0);
}
