// gui/FontLookup.h
// Finds the file of a font family named in the program's font lists ("Arial", "Courier New", ...).
// Only the families of a fixed alias table are known, each mapped to one face of a free font that
// fontconfig must really have (no fontconfig substitution, which differs between machines), so
// "not found" is a real answer. A pinned file replaces every found face, for reproducible tests.
// Font loading thread; the pin is set before fonts load.
#pragma once

#include <optional>
#include <string>

struct FoundFont {
  std::string entry;  // the face as the log names it: family, style and file
  std::string path;   // the font file
};

// The face for a listed family name (exact, case-sensitive match in the alias table):
//   Arial, Helvetica -> Liberation Sans;  Arial Bold -> Liberation Sans Bold;
//   Courier New, Courier -> Liberation Mono;  Consolas, Terminal, System -> DejaVu Sans Mono.
// nullopt for a name outside the table, or when fontconfig does not have the face and no file is
// pinned. Logs "ERROR: FcInit failed" when fontconfig cannot start.
std::optional<FoundFont> FindSystemFontFile(const std::string& name);

// Every family of the table then resolves to this file; "" returns to the system's fonts.
void PinFontFile(const std::string& path);
std::string PinnedFontFile();
