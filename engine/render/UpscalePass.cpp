// The upscale pass: the scene buffer resolved and scaled into the window's frame buffer; the
// interface is drawn over it afterwards.
#include "engine/core/FrameProfile.h"
#include "engine/render/RenderInternal.h"

namespace engine {
using namespace render;

void RenderSystem::Impl::UpscalePass(const FrameInputs& in) {
  const bool same = in.width == in.winWidth && in.height == in.winHeight;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, in.width, in.height, 0, 0, in.winWidth, in.winHeight, GL_COLOR_BUFFER_BIT,
                    same ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  FrameProfile::Mark("upscale");
}

}  // namespace engine
