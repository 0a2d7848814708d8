#include "engine/render/renderer.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <tuple>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/gl.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/screen.h"
#include "engine/render/shaders.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_system.h"

namespace eng {

namespace {

// The bars beside a pillarboxed game: the colour of the loading screen's backdrop.
constexpr Color kBars{0x1B / 255.f, 0x27 / 255.f, 0x33 / 255.f, 1};

glm::vec3 Linear(const Color& c) {
  auto f = [](float v) { return std::isfinite(v) ? std::pow(std::fmax(v, 0.f), 2.2f) : 0.f; };
  return {f(c.r), f(c.g), f(c.b)};
}

glm::vec4 Finite(const Color& c) {
  auto f = [](float v) { return std::isfinite(v) ? v : 0.f; };
  return {f(c.r), f(c.g), f(c.b), f(c.a)};
}

bool FiniteMatrix(const glm::mat4& m) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (!std::isfinite(m[c][r])) return false;
  return true;
}

// A view matrix looking along `forward` from `eye` (left-handed world, right-handed view space,
// as Camera::ViewMatrix).
glm::mat4 LookAlong(glm::vec3 eye, glm::vec3 forward) {
  glm::vec3 f = glm::normalize(forward);
  glm::vec3 upHint = std::fabs(f.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  glm::vec3 r = glm::normalize(glm::cross(upHint, f));  // left-handed: right = up x forward
  glm::vec3 u = glm::cross(f, r);
  glm::mat4 v(1.f);
  v[0][0] = r.x, v[1][0] = r.y, v[2][0] = r.z;
  v[0][1] = u.x, v[1][1] = u.y, v[2][1] = u.z;
  v[0][2] = -f.x, v[1][2] = -f.y, v[2][2] = -f.z;
  v[3][0] = -glm::dot(r, eye);
  v[3][1] = -glm::dot(u, eye);
  v[3][2] = glm::dot(f, eye);
  return v;
}

// The six planes of a view-projection (a x + b y + c z + d >= 0 inside).
struct Frustum {
  glm::vec4 planes[6];
  explicit Frustum(const glm::mat4& m) {
    glm::mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
  }
  bool Sees(const Bounds& b) const {
    for (const auto& p : planes) {
      glm::vec3 n(p);
      float r = glm::dot(glm::abs(n), b.extents);
      if (glm::dot(n, b.center) + p.w + r < 0) return false;
    }
    return true;
  }
};

GLuint Compile(GLenum kind, const char* body, std::string& log) {
  std::string src = std::string(gl::kShaderPrologue) + shaders::kCommon + body;
  GLuint s = glCreateShader(kind);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    log += buf;
  }
  return s;
}

struct Program {
  GLuint id = 0;
  std::unordered_map<std::string, GLint> locations;
  bool Build(const char* vs, const char* fs, std::string& log) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, log), f = Compile(GL_FRAGMENT_SHADER, fs, log);
    id = glCreateProgram();
    glAttachShader(id, v);
    glAttachShader(id, f);
    glLinkProgram(id);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
      char buf[2048];
      glGetProgramInfoLog(id, sizeof buf, nullptr, buf);
      log += buf;
      return false;
    }
    return log.empty();
  }
  GLint At(const char* name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    GLint l = glGetUniformLocation(id, name);
    locations.emplace(name, l);
    return l;
  }
  void Set(const char* n, int v) { glUniform1i(At(n), v); }
  void Set(const char* n, float v) { glUniform1f(At(n), v); }
  void Set(const char* n, glm::vec2 v) { glUniform2fv(At(n), 1, glm::value_ptr(v)); }
  void Set(const char* n, glm::vec3 v) { glUniform3fv(At(n), 1, glm::value_ptr(v)); }
  void Set(const char* n, const glm::mat4& m) { glUniformMatrix4fv(At(n), 1, GL_FALSE, glm::value_ptr(m)); }
};

struct MeshVertex {
  float pos[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];
};

struct Instance {
  glm::mat4 model;
  glm::vec4 color;
  glm::vec4 emission;  // rgb emission, a glossiness
};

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

uint8_t Byte(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<uint8_t>(v * 255.f + 0.5f);
}

}  // namespace

struct Renderer::Gpu {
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
  GLuint emptyVao = 0;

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
  std::vector<Camera*> cameras;
  std::vector<uint8_t> seen;
  uint64_t frame = 0;

  ~Gpu() {
    for (auto& [k, m] : meshes) Free(m);
    for (auto& [k, t] : textures) glDeleteTextures(1, &t.id);
    for (auto& [k, t] : uiTextures) glDeleteTextures(1, &t.id);
    GLuint bufs[] = {instanceVbo, dynVbo, uiVbo};
    glDeleteBuffers(3, bufs);
    GLuint vaos[] = {dynVao, uiVao, emptyVao};
    glDeleteVertexArrays(3, vaos);
    glDeleteTextures(1, &whiteTexture);
    FreeTargets();
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    for (Program* p : {&lit, &depth, &sky, &color, &ui, &smooth})
      if (p->id) glDeleteProgram(p->id);
  }

