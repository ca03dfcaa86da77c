/*
 * Compiles and links GLSL stage texts into an OpenGL program, records where its uniforms live and
 * sets them by name or location. SetSources stores the texts and calls Compile, which releases the
 * old program, builds the stages, links them and, on success, fills the map that
 * GetUniformLocation reads. The setters go through WithProgram, so the program need not be
 * current. Shaders share the GLSL flag, the pointer to the current shader and a locked registry,
 * whose shared pointers keep a shader alive until UnregisterShader.
 */
#include "volume/Shader.h"

#include <GL/glew.h>

#include <algorithm>

#include "core/LazyLock.h"
#include "core/Log.h"
#include "gui/GLDriverVersion.h"
#include "volume/ShaderText.h"

namespace {

constexpr const char kFrame[] = "##---------------------------------------------------------##";

bool g_shaders_enabled = true;
// Not owned: Use records the shader here and Release clears it, so SetCurrentUniform3 reaches
// whichever shader was made current last.
Shader* g_current = nullptr;
LazyLock g_registry_lock;

std::vector<std::shared_ptr<Shader>>& Registry() {
  static std::vector<std::shared_ptr<Shader>> registry;
  return registry;
}

const char* StageName(uint32_t stage_type) {
  switch (stage_type) {
    case GL_VERTEX_SHADER: return "vertex stage";
    case GL_GEOMETRY_SHADER: return "geometry stage";
    default: return "fragment stage";
  }
}

// The geometry stage is optional: it takes part where the driver offers geometry programs, which
// came with OpenGL 3.2, and the GLSL its text is written in.
bool DriverTakesGeometryStage(const GLDriverVersion& driver, int declared_glsl) {
  // Versions are compared as whole numbers: a driver at 32 with GLSL 150 takes a text declaring
  // 150, but not one declaring 330.
  return driver.gl >= 32 && declared_glsl <= driver.glsl;
}

// The driver's info log of a shader or program object, without its trailing line breaks.
std::string DriverLog(uint32_t object, bool is_program) {
  GLint length = 0;
  if (is_program)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // The length GL reports counts the terminating null, so zero means there is no log at all.
  if (length <= 0) return "";
  std::string text(static_cast<std::size_t>(length), '\0');
  GLsizei written = 0;
  if (is_program)
    glGetProgramInfoLog(object, length, &written, text.data());
  else
    glGetShaderInfoLog(object, length, &written, text.data());
  // The count written excludes the null, so this cuts the terminator off; otherwise the trimming
  // below would stop at it and leave the line breaks in.
  text.resize(static_cast<std::size_t>(std::max(written, 0)));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text;
}

bool DriverOffersGLSL() {
  return GLEW_ARB_vertex_shader && GLEW_ARB_fragment_program && GLEW_ARB_vertex_program;
}

// Runs `set` with the program current: through direct state access when offered, else by making
// it current for the call and restoring the previous program.
template <typename Set>
void WithProgram(uint32_t program, Set set) {
  // A shader without a program, never built or already released, ignores its uniform setters.
  if (program == 0) return;
  if (GLEW_EXT_direct_state_access) {
    set(true);
    return;
  }
  // glUniform calls act on the current program only, so the caller's binding is saved and put
  // back; without that, setting a uniform would change what draws next.
  GLint previous = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
  glUseProgram(program);
  set(false);
  glUseProgram(previous);
}

}  // namespace

bool ShadersEnabled() { return g_shaders_enabled; }

std::shared_ptr<Shader> Shader::Create(const std::string& fragment, const std::string& vertex,
                                       const std::string& geometry, const ShaderDefines& defines) {
  // Held through the compile as well as the insertion, so other registry calls wait until the new
  // shader is built.
  ScopedLock lock(g_registry_lock);
  auto shader = std::make_shared<Shader>(fragment, vertex, geometry, defines);
  // Added even when the compile failed; callers have to ask IsCompiled.
  Registry().push_back(shader);
  return shader;
}

void UnregisterShader(const std::shared_ptr<Shader>& shader) {
  ScopedLock lock(g_registry_lock);
  auto& registry = Registry();
  auto it = std::find(registry.begin(), registry.end(), shader);
  // Moving the last element into the gap avoids shifting the rest, at the price of the registry's
  // order.
  if (it == registry.end()) return;
  *it = registry.back();
  registry.pop_back();
}

std::size_t RegisteredShaderCount() {
  ScopedLock lock(g_registry_lock);
  return Registry().size();
}

