// The program's own GLSL programs compile and link on the test's driver, and a broken program is
// reported with its info log without stopping the run.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "gui/log_tail.h"
#include "support/GLTestFixture.h"
#include "volume/ShaderManager.h"

namespace {
class ShaderCompileTest : public GLTestFixture {};
}  // namespace

TEST_F(ShaderCompileTest, EveryProgramCompilesAndLinks) {
  LogTail log;
  auto list = std::make_shared<ShaderManager>();
  ASSERT_TRUE(list->LoadProgramDefinitions());
  ASSERT_TRUE(ShadersEnabled());
  for (const auto& entry : list->entries) {
    if (entry->kind != ShaderEntry::kFull) continue;
    EXPECT_TRUE(ShaderManager::CompileEntry(list, *entry))
        << entry->name << ": " << (entry->shader ? entry->shader->InfoLog() : "no shader");
    EXPECT_EQ(ShaderManager::GetShader(list, entry->name), entry->shader) << entry->name;
  }
  EXPECT_FALSE(log.Contains("Shader Error")) << log.Text();
  EXPECT_FALSE(log.Contains("Shader Include")) << log.Text();

  auto scans = ShaderManager::GetShader(list, "Scans 3D Volume");
  ASSERT_NE(scans, nullptr);
  for (const char* uniform : {"Transfer", "Volume", "Threshold", "Opacity", "TexMatrix"})
    EXPECT_GE(scans->GetUniformLocation(uniform), 0) << uniform;
  EXPECT_EQ(scans->GetUniformLocation("NoSuchUniform"), -1);
  EXPECT_EQ(scans->GetUniformLocation(nullptr), -1);
  for (const auto& entry : list->entries)
    if (entry->shader) UnregisterShader(entry->shader);
}

TEST_F(ShaderCompileTest, ABrokenProgramLogsItsErrorAndRecompilesInPlace) {
  LogTail log;
  auto list = std::make_shared<ShaderManager>();
  auto entry = std::make_shared<ShaderEntry>();
  entry->kind = ShaderEntry::kFull;
  entry->name = "Broken";
  entry->fragment = "#version 120\nvoid main() { gl_FragColor = undefined_name; }\n";
  list->entries.push_back(entry);
  EXPECT_FALSE(ShaderManager::CompileAll(list));
  ASSERT_NE(entry->shader, nullptr);
  EXPECT_FALSE(entry->shader->InfoLog().empty());
  EXPECT_TRUE(log.Contains("##---------------------------------------------------------##"));
  EXPECT_TRUE(log.Contains("Shader Error: ")) << log.Text();
  EXPECT_EQ(ShaderManager::GetShader(list, "Broken"), nullptr);

  // Recompiling the current program in place: program 0 is made current first, and holders of
  // the pointer see the mended program.
  std::shared_ptr<Shader> held = entry->shader;
  entry->fragment =
      "#version 120\nuniform float Level;\nvoid main() { gl_FragColor = vec4(Level); }\n";
  held->Use();
  EXPECT_TRUE(ShaderManager::CompileEntry(list, *entry));
  GLint current = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(current, 0);
  EXPECT_EQ(entry->shader, held);
  EXPECT_GE(held->GetUniformLocation("Level"), 0);
  UnregisterShader(held);
}

// A failing program was shown as its name alone: "Solid Cross Section (GLSL):" with nothing after
// the colon. Now each failure names its stage and that stage's GLSL version with the driver's log,
// one a line, in the info log, in the log and in the box's text.
TEST_F(ShaderCompileTest, EveryFailureNamesItsStageItsGLSLVersionAndTheDriversLog) {
  LogTail log;
  auto list = std::make_shared<ShaderManager>();
  auto entry = std::make_shared<ShaderEntry>();
  entry->kind = ShaderEntry::kFull;
  entry->name = "Broken";
  entry->vertex = "#version 990\nvoid main() { gl_Position = gl_Vertex; }\n";
  entry->fragment = "#version 120\nvoid main() { gl_FragColor = undefined_name; }\n";
  list->entries.push_back(entry);
  EXPECT_FALSE(ShaderManager::CompileAll(list));
  ASSERT_NE(entry->shader, nullptr);
  std::vector<std::string> lines;
  std::istringstream info(entry->shader->InfoLog());
  for (std::string line; std::getline(info, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 3u) << entry->shader->InfoLog();
  EXPECT_EQ(lines[0].rfind("vertex stage, GLSL 9.90: the driver offers GLSL ", 0), 0u) << lines[0];
  const std::string fragment = "fragment stage, GLSL 1.20: ";
  EXPECT_EQ(lines[1].rfind(fragment, 0), 0u) << lines[1];
  EXPECT_GT(lines[1].size(), fragment.size() + 10) << "the driver's own words";
  EXPECT_EQ(lines[2].rfind("link: ", 0), 0u) << lines[2];
  EXPECT_TRUE(log.Contains("Shader Error: vertex stage, GLSL 9.90: ")) << log.Text();
  EXPECT_TRUE(log.Contains("Shader Error: " + fragment)) << log.Text();
  EXPECT_TRUE(log.Contains("Shader Error: Broken (GLSL): vertex stage, GLSL 9.90: "))
      << "the box's text\n"
      << log.Text();
  UnregisterShader(entry->shader);
}

// A fragment-only program links with empty vertex and geometry stages; a fragment define
// reaches the compiled source.
TEST_F(ShaderCompileTest, FragmentOnlyProgramWithADefine) {
  auto shader = Shader::Create(
      "#version 120\nuniform float Gain;\nvoid main() { gl_FragColor = vec4(Gain * STEPS); }\n", "",
      "", {{"STEPS", "2.0"}});
  EXPECT_TRUE(shader->IsCompiled()) << shader->InfoLog();
  EXPECT_EQ(shader->FragmentSource().rfind("#version 120\n#define STEPS 2.0\n", 0), 0u);
  const std::size_t before = RegisteredShaderCount();
  UnregisterShader(shader);
  EXPECT_EQ(RegisteredShaderCount(), before - 1);
  UnregisterShader(shader);
  EXPECT_EQ(RegisteredShaderCount(), before - 1) << "a second removal does nothing";
}
