#pragma once
// The renderer's passes (engine-internal). Renderer::Render runs them in this order each frame:
//
//   CollectScene    cameras by depth, the brightest light, the environment, and one item per
//                   live MeshRenderer (meshes and textures sent to the GPU as needed)
//   ShadowPass      the shadow map from that light, over the world ahead of the first camera
//   ClearPass       the scene target cleared to black
//   per camera (depth order), when its view is finite:
//     BackgroundPass  its clear: a colour, the sky gradient, or depth alone
//     ScenePass       culled and sorted items: opaque ones batched, then see-through ones
//     EffectsPass     particles and trails, camera-facing and blended
//   ResolvePass     the multisamples resolved, the edges smoothed: the finished 3D image
//   DebugPass       (overlay on) debug spheres and lines in the first camera's view
//   WidgetPass      the widget layer's quads
//   PresentPass     the frame put in its place in the window (bars beside it), shown
//
// Each pass starts with Begin: the target it draws into and a whole PassState, so nothing it
// draws depends on what the pass before it left set. Programs are bound and their uniforms set by
// each pass for itself (the lit program's lighting through SetLighting).
#include <glm/glm.hpp>

#include "engine/core/value.h"
#include "engine/render/environment.h"
#include "engine/render/pass_resources.h"

namespace eng {

class Camera;
class DebugDraw;
class Light;
class Window;
struct RenderStats;
struct UiDrawList;
class UiTextureStore;

namespace render {

// The fixed-function state a pass draws with. Whatever is not named is off (and every colour
// channel is written, over the whole target).
struct PassState {
  bool depthTest = false;   // against the target's depth, nearer or equal passes
  bool depthWrite = false;  // also what glClear's depth clear needs
  bool blend = false;       // colour over by its alpha, alpha kept as coverage
  bool cullBack = false;    // back faces dropped (our triangles wind clockwise seen from the front)
  bool depthBias = false;   // depths pushed back a little (shadow casters, against acne)
};

// Draws from here on into framebuffer `target` (0: the window's) over `viewport` pixels, in
// `state`, with texture unit 0 active.
void Begin(GLuint target, glm::ivec2 viewport, const PassState& state);

// What a frame's passes share: read from the scene by CollectScene, the light's part by ShadowPass.
struct FrameView {
  glm::ivec2 size{1};    // the game area's: every target of the frame has this size
  glm::ivec2 origin{0};  // where the game area sits in the window
  float aspect = 1;
  double time = 0;  // the engine's scaled clock (trails age by it)
  Light* sun = nullptr;
  EnvironmentSettings env;
  glm::mat4 lightViewProj{1.f};
  float shadowStrength = 0;  // 0: no shadows this frame
  RenderStats* stats = nullptr;
};

// One camera's view of the frame.
struct CameraView {
  glm::mat4 viewProj{1.f};
  glm::vec3 position{0}, right{1, 0, 0}, up{0, 1, 0};
};
// False when the camera's view-projection is not finite (the camera draws nothing then).
bool ViewOf(const Camera& camera, float aspect, CameraView& view);

// The lit program's lighting for this frame (the light, the ambient light, fog, the shadow map
// on unit 1); binds the program.
void SetLighting(Gpu& gpu, const FrameView& frame);

// A scene's draw done once as the renderer starts, onto targets the first frame clears and
// remakes: a browser compiles the drawing code and the GPU programs at their first use, which
// would otherwise all fall in the first frame that shows a scene.
void WarmUp(Gpu& gpu);
void CollectScene(Gpu& gpu, FrameView& frame);
void ShadowPass(Gpu& gpu, FrameView& frame);
// ShadowPass's draw, once frame.lightViewProj is set: the casters it sees, into the shadow map.
void DrawCasters(Gpu& gpu, FrameView& frame);
void ClearPass(Gpu& gpu, const FrameView& frame);
void BackgroundPass(Gpu& gpu, FrameView& frame, const Camera& camera, const CameraView& view);
// BackgroundPass's sky: the environment's gradient over the whole scene target.
void SkyGradient(Gpu& gpu, FrameView& frame, const CameraView& view);
void ScenePass(Gpu& gpu, FrameView& frame, const CameraView& view);
void EffectsPass(Gpu& gpu, FrameView& frame, const CameraView& view);
void ResolvePass(Gpu& gpu, FrameView& frame);
void DebugPass(Gpu& gpu, FrameView& frame, const DebugDraw& debug, const Camera& first);
void WidgetPass(Gpu& gpu, FrameView& frame, const UiDrawList& list, const UiTextureStore* textures);
void PresentPass(Gpu& gpu, const FrameView& frame, Window& window);

// ---- shared by the passes ----

// The bars beside a pillarboxed game: the colour of the loading screen's backdrop.
inline constexpr Color kBars{0x1B / 255.f, 0x27 / 255.f, 0x33 / 255.f, 1};

// A colour as linear light for the shaders (sRGB by the 2.2 power; not finite reads 0).
glm::vec3 Linear(const Color& c);
// A colour with its non-finite parts read as 0.
glm::vec4 Finite(const Color& c);
bool FiniteMatrix(const glm::mat4& m);

// The six planes of a view-projection (a x + b y + c z + d >= 0 inside).
struct Frustum {
  glm::vec4 planes[6];
  explicit Frustum(const glm::mat4& m);
  bool Sees(const Bounds& b) const;
};

}  // namespace render
}  // namespace eng
