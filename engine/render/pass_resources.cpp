/*
 * Owns the GL objects the render passes draw with: shader programs, off-screen targets, the shadow
 * map, and GPU copies of meshes and textures. Init builds the fixed parts once, and EnsureTargets
 * remakes the size-dependent ones. Meshes and textures are uploaded on demand and cached with the
 * version they were made from, so an unchanged one costs a lookup; Collect drops mesh and
 * scene-texture entries whose owner has gone. Instances and dynamic vertices are gathered in CPU
 * lists first, then sent through shared buffers. All of it, the destructor included, needs the GL
 * context to be current.
 */
#include "engine/render/pass_resources.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <initializer_list>

#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/shaders.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_draw.h"

namespace eng::render {

namespace {

// A failed compile still returns the shader name; the failure travels as text in the log, which
// Build checks at its end.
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

// The layout is 36 bytes a vertex: position at 0, normal at 12, uv at 24 and colour at 32. Four
// bytes of colour instead of four floats save 12 bytes for each vertex.
struct MeshVertex {
  float pos[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];
};

// One vertex attribute of an interleaved layout: `count` components of `type` at `offset`.
struct Attribute {
  GLint count;
  GLenum type;
  size_t offset;
};

// Attributes 0, 1, ... of the bound vertex array, from the bound buffer, `stride` bytes a vertex.
// Whole-number types are read as 0..1.
void SetLayout(GLsizei stride, std::initializer_list<Attribute> attributes) {
  // The place in the list is the attribute location, so reordering a list changes which shader
  // input receives the data.
  GLuint index = 0;
  for (const Attribute& a : attributes) {
    glEnableVertexAttribArray(index);
    // With a buffer bound, the last argument is a byte offset into that buffer rather than an
    // address.
    glVertexAttribPointer(index++, a.count, a.type, a.type == GL_FLOAT ? GL_FALSE : GL_TRUE, stride,
                          reinterpret_cast<void*>(a.offset));
  }
}

// A w x h target whose colour a later pass samples (a texture), with depth and stencil; true
// when complete. Leaves it bound.
bool MakeImageTarget(int w, int h, GLuint& fbo, GLuint& color, GLuint& depth) {
  // Depth and stencil go into a renderbuffer, which a shader cannot sample; only the colour is
  // kept as a texture.
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glGenTextures(1, &color);
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The default minifying filter expects mipmaps. This texture has one level, so without a plain
  // filter it would count as incomplete when sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

uint8_t Byte(float v) {
  // The negated test sends NaN to 0 too, as converting NaN to an integer is undefined. Further
  // down, adding 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<uint8_t>(v * 255.f + 0.5f);
}

}  // namespace

// Compiles both stages, links them and fills the location cache. Log text from either stage makes
// the result false even if the link passed, so the caller must hand in an empty log or one from
// successful builds only.
bool Program::Build(const char* vs, const char* fs, std::string& log) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, log), f = Compile(GL_FRAGMENT_SHADER, fs, log);
  id = glCreateProgram();
  glAttachShader(id, v);
  glAttachShader(id, f);
  glLinkProgram(id);
  // A shader attached to a program is only marked for deletion here and goes away with the
  // program.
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
  // Every uniform's place is asked for here, as the renderer starts, rather than at its first
  // use: in a browser each question is a call out of the game, and a scene's first draw would
  // ask them all at once.
  GLint count = 0, longest = 0;
  glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
  glGetProgramiv(id, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
  // The reported longest name includes its terminating zero, so the buffer fits each name; the
  // minimum of 1 covers a program with no uniforms.
  std::string name(static_cast<size_t>(std::max(longest, 1)), '\0');
  for (GLint i = 0; i < count; ++i) {
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(id, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), &length, &size, &type,
                       name.data());
    if (length <= 0) continue;
    std::string uniform(name.data(), static_cast<size_t>(length));
    // An array is reported as its first element ("u[0]"); it is asked for by its bare name too.
    if (uniform.size() > 3 && uniform.compare(uniform.size() - 3, 3, "[0]") == 0) uniform.resize(uniform.size() - 3);
    At(uniform.c_str());
  }
  return log.empty();
}

// A name the program lacks is stored as -1 as well, so it is asked for only once. GL ignores a
// write to location -1, which lets a pass set a uniform that the shader does not use.
GLint Program::At(const char* name) {
  auto it = locations.find(name);
  if (it != locations.end()) return it->second;
  GLint l = glGetUniformLocation(id, name);
  locations.emplace(name, l);
  return l;
}

