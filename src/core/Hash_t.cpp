/*
 * Feeds a file to whichever digest implements Update, measuring its size first and hashing at most
 * that many bytes.
 */
#include "core/Hash_t.h"

#include <fstream>

bool Hash_t::UpdateFromFile(const std::string& path) {
  if (path.empty()) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0 || !in.good()) return false;
  char piece[8192];
  for (std::streamoff remaining = size; remaining > 0;) {
    const std::streamsize wanted = remaining < static_cast<std::streamoff>(sizeof piece) ? remaining : sizeof piece;
    in.read(piece, wanted);
    const std::streamsize got = in.gcount();
    // Nothing came although bytes are still due: the file shrank or the read failed.
    if (got == 0) return false;
    Update(piece, static_cast<std::size_t>(got));
    remaining -= got;
  }
  return true;
}
