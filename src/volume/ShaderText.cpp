/*
 * Prepares GLSL text by plain string searching: it expands include directives, reads the declared
 * version and sets defines. ExpandIncludes starts the recursive Expand, which copies the text
 * between directives and asks the caller's lookup for each named piece, while a set of the names
 * being expanded stops cycles. The version and define functions are independent of it, and nothing
 * here keeps state between calls.
 */
#include "volume/ShaderText.h"

#include <cctype>
#include <set>

#include "core/Log.h"

namespace {

constexpr const char kDirective[] = "//@include ";
// Leaves out the terminating null but counts the trailing space, which gives 11 characters.
constexpr std::size_t kDirectiveLength = sizeof(kDirective) - 1;

// The directive at `at`: its whole span and the name between its quotes; false without a pair of
// quotes on the directive's line.
bool ReadDirective(const std::string& text, std::size_t at, std::size_t& end, std::string& name) {
  const std::size_t line_end = text.find('\n', at);
  const std::size_t open = text.find('"', at + kDirectiveLength);
  const std::size_t close = open == std::string::npos ? open : text.find('"', open + 1);
  end = line_end == std::string::npos ? text.size() : line_end;
  // The quote search can run on into later lines, so a closing quote past this line's end is
  // refused. The caller then drops everything up to the line break.
  if (close == std::string::npos || close > end) return false;
  name = text.substr(open + 1, close - open - 1);
  // Only the span up to the closing quote is replaced. With //@include "Noise" x at position 0,
  // the quotes are at 11 and 17, end becomes 18 and " x" stays in the output.
  end = close + 1;
  return true;
}

// The owner is passed down unchanged, so messages from nested includes name the outermost
// definition.
std::string Expand(const std::string& text, const IncludeLookup& lookup, const std::string& owner,
                   std::set<std::string>& open_names) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(kDirective); at != std::string::npos;
       at = text.find(kDirective, from)) {
    out.append(text, from, at - from);
    std::size_t end = 0;
    std::string name;
    if (!ReadDirective(text, at, end, name)) {
      Log("Shader Include: " + owner + ": a directive without its quoted name is dropped");
      from = end;
      continue;
    }
    from = end;
    const std::string* included = lookup(name);
    if (included == nullptr) {
      Log("Shader Include: " + owner + ": no definition named \"" + name + "\"; dropped");
      continue;
    }
    // The set holds only the chain now being expanded: A including B including A is dropped at the
    // inner A.
    if (open_names.count(name) != 0) {
      Log("Shader Include: " + owner + ": \"" + name + "\" includes itself; dropped");
      continue;
    }
    open_names.insert(name);
    out += Expand(*included, lookup, owner, open_names);
    // Taken out again so that the same piece may be included twice side by side; only nesting
    // within itself is refused.
    open_names.erase(name);
  }
  out.append(text, from, std::string::npos);
  return out;
}

}  // namespace

std::string ExpandIncludes(const std::string& text, const IncludeLookup& lookup,
                           const std::string& owner) {
  // Starts with the owner's name, so a definition that includes itself is caught at the first
  // directive.
  std::set<std::string> open_names{owner};
  return Expand(text, lookup, owner, open_names);
}

int DeclaredGLSLVersion(const std::string& source) {
  constexpr int kDefault = 110;
  for (std::size_t line = 0; line < source.size();) {
    const std::size_t start = source.find_first_not_of(" \t", line);
    if (start != std::string::npos && source.compare(start, 8, "#version") == 0) {
      const std::size_t number = source.find_first_not_of(" \t", start + 8);
      int version = 0;
      // Reading at most four digits keeps the number within int. "#version 330 core" gives 330,
      // and when no digit follows, version stays 0 and the default is returned.
      for (std::size_t at = number; at < source.size() && at < number + 4 &&
                                    std::isdigit(static_cast<unsigned char>(source[at]));
           ++at)
        version = version * 10 + (source[at] - '0');
      return version > 0 ? version : kDefault;
    }
    const std::size_t end = source.find('\n', line);
    if (end == std::string::npos) break;
    line = end + 1;
  }
  return kDefault;
}

std::string ApplyDefine(const std::string& source, const std::string& name,
                        const std::string& value) {
  const std::string line = "#define " + name + " " + value + "\n";
  const std::size_t at = source.find("#define " + name);
  if (at == std::string::npos) {
    // GLSL wants "#version" before anything else, the define goes after it.
    std::size_t insert_at = 0;
    // Only a "#version" at the very first character counts here. In "#version 120\nvoid main()"
    // the break is at 12, so the define goes in at 13.
    if (source.compare(0, 8, "#version") == 0) {
      const std::size_t version_end = source.find('\n');
      if (version_end == std::string::npos) return source + "\n" + line;
      insert_at = version_end + 1;
    }
    return source.substr(0, insert_at) + line + source.substr(insert_at);
  }
  const std::size_t line_end = source.find('\n', at);
  const std::size_t span_end = line_end == std::string::npos ? source.size() : line_end + 1;
  // An identical line returns the text as it was, so applying the same define again changes
  // nothing.
  if (source.compare(at, span_end - at, line) == 0) return source;
  return source.substr(0, at) + line + source.substr(span_end);
}