// Like the other overloads, this writes to the program currently in use, not to the one whose id
// is held here, so glUseProgram has to come first.
void Program::Set(const char* n, int v) {
  glUniform1i(At(n), v);
}
void Program::Set(const char* n, float v) {
  glUniform1f(At(n), v);
}
void Program::Set(const char* n, glm::vec2 v) {
  glUniform2fv(At(n), 1, glm::value_ptr(v));
}
void Program::Set(const char* n, glm::vec3 v) {
  glUniform3fv(At(n), 1, glm::value_ptr(v));
}
// glm stores matrices column by column, as GL expects, so no transpose is asked for.
void Program::Set(const char* n, const glm::mat4& m) {
  glUniformMatrix4fv(At(n), 1, GL_FALSE, glm::value_ptr(m));
}

// Also works after an Init that stopped half way: GL ignores the name 0 when deleting buffers,
// textures, arrays and framebuffers.
Gpu::~Gpu() {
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

void Gpu::Free(GpuMesh& m) {
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ibo);
  // Zeroed names tell Upload that this entry needs new GL objects; the cleared owner and version
  // go with them.
  m = {};
}

void Gpu::FreeTargets() {
  GLuint fbos[] = {msFbo, resolveFbo, postFbo};
  glDeleteFramebuffers(3, fbos);
  GLuint rbs[] = {msColor, msDepth, resolveDepth, postDepth};
  glDeleteRenderbuffers(4, rbs);
  GLuint tex[] = {resolveColor, postColor};
  glDeleteTextures(2, tex);
  // Names must return to 0: EnsureTargets reads a zero resolveFbo as having no targets, and a
  // second release then deletes nothing.
  msFbo = msColor = msDepth = resolveFbo = resolveColor = resolveDepth = postFbo = postColor = postDepth = 0;
}

bool Gpu::Init(const RendererSettings& settings, bool handheld, std::string& error) {
  // glGetString may return null, which a std::string cannot be built from.
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string renderer = name ? name : "";
  for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "Software", "swrast"})
    if (renderer.find(soft) != std::string::npos) software = true;
  // A setting of 0 or more is taken as asked; a negative one picks by device: no multisampling on
  // a software renderer, 2 samples on a handheld, 4 elsewhere.
  int msaa = settings.msaaSamples >= 0 ? settings.msaaSamples : (software ? 0 : handheld ? 2 : 4);
  int shadowMapSize =
      settings.shadowMapSize >= 0 ? settings.shadowMapSize : (software || handheld ? 1024 : 2048);
  std::string log;
  // The chain stops at the first program that fails, so the error text is about that one alone.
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
  // Limited to what the driver offers, and a single sample counts as none. If 4 are wanted and the
  // driver allows 1, samples ends as 0, and an automatic smoothEdges on the next lines turns on in
  // its place. That choice therefore has to follow this one.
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
  // The vertex array remembers the buffer and layout, so this is done once; later draws may give
  // the same buffer new storage without describing it again.
  SetLayout(sizeof(ColorVertex), {{3, GL_FLOAT, offsetof(ColorVertex, pos)},
                                  {4, GL_FLOAT, offsetof(ColorVertex, color)},
                                  {2, GL_FLOAT, offsetof(ColorVertex, uv)}});

  glGenVertexArrays(1, &uiVao);
  glGenBuffers(1, &uiVbo);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  SetLayout(sizeof(UiVertex), {{2, GL_FLOAT, offsetof(UiVertex, pos)},
                               {2, GL_FLOAT, offsetof(UiVertex, uv)},
                               {4, GL_FLOAT, offsetof(UiVertex, color)}});
  glBindVertexArray(0);

  // From here on a shadowSize of 0 means there is no shadow map, whether it was asked for or its
  // framebuffer turned out incomplete.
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
    // Sampling then compares against a reference depth and gives a lit fraction instead of the
    // depth itself. In OpenGL ES a depth texture with linear filtering is complete only with this
    // mode on.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    const GLenum noColor = GL_NONE;
    // The framebuffer has depth only, so drawing to and reading from colour are both switched off.
    glDrawBuffers(1, &noColor);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) shadowSize = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  sphere = Mesh::Builtin(BuiltinMesh::Sphere);
  // The built-in shapes most scenes are made of go up now, as the renderer starts, rather than
  // in the first frame that draws a scene.
  for (BuiltinMesh kind : {BuiltinMesh::Box, BuiltinMesh::Sphere, BuiltinMesh::Capsule, BuiltinMesh::Cylinder,
                           BuiltinMesh::Plane, BuiltinMesh::Quad})
    Upload(Mesh::Builtin(kind));
  return true;
}