Shader::Shader(const std::string& fragment, const std::string& vertex, const std::string& geometry,
               const ShaderDefines& defines) {
  SetSources(fragment, vertex, geometry, defines);
}

Shader::~Shader() { Release(); }

bool Shader::SetSources(const std::string& fragment, const std::string& vertex,
                        const std::string& geometry, const ShaderDefines& defines) {
  fragment_source_ = fragment;
  vertex_source_ = vertex;
  geometry_source_ = geometry;
  return Compile(defines);
}

bool Shader::Compile(const ShaderDefines& defines) {
  // Cleared first, so that the early return without GLSL also leaves the shader marked as not
  // compiled.
  compiled_ = false;
  defines_ = defines;
  g_shaders_enabled = DriverOffersGLSL();
  if (!g_shaders_enabled) {
    Log("Shaders Not Enabled!");
    return false;
  }
  // Release also stops this shader from being the current one, so a caller that recompiles it
  // while in use has to call Use again.
  if (program_ != 0) Release();
  info_log_.clear();
  const GLDriverVersion driver = CurrentGLDriverVersion();
  program_ = glCreateProgram();
  bool ok = CompileStage(GL_VERTEX_SHADER, vertex_source_, vertex_object_, driver);
  // The call stands left of "&& ok" so that it runs even after an earlier failure; the other way
  // round, short-circuiting would skip the stage and its log.
  ok = CompileStage(GL_GEOMETRY_SHADER, geometry_source_, geometry_object_, driver) && ok;
  // Defines go into the stored fragment text itself, so FragmentSource returns them too, and they
  // stay there until SetSources brings new text.
  for (const auto& [name, value] : defines_)
    fragment_source_ = ApplyDefine(fragment_source_, name, value);
  ok = CompileStage(GL_FRAGMENT_SHADER, fragment_source_, fragment_object_, driver) && ok;
  ok = Link() && ok;
  compiled_ = ok;
  // Locations are assigned by linking, so they are read only once every step has succeeded.
  if (compiled_) ReadUniforms();
  return compiled_;
}

bool Shader::CompileStage(uint32_t stage_type, const std::string& source, uint32_t& object,
                          const GLDriverVersion& driver) {
  // Normally zero after Release; it is still set when an earlier glCreateProgram returned 0,
  // because Compile then skips Release.
  if (object != 0) {
    glDeleteShader(object);
    object = 0;
  }
  // An absent stage is no error: its object stays 0 and Link does not attach it.
  if (source.empty()) return true;
  const int declared = DeclaredGLSLVersion(source);
  if (stage_type == GL_GEOMETRY_SHADER && !DriverTakesGeometryStage(driver, declared)) {
    Log("Shader: the geometry stage is left out: it needs OpenGL 3.2 with GLSL " +
        GLSLVersionText(declared) + ", the driver offers OpenGL " + GLVersionText(driver.gl) +
        " with GLSL " + GLSLVersionText(driver.glsl));
    return true;
  }
  const std::string stage =
      std::string(StageName(stage_type)) + ", GLSL " + GLSLVersionText(declared);
  // Checked before an object is made, so the log names the version gap: a text declaring 330 on a
  // driver with 120 fails here without reaching the GLSL compiler.
  if (declared > driver.glsl)
    return Failed(stage, "the driver offers GLSL " + GLSLVersionText(driver.glsl) + " only");
  object = glCreateShader(stage_type);
  if (object == 0) return Failed(stage, "the driver made no shader object");
  const char* text = source.c_str();
  // A null length array tells GL that the text ends at its null character, which c_str provides.
  glShaderSource(object, 1, &text, nullptr);
  glCompileShader(object);
  GLint status = 0;
  glGetShaderiv(object, GL_COMPILE_STATUS, &status);
  return status == GL_TRUE || Failed(stage, DriverLog(object, false));
}

bool Shader::Link() {
  // Attaches just the stages that have an object, so a left-out geometry stage does not stop the
  // link.
  if (fragment_object_ != 0) glAttachShader(program_, fragment_object_);
  if (vertex_object_ != 0) glAttachShader(program_, vertex_object_);
  // A geometry stage declares its primitive types in its own text.
  if (geometry_object_ != 0) glAttachShader(program_, geometry_object_);
  glLinkProgram(program_);
  GLint status = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &status);
  return status == GL_TRUE || Failed("link", DriverLog(program_, true));
}

