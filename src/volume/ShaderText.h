// volume/ShaderText.h
// Text work on GLSL sources before they reach the driver: "//@include "Name"" expansion against
// the shader definitions, and "#define NAME VALUE" lines. No GL; any thread.
#pragma once

#include <functional>
#include <string>

// The same stage's text of the definition with that name, or nothing when no definition has it.
using IncludeLookup = std::function<const std::string*(const std::string& name)>;

// Replaces every "//@include "Name"" directive by the named text, repeating over the result so
// that included text that itself includes is expanded too. A directive that names no definition,
// lacks its pair of double quotes, or would include a text already being expanded (a cycle) is
// logged under `owner` and dropped, so the expansion always ends.
std::string ExpandIncludes(const std::string& text, const IncludeLookup& lookup,
                           const std::string& owner);

// The number of the text's first "#version" line (a directive at the start of a line); 110, GLSL's
// own default, when it has none.
int DeclaredGLSLVersion(const std::string& source);

// Sets "#define name value": a first "#define name" line (up to and including its line break, a
// carriage return with it) is replaced when it differs; without one the line goes first, or
// right after a leading "#version" line.
std::string ApplyDefine(const std::string& source, const std::string& name,
                        const std::string& value);