// Remakes the targets when the size changes or none exist yet, and costs only a comparison
// otherwise. The resolve target is made in every case, the post target when edges are smoothed,
// the multisampled one when samples is above 1.
bool Gpu::EnsureTargets(int w, int h) {
  if (w == width && h == height && resolveFbo) return true;
  FreeTargets();
  width = w;
  height = h;
  bool ok = MakeImageTarget(w, h, resolveFbo, resolveColor, resolveDepth);
  // The call stands before ok, so the second target is made even when the first came out
  // incomplete.
  if (smoothEdges) ok = MakeImageTarget(w, h, postFbo, postColor, postDepth) && ok;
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
      // Stays 0 for later sizes too, so a failed multisampled target is not tried again at each
      // resize.
      samples = 0;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return ok;
}

// Returns the GPU copy of a mesh, sending it only when it is new or its version has moved on; a
// null mesh or one without triangles gives null. Calls are cheap when nothing changed, so passes
// can ask at each draw.
Gpu::GpuMesh* Gpu::Upload(const std::shared_ptr<Mesh>& mesh) {
  if (!mesh || mesh->triangles.empty()) return nullptr;
  GpuMesh& g = meshes[mesh.get()];
  // The key is an address, which another mesh may take over once the first is destroyed. Comparing
  // the weak owner tells the two apart even if their versions are equal.
  if (g.vao && g.version == mesh->version() && !g.owner.expired() && g.owner.lock() == mesh) return &g;
  if (g.vao && g.owner.lock() != mesh) Free(g);  // a new mesh at a recycled address
  g.owner = mesh;
  g.version = mesh->version();
  const Mesh& m = *mesh;
  std::vector<MeshVertex> v(m.vertices.size());
  for (size_t i = 0; i < v.size(); ++i) {
    // Normals, uv and colours may be shorter than the vertex list; missing entries get an upward
    // normal, a zero uv and a default colour rather than a read past the end.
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
  // An index that is negative or past the last vertex becomes 0, so the GPU never fetches outside
  // the vertex buffer.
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
  SetLayout(sizeof(MeshVertex), {{3, GL_FLOAT, offsetof(MeshVertex, pos)},
                                 {3, GL_FLOAT, offsetof(MeshVertex, normal)},
                                 {2, GL_FLOAT, offsetof(MeshVertex, uv)},
                                 {4, GL_UNSIGNED_BYTE, offsetof(MeshVertex, color)}});
  // The index buffer binding is part of the vertex array, so it is made while that array is bound
  // and stays with it for later draws.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(GLuint)), idx.data(),
               GL_STATIC_DRAW);
  // Per-instance attributes come from the shared instance buffer, pointed at per batch.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  // Locations 4 to 7 take the four matrix columns, 8 the colour and 9 the emission. A divisor of 1
  // moves them on once per instance instead of once per vertex.
  for (GLuint a = 4; a <= 9; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  g.indexCount = static_cast<GLsizei>(idx.size());
  return &g;
}

// Gives the white texture for a null or empty one, so callers always get something they can bind.
// Filter and wrap are read only during an upload, so changing them shows once the version changes
// too.
GLuint Gpu::TextureOf(const std::shared_ptr<Texture>& t) {
  if (!t || t->width() <= 0 || t->height() <= 0) return whiteTexture;
  GpuTexture& g = textures[t.get()];
  if (g.id && g.version == t->version() && g.owner.lock() == t) return g.id;
  if (!g.id) glGenTextures(1, &g.id);
  g.owner = t;
  g.version = t->version();
  // Stored top row first; the GPU's v runs upwards, so rows go in bottom first.
  const size_t row = static_cast<size_t>(t->width()) * 4;
  std::vector<uint8_t> flipped(t->pixels().size());
  // In a texture of height 4, row 0 of the copy is taken from stored row 3, and row 3 from stored
  // row 0.
  for (int y = 0; y < t->height(); ++y)
    std::memcpy(&flipped[static_cast<size_t>(y) * row],
                &t->pixels()[static_cast<size_t>(t->height() - 1 - y) * row], row);
  glBindTexture(GL_TEXTURE_2D, g.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               flipped.data());
  bool pixel = t->filter == Texture::Filter::Pixel;
  glGenerateMipmap(GL_TEXTURE_2D);
  // Pixel style reads the nearest texel of the base level, so it makes no use of the mipmaps
  // generated above.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, pixel ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, pixel ? GL_NEAREST : GL_LINEAR);
  GLint wrap = t->wrap == Texture::Wrap::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return g.id;
}

// Uploads as little as it can: nothing when the version matches, the changed rectangle when that
// covers all that was missed, otherwise the whole image. New storage is made only for a new
// texture or a change of size or format.
GLuint Gpu::UiTextureOf(const UiTextureStore* store, uint32_t id, bool& alphaOnly) {
  alphaOnly = false;
  const UiTexture* t = store ? store->Get(id) : nullptr;
  if (!t || t->width <= 0 || t->height <= 0) return whiteTexture;
  const bool alpha = t->format == UiTexture::Format::Alpha8;
  const size_t bpp = alpha ? 1 : 4;
  // GL reads as many bytes as the size and format imply, so a pixel array of another length is
  // refused before it gets there.
  if (t->pixels.size() != static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * bpp)
    return whiteTexture;
  alphaOnly = alpha;
  uint64_t key = (reinterpret_cast<uintptr_t>(store) << 20) ^ id;
  GpuTexture& g = uiTextures[key];
  if (g.id && g.version == t->version) return g.id;
  const bool fresh = !g.id || g.width != t->width || g.height != t->height || g.alpha != alpha;
  if (!g.id) glGenTextures(1, &g.id);
  glBindTexture(GL_TEXTURE_2D, g.id);
  // Rows are expected to start at multiples of 4 bytes by default; an alpha image 5 wide has rows
  // of 5 bytes and would be read askew.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const GLenum format = alpha ? GL_RED : GL_RGBA;
  glm::ivec4 r = t->changed;
  // The rectangle is enough only if it spans every version since the last upload. With version 7
  // here, 5 on the GPU and changedVersions 2 it is; with 4 on the GPU the gap is 3, and the whole
  // image goes up.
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
    // Tells GL that source rows are a full image apart while only part of each is taken. For width
    // 100, 4 bytes a pixel and a corner at (10, 2), reading starts at byte (200 + 10) * 4 = 840.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, t->width);
    glTexSubImage2D(
        GL_TEXTURE_2D, 0, r.x, r.y, r.z - r.x, r.w - r.y, format, GL_UNSIGNED_BYTE,
        t->pixels.data() +
            (static_cast<size_t>(r.y) * static_cast<size_t>(t->width) + static_cast<size_t>(r.x)) * bpp);
    // This setting is global and would skew later uploads from tightly packed rows, so it goes
    // back to 0.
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

// Frees GPU copies whose mesh or texture no longer exists. erase returns the next entry, so the
// iterator moves by itself only when nothing was removed.
void Gpu::Collect() {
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

// Sends the gathered instances in one go, before the batches that draw from them. Capacity at
// least doubles when it is short: from 1000 bytes, a need of 1200 gives 2000.
void Gpu::UploadInstances() {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  size_t bytes = instances.size() * sizeof(Instance);
  if (bytes > instanceCapacity) {
    instanceCapacity = std::max(bytes, instanceCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
  } else {
    // Same size, new storage: draws already issued keep the old contents while this frame writes
    // to fresh memory.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr,
                 GL_STREAM_DRAW);  // orphan
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
}

// Points a mesh's instance inputs at the batch starting with instance `first`, and leaves its
// vertex array bound for the draw. The batch is chosen by shifting the byte offsets, so the
// instanced draw itself can count from 0; matrix column 2, for example, lies 32 bytes after column
// 0.
void Gpu::BindInstances(GpuMesh& m, size_t first) {
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  size_t base = first * sizeof(Instance);
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, model) + c * sizeof(glm::vec4)));
  glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        reinterpret_cast<void*>(base + offsetof(Instance, color)));
  glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        reinterpret_cast<void*>(base + offsetof(Instance, emission)));
}

// Draws the gathered dynamic vertices as the given primitive with whatever program and uniforms
// the caller has set. The list is not emptied here, so the caller clears it before filling it
// again.
void Gpu::DrawDynamic(GLenum mode) {
  if (dyn.empty()) return;
  glBindVertexArray(dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
  size_t bytes = dyn.size() * sizeof(ColorVertex);
  if (bytes > dynCapacity) dynCapacity = std::max(bytes, dynCapacity * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynCapacity), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), dyn.data());
  glDrawArrays(mode, 0, static_cast<GLsizei>(dyn.size()));
}

}  // namespace eng::render
