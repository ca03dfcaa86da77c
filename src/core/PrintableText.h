// core/PrintableText.h
// Text taken from a file (a name, a value, a path) made safe to print in one line of a message:
// control bytes, terminal escape sequences among them, and bytes that are no UTF-8 are written
// as \xNN; printable UTF-8 is kept. Stateless; any thread.
#pragma once

#include <string>

std::string PrintableText(const std::string& text);
