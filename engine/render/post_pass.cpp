// The finished 3D image (multisamples resolved, edges smoothed), and the frame shown in the window.
#include "engine/render/render_pass.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

namespace eng::render {

// The colour blit from msFbo to resolveFbo merges the samples; both rectangles match because a
// multisampled blit may not scale. Without msFbo, sceneFbo already sent the scene to resolveFbo,
// so nothing needs copying.
void ResolvePass(Gpu& g, FrameView& frame) {
  const glm::ivec2 size = frame.size;
  if (g.msFbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.resolveFbo);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  // finalFbo then returns resolveFbo, which already holds the finished image.
  if (!g.postFbo) return;
  // Edge smoothing: one full-screen triangle reading the resolved image.
  Begin(g.postFbo, size, {});
  glUseProgram(g.smooth.id);
  g.smooth.Set("uTex", 0);
  g.smooth.Set("uTexel", glm::vec2(1.f / static_cast<float>(size.x), 1.f / static_cast<float>(size.y)));
  glBindTexture(GL_TEXTURE_2D, g.resolveColor);
  glBindVertexArray(g.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++frame.stats->drawCalls;
}

void PresentPass(Gpu& g, const FrameView& frame, Window& window) {
  const glm::ivec2 size = frame.size, at = frame.origin;
  const glm::ivec2 drawable = window.drawableSize();
  Begin(0, drawable, {});
  // A frame that fills the window is wholly covered by the blit, so only a differing size needs
  // the clear.
  if (size != drawable) {
    glClearColor(kBars.r, kBars.g, kBars.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Only the read binding moves; the draw binding stays on the window, where Begin put it.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.finalFbo());
  glBlitFramebuffer(0, 0, size.x, size.y, at.x, at.y, at.x + size.x, at.y + size.y, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  window.Swap();
}

}  // namespace eng::render
