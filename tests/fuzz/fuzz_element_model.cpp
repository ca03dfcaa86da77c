// Fuzz target: one model of the element file, the legacy polygon-data text VTK reads, as
// Element::ReadModel takes it from a deciphered record.
#include <cstddef>
#include <cstdint>

#include "atlas/ComplexObject.h"
#include "atlas/Element.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Element::ReadModel(reinterpret_cast<const char*>(data), size);
  return 0;
}