  static void Free(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    m = {};
  }

  void FreeTargets() {
    GLuint fbos[] = {msFbo, resolveFbo, postFbo};
    glDeleteFramebuffers(3, fbos);
    GLuint rbs[] = {msColor, msDepth, resolveDepth, postDepth};
    glDeleteRenderbuffers(4, rbs);
    GLuint tex[] = {resolveColor, postColor};
    glDeleteTextures(2, tex);
    msFbo = msColor = msDepth = resolveFbo = resolveColor = resolveDepth = postFbo = postColor = postDepth =
        0;
  }

  bool Init(const RendererSettings& settings, bool handheld, std::string& error) {
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string renderer = name ? name : "";
    for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "Software", "swrast"})
      if (renderer.find(soft) != std::string::npos) software = true;
    int msaa = settings.msaaSamples >= 0 ? settings.msaaSamples : (software ? 0 : handheld ? 2 : 4);
    int shadowMapSize =
        settings.shadowMapSize >= 0 ? settings.shadowMapSize : (software || handheld ? 1024 : 2048);
    std::string log;
    bool ok = lit.Build(shaders::kLitVertex, shaders::kLitFragment, log) &&
              depth.Build(shaders::kDepthVertex, shaders::kDepthFragment, log) &&
              sky.Build(shaders::kSkyVertex, shaders::kSkyFragment, log) &&
              color.Build(shaders::kColorVertex, shaders::kColorFragment, log) &&
              ui.Build(shaders::kUiVertex, shaders::kUiFragment, log) &&
              smooth.Build(shaders::kSkyVertex, shaders::kSmoothFragment, log);
    if (!ok) {
      error = "shader build failed: " + log;
      return false;
    }
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::clamp(msaa, 0, std::max(0, static_cast<int>(maxSamples)));
    if (samples == 1) samples = 0;
    smoothEdges = settings.smoothEdges >= 0 ? settings.smoothEdges > 0 : samples == 0;

    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenBuffers(1, &instanceVbo);
    glGenVertexArrays(1, &emptyVao);

    glGenVertexArrays(1, &dynVao);
    glGenBuffers(1, &dynVbo);
    glBindVertexArray(dynVao);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                          reinterpret_cast<void*>(offsetof(ColorVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                          reinterpret_cast<void*>(offsetof(ColorVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                          reinterpret_cast<void*>(offsetof(ColorVertex, uv)));

    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);

    shadowSize = std::clamp(shadowMapSize, 0, 8192);
    if (shadowSize > 0) {
      glGenTextures(1, &shadowTex);
      glBindTexture(GL_TEXTURE_2D, shadowTex);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0, GL_DEPTH_COMPONENT,
                   GL_UNSIGNED_INT, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
      glGenFramebuffers(1, &shadowFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
      const GLenum noColor = GL_NONE;
      glDrawBuffers(1, &noColor);
      glReadBuffer(GL_NONE);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) shadowSize = 0;
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    sphere = Mesh::Builtin(BuiltinMesh::Sphere);
    return true;
  }

  bool EnsureTargets(int w, int h) {
    if (w == width && h == height && resolveFbo) return true;
    FreeTargets();
    width = w;
    height = h;
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glGenTextures(1, &resolveColor);
    glBindTexture(GL_TEXTURE_2D, resolveColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);
    glGenRenderbuffers(1, &resolveDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, resolveDepth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (smoothEdges) {
      glGenFramebuffers(1, &postFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, postFbo);
      glGenTextures(1, &postColor);
      glBindTexture(GL_TEXTURE_2D, postColor);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, postColor, 0);
      glGenRenderbuffers(1, &postDepth);
      glBindRenderbuffer(GL_RENDERBUFFER, postDepth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, postDepth);
      ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (samples > 1) {
      glGenFramebuffers(1, &msFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
      glGenRenderbuffers(1, &msColor);
      glBindRenderbuffer(GL_RENDERBUFFER, msColor);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
      glGenRenderbuffers(1, &msDepth);
      glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepth);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Fall back to drawing without multisampling.
        glDeleteFramebuffers(1, &msFbo);
        GLuint rbs[] = {msColor, msDepth};
        glDeleteRenderbuffers(2, rbs);
        msFbo = msColor = msDepth = 0;
        samples = 0;
      }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
  }
  GLuint sceneFbo() const { return msFbo ? msFbo : resolveFbo; }
  // Where the finished frame ends up (overlays are drawn here, screenshots read from here).
  GLuint finalFbo() const { return postFbo ? postFbo : resolveFbo; }

  GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->triangles.empty()) return nullptr;
    GpuMesh& g = meshes[mesh.get()];
    if (g.vao && g.version == mesh->version() && !g.owner.expired() && g.owner.lock() == mesh) return &g;
    if (g.vao && g.owner.lock() != mesh) Free(g);  // a new mesh at a recycled address
    g.owner = mesh;
    g.version = mesh->version();
    const Mesh& m = *mesh;
    std::vector<MeshVertex> v(m.vertices.size());
    for (size_t i = 0; i < v.size(); ++i) {
      glm::vec3 n = i < m.normals.size() ? m.normals[i] : glm::vec3(0, 1, 0);
      glm::vec2 t = i < m.uv.size() ? m.uv[i] : glm::vec2(0);
      Color c = i < m.colors.size() ? m.colors[i] : Color{};
      v[i] = {{m.vertices[i].x, m.vertices[i].y, m.vertices[i].z},
              {n.x, n.y, n.z},
              {t.x, t.y},
              {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}};
    }
    std::vector<GLuint> idx;
    idx.reserve(m.triangles.size());
    for (int i : m.triangles)
      idx.push_back(i >= 0 && static_cast<size_t>(i) < v.size() ? static_cast<GLuint>(i) : 0u);
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(MeshVertex)), v.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(GLuint)), idx.data(),
                 GL_STATIC_DRAW);
    // Per-instance attributes come from the shared instance buffer, pointed at per batch.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (GLuint a = 4; a <= 9; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(idx.size());
    return &g;
  }

  GLuint TextureOf(const std::shared_ptr<Texture>& t) {
    if (!t || t->width() <= 0 || t->height() <= 0) return whiteTexture;
    GpuTexture& g = textures[t.get()];
    if (g.id && g.version == t->version() && g.owner.lock() == t) return g.id;
    if (!g.id) glGenTextures(1, &g.id);
    g.owner = t;
    g.version = t->version();
    // Stored top row first; the GPU's v runs upwards, so rows go in bottom first.
    const size_t row = static_cast<size_t>(t->width()) * 4;
    std::vector<uint8_t> flipped(t->pixels().size());
    for (int y = 0; y < t->height(); ++y)
      std::memcpy(&flipped[static_cast<size_t>(y) * row],
                  &t->pixels()[static_cast<size_t>(t->height() - 1 - y) * row], row);
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.data());
    bool pixel = t->filter == Texture::Filter::Pixel;
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, pixel ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, pixel ? GL_NEAREST : GL_LINEAR);
    GLint wrap = t->wrap == Texture::Wrap::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return g.id;
  }

  // The GPU copy of a widget texture, brought up to date: a new or resized texture is sent
  // whole, a change marked as a rectangle (a new glyph) only that rectangle. One-channel
  // textures stay one byte a pixel on the GPU; `alphaOnly` tells the widget shader.
  GLuint UiTextureOf(const UiTextureStore* store, uint32_t id, bool& alphaOnly) {
    alphaOnly = false;
    const UiTexture* t = store ? store->Get(id) : nullptr;
    if (!t || t->width <= 0 || t->height <= 0) return whiteTexture;
    const bool alpha = t->format == UiTexture::Format::Alpha8;
    const size_t bpp = alpha ? 1 : 4;
    if (t->pixels.size() != static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * bpp)
      return whiteTexture;
    alphaOnly = alpha;
    uint64_t key = (reinterpret_cast<uintptr_t>(store) << 20) ^ id;
    GpuTexture& g = uiTextures[key];
    if (g.id && g.version == t->version) return g.id;
    const bool fresh = !g.id || g.width != t->width || g.height != t->height || g.alpha != alpha;
    if (!g.id) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum format = alpha ? GL_RED : GL_RGBA;
    glm::ivec4 r = t->changed;
    const bool rectOnly = !fresh && t->changedVersions > 0 && t->version - g.version == t->changedVersions &&
                          r.x >= 0 && r.y >= 0 && r.z <= t->width && r.w <= t->height && r.x < r.z && r.y < r.w;
    if (fresh) {
      glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_R8 : GL_RGBA8, t->width, t->height, 0, format, GL_UNSIGNED_BYTE,
                   t->pixels.data());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else if (rectOnly) {
      glPixelStorei(GL_UNPACK_ROW_LENGTH, t->width);
      glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.z - r.x, r.w - r.y, format, GL_UNSIGNED_BYTE,
                      t->pixels.data() + (static_cast<size_t>(r.y) * static_cast<size_t>(t->width) +
                                          static_cast<size_t>(r.x)) * bpp);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    } else {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width, t->height, format, GL_UNSIGNED_BYTE, t->pixels.data());
    }
    t->changedVersions = 0;
    g.version = t->version;
    g.width = t->width;
    g.height = t->height;
    g.alpha = alpha;
    return g.id;
  }

  // Drops GPU copies of meshes and textures nobody holds any more.
  void Collect() {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.owner.expired()) {
        Free(it->second);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (it->second.owner.expired()) {
        glDeleteTextures(1, &it->second.id);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }

  void UploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    size_t bytes = instances.size() * sizeof(Instance);
    if (bytes > instanceCapacity) {
      instanceCapacity = std::max(bytes, instanceCapacity * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    } else {
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr,
                   GL_STREAM_DRAW);  // orphan
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
  }

  // Points the mesh's instance attributes at `first` in the instance buffer.
  void BindInstances(GpuMesh& m, size_t first) {
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    size_t base = first * sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(
          4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
          reinterpret_cast<void*>(base + offsetof(Instance, model) + c * sizeof(glm::vec4)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, emission)));
  }

  void DrawDynamic(GLenum mode) {
    if (dyn.empty()) return;
    glBindVertexArray(dynVao);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
    size_t bytes = dyn.size() * sizeof(ColorVertex);
    if (bytes > dynCapacity) dynCapacity = std::max(bytes, dynCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), dyn.data());
    glDrawArrays(mode, 0, static_cast<GLsizei>(dyn.size()));
  }
};

