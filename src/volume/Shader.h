// volume/Shader.h
// One GLSL program made of up to three stage texts (vertex, geometry, fragment) and a list of
// fragment defines: its compile state, the info log of its last compile and uniform locations by
// name. Held by std::shared_ptr (the shader definitions, the registry, the drawing parts). The
// program-wide ShadersEnabled tells every drawing part whether programs may be used at all.
//
// Thread: the thread that owns the OpenGL context; only the registry (Create, UnregisterShader) is
// guarded, by the shader-list lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct GLDriverVersion;

using ShaderDefines = std::vector<std::pair<std::string, std::string>>;

// Whether the driver offers GLSL; starts true, set by every compile.
bool ShadersEnabled();

class Shader {
 public:
  // Constructs (which compiles) and adds the shader to the program-wide registry.
  static std::shared_ptr<Shader> Create(const std::string& fragment, const std::string& vertex,
                                        const std::string& geometry, const ShaderDefines& defines);

  Shader(const std::string& fragment, const std::string& vertex, const std::string& geometry,
         const ShaderDefines& defines);
  ~Shader();  // Release
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  // Replaces the sources and compiles; the compiled flag.
  bool SetSources(const std::string& fragment, const std::string& vertex,
                  const std::string& geometry, const ShaderDefines& defines);
  // Compiles every present stage and links, even past a failing stage; each failure logs
  // "Shader Error: <stage and its GLSL version, or link>: <the driver's log>" between two framing
  // lines, and the info log holds them all. A geometry stage is left out where the driver lacks
  // geometry programs (OpenGL 3.2) or its text's GLSL. The uniform map is refreshed only on
  // success. Without GLSL: "Shaders Not Enabled!" and false.
  bool Compile(const ShaderDefines& defines);
  // Frees the program and its stages; the current shader is cleared (program 0) when it is this.
  void Release();

  // The location from the uniform map; -1 for an unknown or null name.
  int32_t GetUniformLocation(const char* name) const;
  // Makes the program current (when ShadersEnabled) and records it as the current shader; an
  // uncompiled shader makes program 0 current.
  void Use();
  // One float, vec2, vec3 or vec4 (components 1..4) of this program, without making it current.
  void SetUniform(const float* values, int32_t location, int32_t components) const;
  void SetUniform1f(const char* name, const float* value) const;
  void SetUniform1i(const char* name, int32_t value) const;
  void SetUniformMatrix4(const char* name, const float* column_major) const;
  // The same by location, for callers that looked the locations up once.
  void SetUniformInt(int32_t location, int32_t value) const;
  void SetUniformMatrix4At(int32_t location, const float* column_major) const;

  bool IsCompiled() const { return compiled_; }
  // Every failure of the last compile, one a line: "vertex stage, GLSL 1.20: <log>", "link: <log>".
  const std::string& InfoLog() const { return info_log_; }
  uint32_t Program() const { return program_; }
  const std::string& FragmentSource() const { return fragment_source_; }

 private:
  bool CompileStage(uint32_t stage_type, const std::string& source, uint32_t& object,
                    const GLDriverVersion& driver);
  bool Link();
  // Adds "<where>: <the driver's log>" to the info log and logs it between two frame lines; false.
  bool Failed(const std::string& where, const std::string& driver_log);
  void ReadUniforms();

  std::map<std::string, int32_t> uniforms_;
  ShaderDefines defines_;
  std::string vertex_source_, geometry_source_, fragment_source_;
  std::string info_log_;
  bool compiled_ = false;
  uint32_t fragment_object_ = 0, geometry_object_ = 0, vertex_object_ = 0, program_ = 0;
};

// Sets a vec3 uniform of the current shader's program (each double to float).
void SetCurrentUniform3(const char* name, double x, double y, double z);
// Removes the shader from the registry (the last element takes its place); nothing when absent.
void UnregisterShader(const std::shared_ptr<Shader>& shader);
// How many shaders the registry holds.
std::size_t RegisteredShaderCount();
