// The texture pass: cameras with a target texture draw into it, each through a frame buffer of its
// own (the texture as its colour, a depth buffer of the texture's size), before the window's
// cameras. No shadows: the shadow map covers what the window's cameras see.
#include "engine/core/FrameProfile.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderInternal.h"
#include "engine/render/Texture.h"

namespace engine {
using namespace render;

void RenderSystem::Impl::TexturePass(Camera& cam, const FrameInputs& window, RenderStats& stats) {
  const Texture& texture = *cam.targetTexture;
  const GLuint color = TextureFor(texture);
  TextureTarget& target = targets[&texture];
  if (!target.fbo || target.color != color || target.width != texture.width() ||
      target.height != texture.height()) {
    FreeTarget(target);
    target.color = color;
    target.width = texture.width();
    target.height = texture.height();
    glGenFramebuffers(1, &target.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glGenRenderbuffers(1, &target.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, target.width, target.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Log::Error("The frame buffer of a camera's texture is incomplete");
  }
  glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
  FrameInputs in = window;
  in.width = texture.width();
  in.height = texture.height();
  ShadowSetup light;
  light.lightDir = glm::normalize(in.sun ? in.sun->transform().forward() : Vector3(0.3f, -1, 0.2f));
  const float windowScale = scale;
  scale = 1;
  CameraPass(cam, in, light, stats, ViewOf(cam));
  ++textureChanges;
  scale = windowScale;
  if (texture.filter == TextureFilter::Trilinear) {
    glBindTexture(GL_TEXTURE_2D, color);
    glGenerateMipmap(GL_TEXTURE_2D);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  FrameProfile::Mark("camera textures");
}

void RenderSystem::Impl::FreeTarget(TextureTarget& target) {
  if (target.fbo) glDeleteFramebuffers(1, &target.fbo);
  if (target.depth) glDeleteRenderbuffers(1, &target.depth);
  target = {};
}

}  // namespace engine
