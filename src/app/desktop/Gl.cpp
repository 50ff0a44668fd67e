/*
 * Creates and deletes GL objects, describes vertex attributes and builds shader programs from one
 * source body for both desktop GL and ES. A program build first tries a linked binary kept on
 * disk, and compiles and links the sources when there is none or the driver refuses it, storing
 * the result for later runs. The folder for these binaries is shared state that has to be set
 * before the builds meant to use it; while it is empty, nothing is read or written. Apart from
 * setting that folder, the calls need a current GL context.
 */
#include "app/desktop/Gl.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// Records into the bound vertex array and reads from the bound GL_ARRAY_BUFFER, so both must be
// bound beforehand. Unsigned bytes are normalized, so 255 reaches the shader as 1.0; other types
// keep their value as floats. The offset counts bytes into that buffer, though GL takes it as a
// pointer.
void attribute(GLuint index, GLint count, GLenum type, GLsizei stride, std::size_t offset) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, count, type, type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE, stride,
                        reinterpret_cast<void*>(offset));
}

// Natively the answer depends on the context that is current, so it is asked at run time.
bool isEs() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  return !epoxy_is_desktop_gl();
#endif
}

namespace {

// A #version line must come before the rest of the shader, so the bodies passed in carry none of
// their own.
std::string header() {
  // Both dialects read the same body: ES needs precisions, core has them.
  if (isEs())
    return "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n"
           "precision mediump sampler2DArray;\nprecision mediump sampler2DShadow;\n";
  return "#version 330 core\n";
}

// Returns a shader the caller must delete, or throws with the program's name, the stage and the
// driver's log.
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
    // The extra zero byte keeps the text terminated even when the driver reports a log length of
    // 0.
    std::vector<char> log(static_cast<std::size_t>(len) + 1, '\0');
    glGetShaderInfoLog(s, len, nullptr, log.data());
    glDeleteShader(s);
    throw std::runtime_error(std::string("shader ") + name +
                             (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") + ": " +
                             log.data());
  }
  return s;
}

std::string& programFolder() {
  static std::string folder;
  return folder;
}

#ifndef __EMSCRIPTEN__
// The file a program is kept in: named after the program, the driver and
// the sources, so any change to them makes a new file.
std::filesystem::path programFile(const char* name, const std::string& vertex,
                                  const std::string& fragment) {
  std::uint64_t h = 14695981039346656037u;  // FNV-1a
  auto mix = [&h](std::string_view text) {
    for (unsigned char c : text) h = (h ^ c) * 1099511628211u;
    // Without it the parts "ab", "c" and "a", "bc" would hash alike. The byte 0xff does not occur
    // in UTF-8 text.
    h = (h ^ 0xffu) * 1099511628211u;  // a separator between the parts
  };
  for (GLenum what : {GL_VENDOR, GL_RENDERER, GL_VERSION}) {
    const auto* text = reinterpret_cast<const char*>(glGetString(what));
    mix(text ? text : "");
  }
  mix(header());
  mix(vertex);
  mix(fragment);
  // Characters that could upset a path become underscores, so "a/b" gives "a_b". The name is not
  // part of the hash.
  std::string file;
  for (const char* c = name; *c; ++c)
    file += (std::isalnum(static_cast<unsigned char>(*c)) || *c == '-') ? *c : '_';
  // Sixteen hex digits for the 64-bit hash and the terminating zero.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return std::filesystem::path(programFolder()) / (file + "-" + hex + ".bin");
}

// A kept program: its binary format, then the driver's bytes.
bool readProgram(GLuint program, const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr std::size_t kLargest = 4u << 20;
  // A file with no bytes after the format, or one above 4 MiB, is refused before the driver sees
  // it.
  if (data.size() <= sizeof(GLenum) || data.size() > kLargest) return false;
  GLenum format = 0;
  std::memcpy(&format, data.data(), sizeof format);
  // This takes the place of compiling and linking; the driver reports a refusal through the link
  // status.
  glProgramBinary(program, format, data.data() + sizeof format,
                  static_cast<GLsizei>(data.size() - sizeof format));
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok)
    while (glGetError() != GL_NO_ERROR) {
      // a format the driver no longer knows: not the draw's error
    }
  return ok != 0;
}

// Written beside and renamed into place, so that a run never reads half a file.
void writeProgram(GLuint program, const std::filesystem::path& file) {
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  std::vector<char> data(sizeof(GLenum) + static_cast<std::size_t>(length));
  GLenum format = 0;
  GLsizei got = 0;
  glGetProgramBinary(program, length, &got, &format, data.data() + sizeof format);
  if (got <= 0) return;
  std::memcpy(data.data(), &format, sizeof format);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const std::filesystem::path part = file.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    // Writes the count the driver returned, which may be less than the length it announced.
    out.write(data.data(),
              static_cast<std::streamsize>(sizeof format + static_cast<std::size_t>(got)));
    if (!out) return;
  }
  // The block above has closed the stream by now. The part file lies in the same folder, so the
  // rename stays within one file system.
  std::filesystem::rename(part, file, ec);
  if (ec) std::filesystem::remove(part, ec);
}
#endif

}  // namespace

void keepProgramsIn(std::string folder) {
  programFolder() = std::move(folder);
}

Program makeProgram(const char* name, const std::string& vertex, const std::string& fragment) {
#ifndef __EMSCRIPTEN__  // WebGL2 has no program binaries
  // Stays empty when no folder is set, which also turns off the retrieval hint and the writing
  // below.
  std::filesystem::path kept;
  if (!programFolder().empty()) {
    kept = programFile(name, vertex, fragment);
    Program read(glCreateProgram());
    // On a refusal the sources are built into a new program object below, and the kept file is
    // written anew under the same name.
    if (readProgram(read.id(), kept)) return read;
  }
#endif
  GLuint vs = compile(name, GL_VERTEX_SHADER, vertex);
  GLuint fs = 0;
  try {
    fs = compile(name, GL_FRAGMENT_SHADER, fragment);
  } catch (...) {
    // The vertex shader is a bare id that nothing else releases, so it is deleted by hand when the
    // fragment shader fails to compile.
    glDeleteShader(vs);
    throw;
  }
  Program p(glCreateProgram());
  glAttachShader(p.id(), vs);
  glAttachShader(p.id(), fs);
#ifndef __EMSCRIPTEN__
  // The hint takes effect at the next link, so it has to be set before glLinkProgram.
  if (!kept.empty()) glProgramParameteri(p.id(), GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#endif
  glLinkProgram(p.id());
  // Attached shaders are only marked for deletion here; GL frees them once the program goes. Doing
  // it before the status check covers the failing path too.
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
#ifndef __EMSCRIPTEN__
  if (!kept.empty()) writeProgram(p.id(), kept);
#endif
  return p;
}

// Gives -1 for a name that is not an active uniform, including one the compiler dropped as unused;
// glUniform calls ignore that location.
GLint uniform(const Program& p, const char* name) {
  return glGetUniformLocation(p.id(), name);
}

}  // namespace ud::gl
