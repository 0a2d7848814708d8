#pragma once
// The GL entry points the renderer draws with: desktop OpenGL 3.3 core through libepoxy, or
// OpenGL ES 3.0 (WebGL 2 in a browser). The renderer is written to the common part of the two;
// the few differences are named here.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#define TRAPROAD_GLES 1
#else
#include <epoxy/gl.h>
#define TRAPROAD_GLES 0
#endif

namespace eng::gl {

// The first lines of every shader: the language version and, for ES, default precisions (ES
// has none for floats in fragment shaders nor for shadow samplers).
inline constexpr const char* kShaderPrologue =
#if TRAPROAD_GLES
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DShadow;\n";
#else
    "#version 330 core\n";
#endif

}  // namespace eng::gl
