/*
 * Keeps the set of avoidance UIDs in one function-local static, which LoadAvoidanceStructures
 * fills from the table file and OutlineColor looks up.
 */
#include "atlas/AvoidanceStructures.h"

#include <fstream>

#include "atlas/AtlasTableStream.h"
#include "core/Log.h"

std::set<int32_t>& AvoidanceStructures() {
  static std::set<int32_t> set;
  return set;
}

std::set<int32_t> ParseAvoidanceStructures(std::istream& in, const std::string& source) {
  std::set<int32_t> set;
  AtlasTableStream stream(in, source);
  // A cut inside the last UID ends the loop just as a 0 does: the UIDs before it are kept and
  // nothing is logged.
  for (int32_t uid = 0; stream.ReadInt32(uid) && uid != 0;) set.insert(uid);
  return set;
}

void LoadAvoidanceStructures(const std::string& path) {
  if (!AvoidanceStructures().empty()) return;
  const std::string file = path.empty() ? AtlasDataPath("avoidancestructures.tss") : path;
  LogBegin("Avoidance Structures: Initializing");
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened leaves the set empty, so the next call tries again.
  AvoidanceStructures() = in.is_open() ? ParseAvoidanceStructures(in, file) : std::set<int32_t>();
  LogEnd("Avoidance Structures: Initializing");
}