// ------------------------------------------------------------------------------------------

std::unique_ptr<Renderer> Renderer::Create(Engine& engine, const RendererSettings& settings,
                                           std::string* error) {
  std::string why;
  auto window = Window::Open(settings.window, why);
  if (window) {
    auto r = std::unique_ptr<Renderer>(new Renderer(engine, std::move(window)));
    r->gpu_ = std::make_unique<Gpu>();
    if (r->gpu_->Init(settings, r->window_->handheld(), why)) return r;
  }
  Log::Error("Renderer: " + why);
  if (error) *error = why;
  return nullptr;
}

Renderer::Renderer(Engine& engine, std::unique_ptr<Window> window)
    : engine_(engine), window_(std::move(window)) {
  Log::Info(std::string("Renderer: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) +
            ", OpenGL " + reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  InstallPump();
}

bool Renderer::InstallPump() {
  if (pumpInstalled_) return true;
  Input* in = engine_.GetModule<Input>();
  if (!in) return false;
  in->SetEventPump([this, in] { PumpInto(in); });
  pumpInstalled_ = true;
  return true;
}

void Renderer::PumpInto(Input* in) {
  window_->Pump(engine_, in);
  // Widgets hit-test in game-area pixels: keep their screen current before any pointer lands.
  if (UiSystem* ui = engine_.GetModule<UiSystem>()) ui->SetScreenSize(glm::vec2(window_->gameArea().size));
}

void Renderer::PollInput() {
  // An input module added after the renderer gets the pump now; this frame's events are
  // handed over at once. Without an input module the window is still pumped (closing works).
  if (pumpInstalled_) return;
  bool installed = InstallPump();
  PumpInto(installed ? engine_.GetModule<Input>() : nullptr);
}

Renderer::~Renderer() {
  AbandonScreenshots();
  // Input is not told: modules are destroyed together with the engine, after the last frame.
  gpu_.reset();
}

size_t Renderer::AbandonScreenshots() {
  for (auto& s : shots_)
    Log::Warning("Screenshot " + s.file + " at " + std::to_string(s.time) +
                 " s was not taken: the run ended first");
  const size_t n = shots_.size();
  shots_.clear();
  return n;
}

void Renderer::RequestScreenshot(std::string file, double time) {
  shots_.push_back({std::move(file), time});
}
size_t Renderer::pendingScreenshots() const {
  return shots_.size();
}
bool Renderer::pacesFrames() const {
  return window_->vsync() && !window_->headlessDriver();
}

void Renderer::SetUiLayer(const UiDrawList* list, const UiTextureStore* textures) {
  uiList_ = list;
  uiTextures_ = textures;
}

bool Renderer::ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
  Gpu& g = *gpu_;
  if (!g.resolveFbo) return false;
  width = g.width;
  height = g.height;
  std::vector<uint8_t> raw(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.finalFbo());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // A pillarboxed frame is shown between bars: the picture is the whole window, as shown (a
  // frame drawn before the window changed size is given alone).
  const GameArea area = window_->gameArea();
  const bool placed = area.size == glm::ivec2(width, height);
  const glm::ivec2 full = placed ? window_->drawableSize() : glm::ivec2(width, height);
  const glm::ivec2 at = placed ? area.origin : glm::ivec2(0);
  rgba.assign(static_cast<size_t>(full.x) * static_cast<size_t>(full.y) * 4, 255);
  if (full != glm::ivec2(width, height)) {
    const uint8_t bar[4] = {static_cast<uint8_t>(std::lround(kBars.r * 255)),
                            static_cast<uint8_t>(std::lround(kBars.g * 255)),
                            static_cast<uint8_t>(std::lround(kBars.b * 255)), 255};
    for (size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], bar, 4);
  }
  const size_t row = static_cast<size_t>(width) * 4, fullRow = static_cast<size_t>(full.x) * 4;
  const int top = full.y - at.y - height;  // rows above the frame, top row first
  for (int y = 0; y < height; ++y)
    std::memcpy(&rgba[static_cast<size_t>(top + y) * fullRow + static_cast<size_t>(at.x) * 4],
                &raw[static_cast<size_t>(height - 1 - y) * row], row);
  width = full.x;
  height = full.y;
  return true;
}

