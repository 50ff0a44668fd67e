// Small RAII owners for OpenGL objects and a shader compiler, and the one
// place that picks the GL header: libepoxy on the desktop, OpenGL ES 3.0 in
// the browser (Emscripten maps it onto WebGL2).
//
// Everything here stays within OpenGL ES 3.0 (so within WebGL2: no polygon
// modes, quads or buffer mapping): the desktop build runs on a 3.3 core
// context, and the same shaders compile as GLSL ES 3.00 because the
// `#version` line (and precision qualifiers) is chosen when they are compiled.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <cstddef>
#include <string>
#include <utility>

namespace ud::gl {

// One GL object name and the call that deletes it.
template <void (*Delete)(GLuint)>
class Handle {
 public:
  Handle() = default;
  explicit Handle(GLuint id) : id_(id) {}
  ~Handle() { reset(); }
  Handle(Handle&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
  Handle& operator=(Handle&& o) noexcept {
    if (this != &o) {
      reset();
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  GLuint id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  void reset() {
    if (id_) Delete(id_);
    id_ = 0;
  }

 private:
  GLuint id_ = 0;
};

void deleteBuffer(GLuint id);
void deleteVertexArray(GLuint id);
void deleteTexture(GLuint id);
void deleteFramebuffer(GLuint id);
void deleteRenderbuffer(GLuint id);
void deleteProgram(GLuint id);
void deleteSampler(GLuint id);

using Buffer = Handle<deleteBuffer>;
using VertexArray = Handle<deleteVertexArray>;
using Texture = Handle<deleteTexture>;
using Framebuffer = Handle<deleteFramebuffer>;
using Renderbuffer = Handle<deleteRenderbuffer>;
using Program = Handle<deleteProgram>;
using Sampler = Handle<deleteSampler>;

Buffer makeBuffer();
VertexArray makeVertexArray();
Texture makeTexture();
Framebuffer makeFramebuffer();
Renderbuffer makeRenderbuffer();
Sampler makeSampler();

// Switches on vertex attribute `index` of the bound vertex array: `count`
// floats (or normalized bytes with GL_UNSIGNED_BYTE) at `offset` bytes into
// each `stride`-byte record of the bound GL_ARRAY_BUFFER.
void attribute(GLuint index, GLint count, GLenum type, GLsizei stride, std::size_t offset);

// True on an OpenGL ES context (then shaders get "#version 300 es").
bool isEs();

// Compiles and links a program from sources written without a #version line;
// the right one and default precisions are put in front. Throws
// std::runtime_error with the compiler's log. With a program folder set, a
// program linked before by this driver is read back from it instead, and a
// new one is written there.
Program makeProgram(const char* name, const std::string& vertex, const std::string& fragment);

// Where linked programs are kept between runs, in the driver's own binary
// form ("" : nowhere, the default). Compiling GLSL costs a software driver
// ~10 ms for the first program of a process, reading one back under 1 ms; a
// file the driver no longer takes (another driver or version, a damaged
// file) is compiled again and replaced. Call before the first makeProgram.
void keepProgramsIn(std::string folder);

GLint uniform(const Program& p, const char* name);

}  // namespace ud::gl
