// Include expansion and fragment defines of the GLSL texts, and reading shader definitions; all
// without a GL context.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "core/ProgramResources.h"
#include "volume/ShaderManager.h"
#include "volume/ShaderText.h"

namespace {

// The lookup keeps a reference to the map and returns a pointer into it, so the map must outlive
// the lookup. An unknown name gives a null pointer, which the expansion answers by dropping the
// directive.
IncludeLookup LookupIn(const std::map<std::string, std::string>& texts) {
  return [&texts](const std::string& name) -> const std::string* {
    auto it = texts.find(name);
    return it == texts.end() ? nullptr : &it->second;
  };
}

struct IncludeCase {
  const char* what;
  std::string text;
  std::string expected;
};

}  // namespace

TEST(ShaderText, IncludesExpandAndEveryBrokenDirectiveIsDropped) {
  const std::map<std::string, std::string> texts = {
      {"Version", "#version 120\n"},
      {"Uniforms", "//@include \"Version\"\nuniform float A;\n"},
      {"Loop A", "a\n//@include \"Loop B\"\n"},
      {"Loop B", "b\n//@include \"Loop A\"\n"},
      {"Self", "s\n//@include \"Self\"\n"},
  };
  // A directive is replaced without its own line break, and an included text brings its own.
  // "#version 120\n" followed by the break left over from the directive gives the empty line
  // before x. In the two-step cycle, three breaks follow "b\n": those of the directives in Loop B,
  // in Loop A and in the outer text.
  const IncludeCase cases[] = {
      {"no directive: unchanged", "void main() {}\n", "void main() {}\n"},
      {"one include", "//@include \"Version\"\nx\n", "#version 120\n\nx\n"},
      {"nested include, expanded in turn", "//@include \"Uniforms\"\n",
       "#version 120\n\nuniform float A;\n\n"},
      {"a repeated directive: both replaced", "//@include \"Version\"\n//@include \"Version\"\n",
       "#version 120\n\n#version 120\n\n"},
      {"CRLF line: the carriage return stays outside the directive",
       "//@include \"Version\"\r\nx\r\n", "#version 120\n\r\nx\r\n"},
      {"unknown name: dropped", "//@include \"Nothing\"\nx\n", "\nx\n"},
      {"no quotes on its line: dropped", "//@include Version\n\"x\"\n", "\n\"x\"\n"},
      {"a two-step cycle ends", "//@include \"Loop A\"\n", "a\nb\n\n\n\n"},
      {"a text that includes itself ends", "//@include \"Self\"\n", "s\n\n\n"},
  };
  for (const IncludeCase& c : cases)
    EXPECT_EQ(ExpandIncludes(c.text, LookupIn(texts), "Test Program"), c.expected) << c.what;
}

TEST(ShaderText, DefinesReplaceTheirWholeLineOrGoFirst) {
  const std::string crlf = "#version 120\n#define DISPLACEMENT 1\r\nvoid main() {}\n";
  // The replacement takes the old line together with its "\r\n" and ends in "\n" only. Lines
  // around it are untouched.
  const std::string replaced = ApplyDefine(crlf, "DISPLACEMENT", "0");
  EXPECT_EQ(replaced, "#version 120\n#define DISPLACEMENT 0\nvoid main() {}\n")
      << "the carriage return goes with the old line";
  // Applying the same name and value again must not stack a second define or change a byte.
  EXPECT_EQ(ApplyDefine(replaced, "DISPLACEMENT", "0"), replaced) << "same define: unchanged";
  EXPECT_EQ(ApplyDefine("void main() {}\n", "STEPS", "8"), "#define STEPS 8\nvoid main() {}\n");
  // GLSL allows only comments and white space before #version, so a new define goes below that
  // line. The version line's own "\r\n" stays as it was.
  EXPECT_EQ(ApplyDefine("#version 120\r\nvoid main() {}\n", "STEPS", "8"),
            "#version 120\r\n#define STEPS 8\nvoid main() {}\n")
      << "the version line stays first";
  EXPECT_EQ(ApplyDefine("#define LAST 1", "LAST", "2"), "#define LAST 2\n")
      << "a define on the last line without a line break";
}