bool Renderer::WritePng(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height) {
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return false;
  return stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

void Renderer::Render() {
  Gpu& g = *gpu_;
  ++g.frame;
  const RenderStats lastFrame = stats_;
  stats_ = {};
  if (Input* in = engine_.GetModule<Input>(); in && in->Pressed(Key::F1)) overlay_ = !overlay_;
  statsLabel_.Update(overlay_, lastFrame);

  // Everything is drawn at the game area's size and put in its place when the frame is shown.
  const GameArea area = window_->gameArea();
  glm::ivec2 size = area.size;
  Screen::SetSize(size.x, size.y);
  if (!g.EnsureTargets(size.x, size.y)) {
    Log::Error("Renderer: cannot make a frame buffer of " + std::to_string(size.x) + " x " +
               std::to_string(size.y));
    return;
  }
  if (g.frame % 120 == 0) g.Collect();
  const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);

  // ---- what to draw ----
  g.cameras.clear();
  for (Camera* c : LiveList<Camera>::All()) g.cameras.push_back(c);
  // By depth, equal depths in list order (an insertion sort: few cameras, and no allocation).
  for (size_t i = 1; i < g.cameras.size(); ++i)
    for (size_t j = i; j > 0 && g.cameras[j]->depth < g.cameras[j - 1]->depth; --j)
      std::swap(g.cameras[j], g.cameras[j - 1]);
  Light* sun = nullptr;
  for (Light* l : LiveList<Light>::All())
    if (!sun || l->intensity > sun->intensity) sun = l;
  const EnvironmentSettings env = Environment::Current();

  g.items.clear();
  for (MeshRenderer* r : LiveList<MeshRenderer>::All()) {
    Gpu::GpuMesh* gm = g.Upload(r->mesh());
    if (!gm) continue;
    MeshRenderer::DrawCache& dc = r->drawCache;
    const uint64_t stamp = r->transform().poseStamp();
    const std::shared_ptr<Mesh>& mesh = r->mesh();
    if (!dc.valid || dc.stamp != stamp || dc.meshVersion != mesh->version() || dc.mesh.owner_before(mesh) ||
        mesh.owner_before(dc.mesh)) {
      dc.model = r->transform().localToWorld();
      dc.finite = FiniteMatrix(dc.model);
      if (dc.finite) dc.bounds = mesh->bounds().Transformed(dc.model);
      dc.stamp = stamp;
      dc.mesh = mesh;
      dc.meshVersion = mesh->version();
      dc.valid = true;
    }
    if (!dc.finite) continue;
    const glm::mat4& model = dc.model;
    const Material* mat = r->sharedMaterials().empty() ? nullptr : r->sharedMaterials()[0].get();
    static const Material plain;
    if (!mat) mat = &plain;
    Gpu::Item it{};
    it.mesh = gm;
    it.texture = g.TextureOf(mat->GetTexture("_MainTex"));
    it.lit = mat->shader == ShadingModel::Lit;
    it.faceted = mat->GetFloat("_Faceted") > 0.5f;
    it.doubleSided = mat->doubleSided;
    it.receive = r->receiveShadows;
    it.casts = r->castShadows;
    it.transparent = mat->transparent();
    it.bounds = dc.bounds;
    Color e = mat->GetColor("_EmissionColor");
    it.inst = {model, Finite(mat->color()),
               glm::vec4(Finite(e)) * glm::vec4(1, 1, 1, 0) +
                   glm::vec4(0, 0, 0, std::clamp(mat->GetFloat("_Glossiness"), 0.f, 1.f))};
    g.items.push_back(it);
  }

  // ---- shadow map from the sun, over the part of the world in front of the first camera ----
  glm::mat4 lightViewProj(1.f);
  float shadowStrength = 0;
  Camera* first = g.cameras.empty() ? nullptr : g.cameras.front();
  if (sun && sun->shadows && g.shadowSize > 0 && first) {
    glm::vec3 dir = sun->direction();
    float reach = std::isfinite(sun->shadowDistance) ? std::clamp(sun->shadowDistance, 5.f, 500.f) : 40.f;
    glm::vec3 camPos = first->transform().position(), camFwd = first->transform().forward();
    // Centred on the view ray some way ahead, so the map covers what the camera sees most of.
    glm::vec3 focus = camPos + camFwd * (reach * 0.4f);
    float radius = reach * 0.6f;
    glm::mat4 view = LookAlong(focus - dir * radius * 2.f, dir);
    // Snap the light's view to whole shadow-map texels so shadows do not crawl as the camera moves.
    float texel = 2 * radius / static_cast<float>(g.shadowSize);
    glm::vec4 o = view * glm::vec4(0, 0, 0, 1);
    view = glm::translate(glm::mat4(1.f), glm::vec3(std::round(o.x / texel) * texel - o.x,
                                                    std::round(o.y / texel) * texel - o.y, 0)) *
           view;
    lightViewProj = glm::ortho(-radius, radius, -radius, radius, 0.1f, radius * 4.f) * view;
    shadowStrength = std::isfinite(sun->shadowStrength) ? std::clamp(sun->shadowStrength, 0.f, 1.f) : 0.6f;

    Frustum lf(lightViewProj);
    g.casters.clear();
    for (auto& it : g.items)
      if (it.casts && !it.transparent && lf.Sees(it.bounds)) g.casters.push_back(&it);
    std::sort(g.casters.begin(), g.casters.end(),
              [](const Gpu::Item* a, const Gpu::Item* b) { return a->mesh < b->mesh; });
    g.instances.clear();
    for (auto* it : g.casters) g.instances.push_back(it->inst);
    g.UploadInstances();
    glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
    glViewport(0, 0, g.shadowSize, g.shadowSize);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.f);
    glUseProgram(g.depth.id);
    g.depth.Set("uViewProj", lightViewProj);
    for (size_t i = 0; i < g.casters.size();) {
      size_t j = i;
      while (j < g.casters.size() && g.casters[j]->mesh == g.casters[i]->mesh) ++j;
      g.BindInstances(*g.casters[i]->mesh, i);
      glDrawElementsInstanced(GL_TRIANGLES, g.casters[i]->mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(j - i));
      ++stats_.drawCalls;
      i = j;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  // ---- cameras ----
  glBindFramebuffer(GL_FRAMEBUFFER, g.sceneFbo());
  glViewport(0, 0, size.x, size.y);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFrontFace(GL_CW);  // our triangles wind clockwise seen from the front

  std::vector<uint8_t>& seen = g.seen;  // per item: inside some camera's view
  seen.assign(g.items.size(), 0);
  for (Camera* cam : g.cameras) {
    glm::mat4 view = cam->ViewMatrix(), proj = cam->ProjectionMatrix(aspect), vp = proj * view;
    if (!FiniteMatrix(vp)) continue;
    glm::vec3 camPos = cam->transform().position();
    if (cam->clear == CameraClear::SolidColor) {
      glm::vec4 c = Finite(cam->backgroundColor);
      glClearColor(c.r, c.g, c.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam->clear == CameraClear::Sky) {
      glClear(GL_DEPTH_BUFFER_BIT);
      glDisable(GL_DEPTH_TEST);
      glDepthMask(GL_FALSE);
      glDisable(GL_BLEND);
      glUseProgram(g.sky.id);
      g.sky.Set("uInvViewProj", glm::inverse(vp));
      g.sky.Set("uCamPos", camPos);
      g.sky.Set("uTop", Linear(env.skyTop));
      g.sky.Set("uHorizon", Linear(env.skyHorizon));
      g.sky.Set("uBottom", Linear(env.skyBottom));
      glBindVertexArray(g.emptyVao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      ++stats_.drawCalls;
    } else {
      glClear(GL_DEPTH_BUFFER_BIT);
    }

    Frustum fr(vp);
    g.opaque.clear();
    g.transparent.clear();
    for (size_t i = 0; i < g.items.size(); ++i) {
      Gpu::Item& it = g.items[i];
      if (!fr.Sees(it.bounds)) continue;
      seen[i] = 1;
      ++stats_.renderersDrawn;
      stats_.triangles += it.mesh->indexCount / 3;
      if (it.transparent) {
        it.sortDepth = glm::distance(it.bounds.center, camPos);
        g.transparent.push_back(&it);
      } else {
        g.opaque.push_back(&it);
      }
    }
    auto key = [](const Gpu::Item* a) {
      return std::make_tuple(a->mesh, a->texture, a->lit, a->faceted, a->doubleSided, a->receive);
    };
    std::sort(g.opaque.begin(), g.opaque.end(),
              [&](const Gpu::Item* a, const Gpu::Item* b) { return key(a) < key(b); });
    std::sort(g.transparent.begin(), g.transparent.end(),
              [](const Gpu::Item* a, const Gpu::Item* b) { return a->sortDepth > b->sortDepth; });
    g.instances.clear();
    for (auto* it : g.opaque) g.instances.push_back(it->inst);
    for (auto* it : g.transparent) g.instances.push_back(it->inst);
    g.UploadInstances();

    glUseProgram(g.lit.id);
    g.lit.Set("uViewProj", vp);
    g.lit.Set("uLightViewProj", lightViewProj);
    glm::vec3 lightDir = sun ? sun->direction() : glm::normalize(glm::vec3(0.3f, -1, 0.5f));
    float intensity =
        sun && std::isfinite(sun->intensity) ? std::max(sun->intensity, 0.f) : (sun ? 0.f : 1.f);
    g.lit.Set("uLightDir", lightDir);
    g.lit.Set("uLightColor", (sun ? Linear(sun->color) : glm::vec3(1)) * intensity);
    float amb = std::isfinite(env.ambientIntensity) ? std::max(env.ambientIntensity, 0.f) : 1.f;
    g.lit.Set("uAmbSky", Linear(env.ambientSky) * amb);
    g.lit.Set("uAmbGround", Linear(env.ambientGround) * amb);
    g.lit.Set("uCamPos", camPos);
    g.lit.Set("uFogColor", Linear(env.fogColor));
    g.lit.Set("uFog", glm::vec3(std::isfinite(env.fogStart) ? env.fogStart : 0.f,
                                std::isfinite(env.fogEnd) ? env.fogEnd : 0.f, env.fog ? 1.f : 0.f));
    g.lit.Set("uShadow2",
              glm::vec2(shadowStrength, g.shadowSize > 0 ? 1.f / static_cast<float>(g.shadowSize) : 0.f));
    g.lit.Set("uTex", 0);
    g.lit.Set("uShadow", 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g.shadowTex);
    glActiveTexture(GL_TEXTURE0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    auto drawList = [&](std::vector<Gpu::Item*>& list, size_t firstInstance, bool batch) {
      for (size_t i = 0; i < list.size();) {
        size_t j = i + 1;
        if (batch)
          while (j < list.size() && key(list[j]) == key(list[i])) ++j;
        const Gpu::Item& it = *list[i];
        if (it.doubleSided)
          glDisable(GL_CULL_FACE);
        else
          glEnable(GL_CULL_FACE);
        glBindTexture(GL_TEXTURE_2D, it.texture);
        g.lit.Set("uLit", it.lit ? 1 : 0);
        g.lit.Set("uFaceted", it.faceted ? 1 : 0);
        g.lit.Set("uReceive", it.receive ? 1 : 0);
        g.lit.Set("uDoubleSided", it.doubleSided ? 1 : 0);
        g.BindInstances(*it.mesh, firstInstance + i);
        glDrawElementsInstanced(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(j - i));
        ++stats_.drawCalls;
        i = j;
      }
    };
    drawList(g.opaque, 0, true);
    if (!g.transparent.empty()) {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      drawList(g.transparent, g.opaque.size(), false);
      glDepthMask(GL_TRUE);
    }

    // ---- particles and trails: camera-facing, blended, not writing depth ----
    glm::vec3 camRight = cam->transform().right(), camUp = cam->transform().up();
    g.dyn.clear();
    for (ParticleSystem* ps : LiveList<ParticleSystem>::All()) {
      for (const Particle& p : ps->particles()) {
        float s = ps->SizeOf(p) * 0.5f;
        glm::vec4 c = Finite(ps->ColorOf(p));
        glm::vec3 r = camRight * s, u = camUp * s;
        ColorVertex q[4] = {{p.position - r - u, c, {0, 0}},
                            {p.position + r - u, c, {1, 0}},
                            {p.position + r + u, c, {1, 1}},
                            {p.position - r + u, c, {0, 1}}};
        for (int k : {0, 1, 2, 0, 2, 3}) g.dyn.push_back(q[k]);
      }
    }
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(g.color.id);
    g.color.Set("uViewProj", vp);
    g.color.Set("uRound", 1);
    if (!g.dyn.empty()) {
      g.DrawDynamic(GL_TRIANGLES);
      ++stats_.drawCalls;
    }
    g.dyn.clear();
    const double now = engine_.time().time;
    for (TrailRenderer* tr : LiveList<TrailRenderer>::All()) {
      const auto& pts = tr->points();
      if (pts.empty()) continue;
      // The head follows the object between recorded points.
      glm::vec3 head = tr->transform().position();
      size_t n = pts.size() + 1;
      auto pointAt = [&](size_t i) { return i < pts.size() ? pts[i].position : head; };
      auto fracAt = [&](size_t i) { return i < pts.size() ? tr->AgeFraction(pts[i], now) : 0.f; };
      for (size_t i = 0; i + 1 < n; ++i) {
        glm::vec3 a = pointAt(i), b = pointAt(i + 1);
        glm::vec3 along = b - a;
        glm::vec3 side = glm::cross(along, camPos - (a + b) * 0.5f);
        float len = glm::length(side);
        if (!(len > 1e-6f) || !std::isfinite(len)) continue;
        side /= len;
        auto width = [&](float f) {
          float w = tr->startWidth + (tr->endWidth - tr->startWidth) * f;
          return std::isfinite(w) ? std::max(w, 0.f) * 0.5f : 0.f;
        };
        auto colour = [&](float f) {
          Color s = tr->startColor, e = tr->endColor;
          return Finite(
              {s.r + (e.r - s.r) * f, s.g + (e.g - s.g) * f, s.b + (e.b - s.b) * f, s.a + (e.a - s.a) * f});
        };
        float fa = fracAt(i), fb = fracAt(i + 1);
        ColorVertex q[4] = {{a - side * width(fa), colour(fa), {0, 0}},
                            {a + side * width(fa), colour(fa), {0, 1}},
                            {b + side * width(fb), colour(fb), {1, 1}},
                            {b - side * width(fb), colour(fb), {1, 0}}};
        for (int k : {0, 1, 2, 0, 2, 3}) g.dyn.push_back(q[k]);
      }
    }
    g.color.Set("uRound", 0);
    if (!g.dyn.empty()) {
      g.DrawDynamic(GL_TRIANGLES);
      ++stats_.drawCalls;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  for (uint8_t s : seen)
    if (!s) ++stats_.renderersCulled;

  // ---- the 3D image is done: resolve the samples, smooth the edges ----
  if (g.msFbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.resolveFbo);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  if (g.postFbo) {
    glBindFramebuffer(GL_FRAMEBUFFER, g.postFbo);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(g.smooth.id);
    g.smooth.Set("uTex", 0);
    g.smooth.Set("uTexel", glm::vec2(1.f / static_cast<float>(size.x), 1.f / static_cast<float>(size.y)));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.resolveColor);
    glBindVertexArray(g.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, g.finalFbo());

  // ---- debug drawing, over everything in the first camera's view ----
  if (overlay_) {
    CollectDebugDrawing(engine_, debug_);
    if (first && (!debug_.lines().empty() || !debug_.spheres().empty())) {
      glm::mat4 vp = first->ViewProjection(aspect);
      glDisable(GL_DEPTH_TEST);
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      if (!debug_.spheres().empty()) {
        Gpu::GpuMesh* sm = g.Upload(g.sphere);
        g.instances.clear();
        for (auto& s : debug_.spheres()) {
          glm::mat4 m = glm::scale(glm::translate(glm::mat4(1.f), s.center), glm::vec3(s.radius * 2));
          g.instances.push_back({m, Finite(s.color), glm::vec4(0)});
        }
        g.UploadInstances();
        glUseProgram(g.lit.id);
        g.lit.Set("uViewProj", vp);
        g.lit.Set("uLit", 1);
        g.lit.Set("uFaceted", 0);
        g.lit.Set("uReceive", 0);
        g.lit.Set("uDoubleSided", 0);
        g.lit.Set("uFog", glm::vec3(0));
        g.lit.Set("uCamPos", first->transform().position());
        glBindTexture(GL_TEXTURE_2D, g.whiteTexture);
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glClear(GL_DEPTH_BUFFER_BIT);
        g.BindInstances(*sm, 0);
        glDrawElementsInstanced(GL_TRIANGLES, sm->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(g.instances.size()));
        ++stats_.drawCalls;
        glDisable(GL_DEPTH_TEST);
      }
      g.dyn.clear();
      for (auto& v : debug_.lines()) g.dyn.push_back({v.position, Finite(v.color), {0, 0}});
      glUseProgram(g.color.id);
      g.color.Set("uViewProj", vp);
      g.color.Set("uRound", 0);
      g.DrawDynamic(GL_LINES);
      ++stats_.drawCalls;
      glDisable(GL_BLEND);
    }
  }
  debug_.Clear();

  // ---- widgets: the installed layer, else the engine's widget module ----
  const UiDrawList* uiList = uiList_;
  const UiTextureStore* uiTextures = uiTextures_;
  if (!uiList)
    if (UiSystem* ui = engine_.GetModule<UiSystem>()) {
      ui->SetScreenSize(glm::vec2(size));
      uiList = &ui->BuildDrawList();
      uiTextures = &ui->textures();
    }
  if (uiList && !uiList->quads.empty()) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g.ui.id);
    g.ui.Set("uScreen", glm::vec2(size));
    g.ui.Set("uTex", 0);
    glBindVertexArray(g.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
    const auto& quads = uiList->quads;
    for (size_t i = 0; i < quads.size();) {
      size_t j = i;
      g.uiVerts.clear();
      while (j < quads.size() && quads[j].texture == quads[i].texture) {
        const UiQuad& q = quads[j++];
        if (!q.box.finite()) continue;
        glm::vec4 c = Finite(q.color);
        UiVertex v[4] = {{q.box.min, q.uvMin, c},
                         {{q.box.max.x, q.box.min.y}, {q.uvMax.x, q.uvMin.y}, c},
                         {q.box.max, q.uvMax, c},
                         {{q.box.min.x, q.box.max.y}, {q.uvMin.x, q.uvMax.y}, c}};
        for (int k : {0, 1, 2, 0, 2, 3}) g.uiVerts.push_back(v[k]);
      }
      if (g.uiVerts.empty()) {
        i = j;
        continue;
      }
      bool alphaOnly = false;
      glBindTexture(GL_TEXTURE_2D, g.UiTextureOf(uiTextures, quads[i].texture, alphaOnly));
      g.ui.Set("uAlphaOnly", alphaOnly ? 1 : 0);
      size_t bytes = g.uiVerts.size() * sizeof(UiVertex);
      if (bytes > g.uiCapacity) g.uiCapacity = std::max(bytes, g.uiCapacity * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.uiCapacity), nullptr, GL_STREAM_DRAW);
      glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), g.uiVerts.data());
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.uiVerts.size()));
      ++stats_.drawCalls;
      i = j;
    }
    glDisable(GL_BLEND);
  }

  // ---- finish: screenshots, present ----
  const double t = engine_.time().unscaledTime + 1e-6;
  if (std::any_of(shots_.begin(), shots_.end(), [&](const Shot& s) { return s.time <= t; })) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ReadFrame(rgba, w, h);
    for (auto it = shots_.begin(); it != shots_.end();) {
      if (it->time > t) {
        ++it;
        continue;
      }
      if (WritePng(it->file, rgba, w, h)) {
        ++shotsWritten_;
        Log::Info("Screenshot written to " + it->file);
      } else
        Log::Error("Cannot write screenshot " + it->file);
      it = shots_.erase(it);
    }
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  if (area.size != window_->drawableSize()) {
    glClearColor(kBars.r, kBars.g, kBars.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.finalFbo());
  glBlitFramebuffer(0, 0, size.x, size.y, area.origin.x, area.origin.y, area.origin.x + size.x,
                    area.origin.y + size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  window_->Swap();
}

}  // namespace eng
