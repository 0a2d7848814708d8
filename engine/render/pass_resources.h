#pragma once
// What the renderer's passes draw with (engine-internal, see render_pass.h for the passes): the
// shader programs, the GPU copies of meshes and textures, the frame's targets, the streamed vertex
// and instance buffers, and the lists a frame fills and the next one reuses.
//
// Nothing here sets drawing state (depth, blending, culling, the framebuffer drawn into): each
// pass applies its own state block first. Uploads bind what they upload and leave it bound.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/bounds.h"
#include "engine/render/gl.h"

namespace eng {

class Camera;
class Mesh;
class Texture;
class UiTextureStore;
struct RendererSettings;

namespace render {

// A linked shader program; uniform locations are looked up once each.
struct Program {
  GLuint id = 0;
  std::unordered_map<std::string, GLint> locations;
  bool Build(const char* vs, const char* fs, std::string& log);
  GLint At(const char* name);
  void Set(const char* n, int v);
  void Set(const char* n, float v);
  void Set(const char* n, glm::vec2 v);
  void Set(const char* n, glm::vec3 v);
  void Set(const char* n, const glm::mat4& m);
};

// One drawn copy of a mesh: attributes 4-9 of the lit and depth programs.
struct Instance {
  glm::mat4 model;
  glm::vec4 color;
  glm::vec4 emission;  // rgb emission, a glossiness
};

// The colour program's vertices (particles, trails, debug lines).
struct ColorVertex {
  glm::vec3 pos;
  glm::vec4 color;
  glm::vec2 uv;
};

struct UiVertex {
  glm::vec2 pos;
  glm::vec2 uv;
  glm::vec4 color;
};

struct Gpu {
  struct GpuMesh {
    std::weak_ptr<Mesh> owner;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    uint64_t version = 0;
  };
  struct GpuTexture {
    std::weak_ptr<Texture> owner;
    GLuint id = 0;
    uint64_t version = 0;
    int width = 0, height = 0;  // widget textures: the size and kind sent
    bool alpha = false;
  };
  // One renderer's share of a frame's drawing.
  struct Item {
    GpuMesh* mesh;
    GLuint texture;
    bool lit, faceted, doubleSided, receive, transparent, casts;
    float sortDepth;  // transparent items: distance from the camera
    Bounds bounds;
    Instance inst;
  };

  Program lit, depth, sky, color, ui, smooth;
  bool software = false;
  bool smoothEdges = false;
  GLuint whiteTexture = 0;
  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;
  GLuint dynVao = 0, dynVbo = 0;  // colour vertices
  size_t dynCapacity = 0;
  GLuint uiVao = 0, uiVbo = 0;
  size_t uiCapacity = 0;
  GLuint emptyVao = 0;  // full-screen triangles made in the vertex shader

  // Frame targets: multisampled scene, resolved copy (what screenshots read).
  int width = 0, height = 0, samples = 0;
  GLuint msFbo = 0, msColor = 0, msDepth = 0;
  GLuint resolveFbo = 0, resolveColor = 0, resolveDepth = 0;
  GLuint postFbo = 0, postColor = 0, postDepth = 0;  // the smoothed image (with smoothEdges)

  int shadowSize = 0;
  GLuint shadowFbo = 0, shadowTex = 0;

  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const Texture*, GpuTexture> textures;
  std::unordered_map<uint64_t, GpuTexture> uiTextures;  // (store, id)
  std::shared_ptr<Mesh> sphere;

  // Reused every frame.
  std::vector<Item> items;
  std::vector<Item*> opaque, transparent, casters;
  std::vector<Instance> instances;
  std::vector<ColorVertex> dyn;
  std::vector<UiVertex> uiVerts;
  std::vector<Camera*> cameras;  // in depth order
  std::vector<uint8_t> seen;     // per item: inside some camera's view
  uint64_t frame = 0;

  Gpu() = default;
  Gpu(const Gpu&) = delete;
  Gpu& operator=(const Gpu&) = delete;
  ~Gpu();

  // Builds the programs, the shared buffers and the shadow map for `settings` (negative values
  // chosen by the GPU, see RendererSettings). False with the reason in `error`.
  bool Init(const RendererSettings& settings, bool handheld, std::string& error);
  // The frame targets at w x h, made again when the size changed. False when incomplete.
  bool EnsureTargets(int w, int h);
  GLuint sceneFbo() const { return msFbo ? msFbo : resolveFbo; }
  // Where the finished frame ends up (overlays are drawn here, screenshots read from here).
  GLuint finalFbo() const { return postFbo ? postFbo : resolveFbo; }

  // The GPU copy of a mesh, sent again when its version changed; null for an empty mesh.
  GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh);
  // The GPU copy of a texture (white for none); binds it on the active unit when it is sent.
  GLuint TextureOf(const std::shared_ptr<Texture>& t);
  // The GPU copy of a widget texture, brought up to date: a new or resized texture is sent
  // whole, a change marked as a rectangle (a new glyph) only that rectangle. One-channel
  // textures stay one byte a pixel on the GPU; `alphaOnly` tells the widget shader.
  GLuint UiTextureOf(const UiTextureStore* store, uint32_t id, bool& alphaOnly);
  // Drops GPU copies of meshes and textures nobody holds any more.
  void Collect();

  // Sends `instances` to the instance buffer.
  void UploadInstances();
  // Points the mesh's instance attributes at `first` in the instance buffer (binds its VAO).
  void BindInstances(GpuMesh& m, size_t first);
  // Sends `dyn` and draws it with the colour vertex layout.
  void DrawDynamic(GLenum mode);

 private:
  static void Free(GpuMesh& m);
  void FreeTargets();
};

}  // namespace render
}  // namespace eng
