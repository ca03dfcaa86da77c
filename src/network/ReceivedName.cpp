/*
 * Vets a peer's file name in two stages. CheckReceivedName looks at the text alone and rebuilds it
 * with "/" between the parts; PlaceReceivedName and LocateReceivedName then take its result along
 * the folders on disk, where links count. Both share one walk, which differs only in whether it
 * makes missing folders. A refused name may be passed on: the walk hands back its refusal.
 */
#include "network/ReceivedName.h"

#include <vector>

#include "platform/FileSystem.h"

namespace {
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Expects resolved paths. The "/" after the base is needed because /data/app2 begins with
// /data/app yet lies outside it.
bool Inside(const std::string& resolved_base, const std::string& resolved) {
  return resolved == resolved_base ||
         (resolved.size() > resolved_base.size() &&
          resolved.compare(0, resolved_base.size(), resolved_base) == 0 &&
          resolved[resolved_base.size()] == '/');
}
}  // namespace

CheckedName CheckReceivedName(const std::string& name) {
  CheckedName result;
  const auto refuse = [&result](const std::string& why) {
    result.refusal = why;
    return result;
  };
  if (name.empty()) return refuse("empty name");
  if (name.find('\0') != std::string::npos) return refuse("name holds a zero byte");
  if (IsSeparator(name[0])) return refuse("absolute name");
  if (name.find(':') != std::string::npos) return refuse("name holds a colon");
  std::string part;
  std::string joined;
  // Runs one step past the last character, so that the end of the name closes its last part as a
  // separator would. "a\b/c" becomes "a/b/c"; "a//b" and "a/" hold an empty part and are refused.
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && !IsSeparator(name[i])) {
      part += name[i];
      continue;
    }
    if (part.empty() || part == "." || part == "..") return refuse("empty, \".\" or \"..\" part");
    if (part.size() > kLongestNamePart) return refuse("part of 255 bytes or more");
    joined += (joined.empty() ? "" : "/") + part;
    part.clear();
  }
  result.accepted = true;
  result.relative = joined;
  return result;
}

namespace {
// Walks the name's folders from the base folder, making each missing one when asked; "" with the
// refusal set when one lies outside the base folder (or could not be made).
std::string WalkReceivedName(const std::string& base, const CheckedName& name, bool as_folder, bool make,
                             std::string* refusal) {
  const auto refuse = [refusal](const std::string& why) {
    if (refusal != nullptr) *refusal = why;
    return std::string();
  };
  if (!name.accepted) return refuse(name.refusal);
  const std::string resolved_base = platform::ResolvedPath(base);
  if (resolved_base.empty()) return refuse("base folder missing");
  const std::string::size_type last = name.relative.rfind('/');
  // For a file "a/b/c.txt" the folders to walk are "a/b"; for "c.txt" there are none and the loop
  // does not run.
  const std::string folders =
      as_folder ? name.relative : (last == std::string::npos ? "" : name.relative.substr(0, last));
  std::string folder = base;
  std::string::size_type start = 0;
  while (start < folders.size()) {
    std::string::size_type end = folders.find('/', start);
    if (end == std::string::npos) end = folders.size();
    folder += "/" + folders.substr(start, end - start);
    start = end + 1;
    // One level at a time, each checked before the next is made, so that nothing is created beyond
    // a link that leads outside. The result of MakeFolder is not needed: a folder that was not
    // made does not resolve and is refused below.
    if (make) platform::MakeFolder(folder);
    else if (platform::ExaminePath(folder).kind == platform::PathKind::kNone) break;
    // An existing part may be a link: what counts is where it leads.
    const std::string resolved = platform::ResolvedPath(folder);
    if (resolved.empty() || !Inside(resolved_base, resolved))
      return refuse("folder outside the base folder or not made");
  }
  // Built on base as the caller gave it, not on its resolved form.
  return as_folder ? folder : base + "/" + name.relative;
}
}  // namespace

std::string PlaceReceivedName(const std::string& base, const CheckedName& name, bool as_folder,
                              std::string* refusal) {
  return WalkReceivedName(base, name, as_folder, true, refusal);
}

std::string LocateReceivedName(const std::string& base, const CheckedName& name, std::string* refusal) {
  return WalkReceivedName(base, name, false, false, refusal);
}