bool Shader::Failed(const std::string& where, const std::string& driver_log) {
  const std::string text =
      where + ": " + (driver_log.empty() ? "the driver gave no log" : driver_log);
  Log(kFrame);
  Log("Shader Error: " + text);
  Log(kFrame);
  // Appends rather than replaces, so one Compile can gather several stage failures and the link
  // failure; Compile empties the log at its start.
  info_log_ += (info_log_.empty() ? "" : "\n") + text;
  return false;
}

void Shader::ReadUniforms() {
  GLint count = 0, longest = 0;
  glGetProgramiv(program_, GL_ACTIVE_UNIFORMS, &count);
  if (count <= 0) return;
  // The longest name's length includes its terminating null, so one buffer of this size fits every
  // name.
  glGetProgramiv(program_, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
  if (longest <= 0) return;
  std::string name(static_cast<std::size_t>(longest), '\0');
  for (GLint i = 0; i < count; ++i) {
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program_, static_cast<GLuint>(i), longest, &length, &size, &type,
                       name.data());
    // The buffer is reused, so the name is cut to the reported length: after "modelview", reading
    // "tex" gives length 3 and drops the leftover characters.
    const std::string uniform = name.substr(0, static_cast<std::size_t>(length));
    uniforms_[uniform] = glGetUniformLocation(program_, uniform.c_str());
  }
}

void Shader::Release() {
  if (!g_shaders_enabled) return;
  // Unbinds before deleting, since GL only marks a program for deletion while it is still current.
  if (g_current == this) {
    g_current = nullptr;
    glUseProgram(0);
  }
  compiled_ = false;
  for (uint32_t* object : {&vertex_object_, &geometry_object_, &fragment_object_}) {
    if (*object == 0) continue;
    // A shader object that is still attached would only be flagged for deletion, so it is detached
    // first; zeroing the handle then makes a second Release harmless.
    if (program_ != 0) glDetachShader(program_, *object);
    glDeleteShader(*object);
    *object = 0;
  }
  if (program_ != 0) glDeleteProgram(program_);
  program_ = 0;
}

int32_t Shader::GetUniformLocation(const char* name) const {
  // GL silently ignores a uniform set at location -1, so a name the linker optimised away needs no
  // check by the caller.
  auto it = uniforms_.find(name == nullptr ? "" : name);
  return it == uniforms_.end() ? -1 : it->second;
}

void Shader::Use() {
  if (!g_shaders_enabled) return;
  g_current = this;
  // A program that failed to link cannot be made current; fixed function draws instead.
  glUseProgram(compiled_ ? program_ : 0);
}

void Shader::SetUniform(const float* values, int32_t location, int32_t components) const {
  WithProgram(program_, [&](bool direct) {
    switch (components) {
      case 1:
        direct ? glProgramUniform1fvEXT(program_, location, 1, values)
               : glUniform1fv(location, 1, values);
        break;
      case 2:
        direct ? glProgramUniform2fvEXT(program_, location, 1, values)
               : glUniform2fv(location, 1, values);
        break;
      case 3:
        direct ? glProgramUniform3fvEXT(program_, location, 1, values)
               : glUniform3fv(location, 1, values);
        break;
      // Any count other than 1 to 3 lands here and reads four floats, so the array must hold that
      // many.
      default:
        direct ? glProgramUniform4fvEXT(program_, location, 1, values)
               : glUniform4fv(location, 1, values);
        break;
    }
  });
}

void Shader::SetUniform1f(const char* name, const float* value) const {
  SetUniform(value, GetUniformLocation(name), 1);
}

void Shader::SetUniform1i(const char* name, int32_t value) const {
  SetUniformInt(GetUniformLocation(name), value);
}

void Shader::SetUniformInt(int32_t location, int32_t value) const {
  WithProgram(program_, [&](bool direct) {
    direct ? glProgramUniform1iEXT(program_, location, value) : glUniform1i(location, value);
  });
}

void Shader::SetUniformMatrix4(const char* name, const float* column_major) const {
  SetUniformMatrix4At(GetUniformLocation(name), column_major);
}

void Shader::SetUniformMatrix4At(int32_t location, const float* column_major) const {
  WithProgram(program_, [&](bool direct) {
    // GL_FALSE means no transposing: the 16 floats are read column by column.
    direct ? glProgramUniformMatrix4fvEXT(program_, location, 1, GL_FALSE, column_major)
           : glUniformMatrix4fv(location, 1, GL_FALSE, column_major);
  });
}

void SetCurrentUniform3(const char* name, double x, double y, double z) {
  // Does nothing until some shader has been made current, or after that shader was released.
  if (g_current == nullptr) return;
  const float values[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  g_current->SetUniform(values, g_current->GetUniformLocation(name), 3);
}