// A stage is compiled only where the driver offers the GLSL its text is written in.
TEST(ShaderText, TheDeclaredVersionIsTheFirstVersionLines) {
  // Leading spaces and text after the number are accepted, but the directive must begin its line,
  // so one behind comment signs does not count. A directive without a number falls back to 110 as
  // well. The fourteen-digit number would not fit a 32-bit int and must come back as 9999.
  const std::pair<std::string, int> cases[] = {
      {"#version 120\nvoid main() {}\n", 120},
      {"#version 150 compatibility\nlayout(triangles) in;\n", 150},
      {"// a comment first\n  #version 130\n", 130},
      {"#version 120\n#version 330\n", 120},
      {"void main() {}\n", 110},  // GLSL's own default
      {"// #version 400 in a comment\n", 110},
      {"#version\n", 110},
      {"#version 99999999999999\n", 9999},
      {"", 110},
  };
  for (const auto& [text, version] : cases) EXPECT_EQ(DeclaredGLSLVersion(text), version) << text;
}

TEST(ShaderDefinitions, ReadNameTypeAndStages) {
  ShaderEntry entry;
  ASSERT_TRUE(ShaderManager::ParseDefinition(
      "<Shader Name=\"Only Frag\" Type=\"Full\"><Frag><![CDATA[void main() {}]]></Frag></Shader>",
      "test", entry));
  EXPECT_EQ(entry.name, "Only Frag");
  EXPECT_EQ(entry.kind, ShaderEntry::kFull);
  EXPECT_EQ(entry.fragment, "void main() {}");
  EXPECT_EQ(entry.vertex, "") << "a missing stage is an empty text";
  EXPECT_EQ(entry.geometry, "");

  const char* broken[] = {
      "<Shader Type=\"Full\"/>",                // no name
      "<Shader Name=\"X\" Type=\"Partial\"/>",  // unknown type
      "<Program Name=\"X\" Type=\"Full\"/>",    // wrong root
      "<Shader Name=\"X\" Type=\"Full\">",      // not closed
  };
  // The entry still holds values from the successful read above. Only the return value is checked,
  // so the test does not settle what a failed read leaves in it.
  for (const char* xml : broken)
    EXPECT_FALSE(ShaderManager::ParseDefinition(xml, "test", entry)) << xml;
}

// Every embedded definition reads, names are unique, and every include of a program names a
// definition in the list, so no program loses a piece to a dropped directive.
TEST(ShaderDefinitions, TheProgramsOwnDefinitionsAreCompleteAndConsistent) {
  auto list = std::make_shared<ShaderManager>();
  ASSERT_TRUE(list->LoadProgramDefinitions());
  // The loop below sees only what was loaded, so a definition that went missing has to be caught
  // here by the count.
  ASSERT_EQ(list->entries.size(), ShaderManager::DefinitionResourceIds().size());
  for (const auto& entry : list->entries) {
    // Comparing the pointers proves uniqueness: of two entries sharing a name, Find can return
    // only one, and the check fails for the other.
    EXPECT_EQ(ShaderManager::Find(list, entry->name), entry) << entry->name << " is unique";
    for (const std::string* text : {&entry->vertex, &entry->fragment, &entry->geometry}) {
      for (std::size_t at = text->find("//@include \""); at != std::string::npos;
           at = text->find("//@include \"", at + 1)) {
        // The searched text is 12 characters long, up to and including the opening quote. For a
        // directive at 0 that includes Version, the name starts at 12, the closing quote is at 19
        // and the length is 7.
        const std::size_t open = at + 12;
        const std::string name = text->substr(open, text->find('"', open) - open);
        EXPECT_NE(ShaderManager::Find(list, name), nullptr) << entry->name << " includes " << name;
      }
    }
  }
  EXPECT_EQ(ShaderManager::Find(list, "Scans 3D Volume "), nullptr) << "names match exactly";
  // Find returns an entry as soon as it is loaded, while GetShader gives null for the same name
  // until compilation.
  EXPECT_EQ(ShaderManager::GetShader(list, "Scans 3D Volume"), nullptr) << "not compiled yet";
  EXPECT_TRUE(ShaderManager::CompileAll(std::make_shared<ShaderManager>())) << "empty list";
  EXPECT_FALSE(ShaderManager::CompileAll(nullptr));
}
