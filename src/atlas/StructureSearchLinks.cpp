/*
 * Builds search addresses from a query text. StructureSearchLink picks host and path by the kind
 * of search and passes the query through PercentEncode, so a character such as & cannot end the
 * parameter.
 */
#include "atlas/StructureSearchLinks.h"

#include "core/ProgramSettings.h"

std::string PercentEncode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    // Plain char may be signed, and a negative value would index outside kHex. As unsigned, byte
    // 0xC3 splits into 12 and 3 and gives %C3.
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    }
  }
  return encoded;
}

std::string StructureSearchLink(StructureSearch search, const std::string& query) {
  switch (search) {
    case StructureSearch::Images:
      return std::string("https://") + settings::kImageSearchHost.defaultText + "/results_images.php?q=" +
             PercentEncode(query);
    case StructureSearch::Literature:
      return std::string("https://") + settings::kLiteratureSearchHost.defaultText + "/pubmed/?term=" +
             PercentEncode(query);
    case StructureSearch::Web:
      break;
  }
  return std::string("https://") + settings::kWebSearchHost.defaultText + "/search?q=" + PercentEncode(query);
}
