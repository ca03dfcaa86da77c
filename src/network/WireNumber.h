// network/WireNumber.h
// Numbers read from the wire and from the port settings without undefined behaviour: a text reads
// as a number when it begins (after white space) with an optional sign and digits; what follows the
// digits is ignored. The 32-bit value is the low 32 bits of the 64-bit reading (which itself
// saturates), as the peers' own "%d" reading wraps. Pure; any thread.
#pragma once

#include <cstdint>
#include <string>

// False, value untouched, when the text does not begin with a number.
bool ReadWireInt32(const std::string& text, int32_t& value);
