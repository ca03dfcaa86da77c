#include "core/XmlFile.h"

#include <fstream>

namespace {
// The longest step TinyXML takes over one character is four bytes past its lead byte.
constexpr std::size_t kSpareZeroBytes = 8;
}  // namespace

void ParseXmlText(TiXmlDocument& document, const std::string& text, TiXmlEncoding encoding) {
  std::string padded = text;
  padded.append(kSpareZeroBytes, '\0');
  document.Parse(padded.c_str(), nullptr, encoding);
}

bool LoadXmlFile(TiXmlDocument& document, const std::string& path, TiXmlEncoding encoding) {
  document.Clear();
  document.SetValue(path);
  // Read in large pieces straight into the text, without the stream's own buffer: a settings
  // file is read whole, and a buffer of its own per file is pure cost.
  std::ifstream in;
  in.rdbuf()->pubsetbuf(nullptr, 0);
  in.open(path, std::ios::binary);
  if (!in) {
    document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
    return false;
  }
  std::string bytes;
  char piece[16384];
  while (in.read(piece, sizeof piece) || in.gcount() > 0)
    bytes.append(piece, static_cast<std::size_t>(in.gcount()));
  if (bytes.empty()) {
    document.SetError(TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
    return false;
  }
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r') {
      text += bytes[i];
    } else {
      text += '\n';
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    }
  }
  ParseXmlText(document, text, encoding);
  return !document.Error();
}
