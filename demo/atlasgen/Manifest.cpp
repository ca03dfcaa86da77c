/*
 * Turns a Manifest into JSON text that can be compared byte for byte. Scalars come first, then one
 * list per vector, each formatted by List with a small function that renders a single item;
 * strings pass through Quoted and doubles through Number. Nothing is sorted, so two manifests give
 * equal texts only if their vectors hold the same items in the same order. A change to spacing,
 * key order or number format changes the text for writer and decoder alike.
 */
#include "atlasgen/Manifest.h"

#include <cstdio>

namespace atlasgen {

namespace {

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Seventeen significant digits tell any two different finite doubles apart, so equal text means
// equal value, with no rounding to hide a small difference. The price is that 0.1 prints as
// 0.10000000000000001.
std::string Number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The separator goes before each item but the first, so none trails the list, and an empty vector
// gives [] on the key's own line. JSON allows no comma after an object's final member, so `last`
// must be true for the final list and for no other.
template <typename T, typename F>
std::string List(const char* key, const std::vector<T>& items, F line, bool last = false) {
  std::string out = std::string("  \"") + key + "\": [";
  for (std::size_t i = 0; i < items.size(); ++i)
    out += std::string(i == 0 ? "\n    " : ",\n    ") + line(items[i]);
  return out + (items.empty() ? "]" : "\n  ]") + (last ? "\n" : ",\n");
}

}  // namespace

std::string ManifestJson(const Manifest& m) {
  std::string out = "{\n";
  out += "  \"area\": " + std::to_string(m.area) + ",\n";
  out += "  \"sliceThickness\": " + Number(m.sliceThickness) + ",\n";
  out += "  \"sliceStart\": " + std::to_string(m.sliceStart) + ",\n";
  out += "  \"sliceEnd\": " + std::to_string(m.sliceEnd) + ",\n";
  out += "  \"scale\": [" + Number(m.scaleX) + ", " + Number(m.scaleY) + ", " + Number(m.scaleZ) +
         "],\n";
  out += List("layerColors", m.layerColors, [](const std::array<int, 3>& c) {
    return "[" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) +
           "]";
  });
  out += List("outlines", m.outlines, [](const ManifestOutline& o) {
    return "{\"slice\": " + std::to_string(o.slice) + ", \"layer\": " + std::to_string(o.layer) +
           ", \"uid\": " + std::to_string(o.uid) + ", \"path\": [" + std::to_string(o.pathNumber) +
           ", " + std::to_string(o.pathStep) + "], \"kind\": " + std::to_string(o.kind) +
           ", \"drawOrder\": " + std::to_string(o.drawOrder) + ", \"name\": " + Quoted(o.name) +
           ", \"points\": " + std::to_string(o.points) +
           ", \"triangles\": " + std::to_string(o.triangles) +
           ", \"coordinateSum\": " + Number(o.coordinateSum) + "}";
  });
  out += List("structureColors", m.structureColors,
              [](const std::pair<int32_t, std::array<int, 4>>& c) {
                return "[" + std::to_string(c.first) + ", " + std::to_string(c.second[0]) + ", " +
                       std::to_string(c.second[1]) + ", " + std::to_string(c.second[2]) + ", " +
                       std::to_string(c.second[3]) + "]";
              });
  out += List("avoidance", m.avoidance, [](int32_t uid) { return std::to_string(uid); });
  out += List("layers", m.layers, [](const std::pair<int32_t, int32_t>& p) {
    return "[" + std::to_string(p.first) + ", " + std::to_string(p.second) + "]";
  });
  out += List("names", m.names, [](const ManifestName& n) {
    std::string alternatives;
    // Testing the text built so far is enough to place the commas, because Quoted returns at least
    // its two quote marks even for an empty name.
    for (const std::string& a : n.alternatives)
      alternatives += (alternatives.empty() ? "" : ", ") + Quoted(a);
    return "{\"uid\": " + std::to_string(n.uid) +
           ", \"fromOutline\": " + (n.fromOutline ? "true" : "false") +
           ", \"name\": " + Quoted(n.name) + ", \"searchName\": " + Quoted(n.searchName) +
           ", \"alternatives\": [" + alternatives + "]}";
  });
  auto pair_line = [](const std::pair<int32_t, std::string>& p) {
    return "[" + std::to_string(p.first) + ", " + Quoted(p.second) + "]";
  };
  out += List("diagnosticGroups", m.diagnosticGroups, pair_line);
  out += List("diagnosticEntries", m.diagnosticEntries, pair_line);
  out += List("tumors", m.tumors, [](const ManifestTumor& t) {
    return "{\"bodyArea\": " + std::to_string(t.bodyArea) + ", \"site\": " + Quoted(t.site) +
           ", \"cellType\": " + Quoted(t.cellType) + ", \"t\": " + Quoted(t.tCategory) +
           ", \"n\": " + Quoted(t.nCategory) + ", \"values\": [" + std::to_string(t.firstValue) +
           ", " + std::to_string(t.secondValue) + "]}";
  });
  out += List("elements", m.elements, [](const ManifestElement& e) {
    return "[" + std::to_string(e.uid) + ", " + std::to_string(e.bytes) + ", " +
           std::to_string(e.points) + "]";
  });
  // This call closes the object, hence the true; a list added after it must take that flag over.
  out += List(
      "sceneShown", m.sceneShown, [](int32_t uid) { return std::to_string(uid); }, true);
  return out + "}\n";
}

}  // namespace atlasgen
