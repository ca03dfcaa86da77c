// Fuzz target: the six atlas tables. The first byte chooses the table, the rest is its file.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "atlas/AvoidanceStructures.h"
#include "atlas/DiagnosticInformation.h"
#include "atlas/StructureColors.h"
#include "atlas/StructureLayers.h"
#include "atlas/StructureNames.h"
#include "atlas/TumorList.h"

// Feeds each input to one parser through an in-memory stream and ignores most results, so
// malformed text may be refused freely; the color and layer tables must also stay in proportion to
// the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Without a first byte there is nothing to choose by, and size - 1 would wrap around.
  if (size < 1) return 0;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  switch (data[0] % 6) {
    case 0: {
      StructureColorTable table;
      // Checked only on success: 17 input bytes allow two records, since 3 * 8 = 24 traps.
      if (ParseStructureColors(in, "fuzz", table) && table.records.size() * 8 > size)
        __builtin_trap();
      break;
    }
    case 1: ParseAvoidanceStructures(in, "fuzz"); break;
    case 2: {
      std::vector<std::pair<int32_t, int32_t>> pairs;
      if (ParseLayers(in, "fuzz", pairs) && pairs.size() * 8 > size) __builtin_trap();
      break;
    }
    case 3: {
      StructureNameTable table;
      ParseStructureNames(in, "fuzz", table);
      break;
    }
    case 4: {
      DiagnosticTables tables;
      ParseDiagnosticInformation(in, "fuzz", tables);
      break;
    }
    // Remainder 5, as from a first byte of 11.
    default: {
      std::vector<std::shared_ptr<TumorRecord>> list;
      ParseTumorList(in, "fuzz", list);
      break;
    }
  }
  return 0;
}
