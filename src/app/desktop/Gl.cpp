#include "app/desktop/Gl.h"

#include <stdexcept>
#include <vector>

namespace ud::gl {

void deleteBuffer(GLuint id) {
  glDeleteBuffers(1, &id);
}
void deleteVertexArray(GLuint id) {
  glDeleteVertexArrays(1, &id);
}
void deleteTexture(GLuint id) {
  glDeleteTextures(1, &id);
}
void deleteFramebuffer(GLuint id) {
  glDeleteFramebuffers(1, &id);
}
void deleteRenderbuffer(GLuint id) {
  glDeleteRenderbuffers(1, &id);
}
void deleteProgram(GLuint id) {
  glDeleteProgram(id);
}
void deleteSampler(GLuint id) {
  glDeleteSamplers(1, &id);
}

Buffer makeBuffer() {
  GLuint id = 0;
  glGenBuffers(1, &id);
  return Buffer(id);
}
VertexArray makeVertexArray() {
  GLuint id = 0;
  glGenVertexArrays(1, &id);
  return VertexArray(id);
}
Texture makeTexture() {
  GLuint id = 0;
  glGenTextures(1, &id);
  return Texture(id);
}
Framebuffer makeFramebuffer() {
  GLuint id = 0;
  glGenFramebuffers(1, &id);
  return Framebuffer(id);
}
Renderbuffer makeRenderbuffer() {
  GLuint id = 0;
  glGenRenderbuffers(1, &id);
  return Renderbuffer(id);
}
Sampler makeSampler() {
  GLuint id = 0;
  glGenSamplers(1, &id);
  return Sampler(id);
}

void attribute(GLuint index, GLint count, GLenum type, GLsizei stride, std::size_t offset) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, count, type, type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE, stride,
                        reinterpret_cast<void*>(offset));
}

bool isEs() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  return !epoxy_is_desktop_gl();
#endif
}

namespace {

std::string header() {
  // Both dialects read the same body: ES needs precisions, core has them.
  if (isEs())
    return "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n"
           "precision mediump sampler2DArray;\nprecision mediump sampler2DShadow;\n";
  return "#version 330 core\n";
}

GLuint compile(const char* name, GLenum kind, const std::string& body) {
  const std::string source = header() + body;
  GLuint s = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<std::size_t>(len) + 1, '\0');
    glGetShaderInfoLog(s, len, nullptr, log.data());
    glDeleteShader(s);
    throw std::runtime_error(std::string("shader ") + name +
                             (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") + ": " +
                             log.data());
  }
  return s;
}

}  // namespace

Program makeProgram(const char* name, const std::string& vertex, const std::string& fragment) {
  GLuint vs = compile(name, GL_VERTEX_SHADER, vertex);
  GLuint fs = 0;
  try {
    fs = compile(name, GL_FRAGMENT_SHADER, fragment);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  Program p(glCreateProgram());
  glAttachShader(p.id(), vs);
  glAttachShader(p.id(), fs);
  glLinkProgram(p.id());
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p.id(), GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p.id(), GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<std::size_t>(len) + 1, '\0');
    glGetProgramInfoLog(p.id(), len, nullptr, log.data());
    throw std::runtime_error(std::string("shader ") + name + " (link): " + log.data());
  }
  return p;
}

GLint uniform(const Program& p, const char* name) {
  return glGetUniformLocation(p.id(), name);
}

}  // namespace ud::gl
