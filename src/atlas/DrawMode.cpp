/*
 * Strokes are kept as a list of pieces plus the index of the one now growing. Pointer input, XML
 * and binary records all reach that list through AddPoint, so each source gets the same test for
 * finite values and the same filling of jumps. The loaders hand colour and line width over through
 * Color and the settings, which keep the last values afterwards. NewPiece adds a piece only when
 * the last one has points, so an empty piece can stand only at the end of the list.
 */
#include "atlas/DrawMode.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/File.h"
#include "core/Log.h"
#include "core/StringHelpers.h"

namespace {

// A jump of any length is filled with at most this many points, so that one stray coordinate in
// a file cannot make millions of them.
constexpr int32_t kMaxFilledPoints = 4096;

// One point of a legacy binary record as it lies in the file.
struct BinaryPoint {
  double rgba[4];
  float x, y;
  // Both coordinates must be exactly -1; a point with just one of them at -1 is an ordinary point.
  bool EndsPiece() const { return x == -1 && y == -1; }
};
constexpr uint32_t kBinaryPointBytes = 40;
static_assert(sizeof(BinaryPoint) == kBinaryPointBytes, "a binary point is read as it lies");

// Clamps to 0 to 255 and truncates: 0.5 gives 127.5 and so 127.
uint8_t ColorByte(double component) {
  if (!(component > 0)) return 0;  // also NaN
  return component >= 1 ? 255 : static_cast<uint8_t>(component * 255);
}

// Reads the number at the start of the text and ignores what follows it. The scan also takes "nan"
// and "inf"; as coordinates these are turned away later by AddPoint.
double ReadNumber(const char* text, bool& ok) {
  double value = 0;
  ok = text != nullptr && std::sscanf(text, "%lf", &value) == 1;
  return ok ? value : 0;
}

bool ReadCount(const TiXmlElement& element, unsigned long& count) {
  const char* text = element.Attribute("Count");
  return text != nullptr && std::sscanf(text, "%lu", &count) == 1;
}

}  // namespace

std::string ColorToHex(const Rgba& color) {
  return BytesToHex({color[0], color[1], color[2], color[3]});
}

// Alpha is fixed at 255, so the fourth byte of Color never reaches a point.
StrokePoint DrawMode::NewPoint(float x, float y, float size) const {
  StrokePoint point;
  point.color = {Color[0], Color[1], Color[2], 255};
  point.x = x;
  point.y = y;
  point.size = size;
  return point;
}

void DrawMode::AddPoint(float x, float y, const CurrentDrawSettings* settings) {
  if (settings == nullptr) return;
  if (!std::isfinite(x) || !std::isfinite(y)) return Log("DrawMode::AddPoint: point is not finite");
  if (pieces_.empty()) {
    pieces_.emplace_back();
    current_ = 0;
  }
  // Without a current piece the point continues the last one.
  if (current_ < 0) current_ = static_cast<int32_t>(pieces_.size()) - 1;
  Piece& piece = pieces_[static_cast<size_t>(current_)];
  StrokePoint point = NewPoint(x, y, settings->DrawModeLineWidth);
  if (!piece.empty()) {
    // A copy, not a reference: the reserve and push_back calls below can move the piece's storage.
    const StrokePoint q = piece.back();
    const float d = std::sqrt((x - q.x) * (x - q.x) + (y - q.y) * (y - q.y));
    // The cap comes before the conversion, so even an infinite distance fits the integer. A
    // distance of 30 gives n = 10: eight points in between and then p, each step 30 / 9 units
    // long. At the cap n is 4097, which makes 4096 points with p.
    const int32_t n = static_cast<int32_t>(std::min(d, 3.0f * (kMaxFilledPoints + 1))) / 3;
    // n - 1 points from q towards p, the last of them p itself (appended below, once); a far jump
    // adds thousands, so room for the whole run is made before it and each point is a copy of one
    // made once.
    if (n > 2) {
      const size_t needed = piece.size() + static_cast<size_t>(n);
      // At least doubling the capacity keeps a series of far jumps from copying the whole piece at
      // each one.
      if (needed > piece.capacity()) piece.reserve(std::max(needed, 2 * piece.capacity()));
      for (int32_t i = 1; i < n - 1; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(n - 1);
        point.x = q.x + f * (x - q.x);
        point.y = q.y + f * (y - q.y);
        piece.push_back(point);
      }
      // The loop left the last filled position in the point, so p's own is put back before the
      // append.
      point.x = x;
      point.y = y;
    }
  }
  piece.push_back(point);
}

void DrawMode::NewPiece() {
  if (pieces_.empty()) pieces_.emplace_back();
  current_ = static_cast<int32_t>(pieces_.size()) - 1;
  if (!pieces_.back().empty()) {
    pieces_.emplace_back();
    current_ = static_cast<int32_t>(pieces_.size()) - 1;
  }
}

void DrawMode::EraseAt(float x, float y, const CurrentDrawSettings* settings) {
  if (settings == nullptr) return;
  // A line width of 3 at zoom 2 gives a radius of 3 * 6 / 2 = 9 slice units.
  const float radius = settings->DrawModeLineWidth * 6 / settings->Zoom2D;
  // The size is read anew on each pass because splitting appends pieces; those are then searched
  // for further hits in their turn.
  for (size_t p = 0; p < pieces_.size(); ++p) {
    for (size_t i = 0; i < pieces_[p].size();) {
      const StrokePoint& point = pieces_[p][i];
      const float d = std::sqrt((point.x - x) * (point.x - x) + (point.y - y) * (point.y - y));
      if (!(d < radius)) {
        ++i;
        continue;
      }
      // With five points and a hit at index 2, points 0 and 1 stay and 3 and 4 move to a new
      // piece. The resize makes i equal to the size, which ends the inner loop.
      if (i > 0 && i + 1 < pieces_[p].size()) {  // an inner point: the rest becomes a new piece
        Piece rest(pieces_[p].begin() + static_cast<std::ptrdiff_t>(i) + 1, pieces_[p].end());
        pieces_[p].resize(i);
        pieces_.push_back(std::move(rest));
      } else {
        pieces_[p].erase(pieces_[p].begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    // This also drops short pieces the eraser did not touch, including an empty last one.
    if (pieces_[p].size() < 2) {
      pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(p));
      // At p = 0 the unsigned index wraps around and the loop's increment brings it back to 0, so
      // the piece that moved into this place is not skipped.
      --p;
    }
  }
  // Removing pieces shifts the indices, so the old one no longer says which piece was current.
  current_ = -1;
  NewPiece();
}

void DrawMode::Clear() {
  pieces_.clear();
  current_ = -1;
}

void DrawMode::SaveXml(TiXmlNode& parent, double extent_x, double extent_y) const {
  TiXmlElement objects("Objects");
  objects.SetAttribute("Count", FormatString("%lu", static_cast<unsigned long>(pieces_.size())));
  for (const Piece& piece : pieces_) {
    TiXmlElement element("Piece");
    element.SetAttribute("Count", FormatString("%lu", static_cast<unsigned long>(piece.size())));
    for (size_t i = 0; i < piece.size(); ++i) {
      const StrokePoint& p = piece[i];
      TiXmlElement point("Point");
      point.SetAttribute("Index", FormatString("%ld", static_cast<long>(i)));
      // Dividing by the extent makes positions independent of its size: x = 128 with an extent of
      // 512 is written as 0.25000. LoadXml multiplies by its own extent.
      point.SetAttribute("Location", FormatString("%1.5f\\%1.5f", p.x / extent_x, p.y / extent_y));
      point.SetAttribute("Color", ColorToHex(p.color));
      point.SetAttribute("PointSize", FormatString("%1.5f", p.size));
      // TinyXML inserts a copy, so an element must be complete before it is handed to its parent.
      element.InsertEndChild(point);
    }
    objects.InsertEndChild(element);
  }
  parent.InsertEndChild(objects);
}

void DrawMode::LoadXml(const TiXmlNode* node, double extent_x, double extent_y,
                       CurrentDrawSettings* settings) {
  pieces_.clear();
  current_ = -1;
  if (node == nullptr || settings == nullptr) return;
  const TiXmlElement* objects = node->FirstChildElement("Objects");
  unsigned long count = 0;
  // The counts only tell whether there is something to read; the loops follow the elements
  // themselves.
  if (objects == nullptr || !ReadCount(*objects, count) || count == 0) return;
  for (const TiXmlElement* piece = objects->FirstChildElement("Piece"); piece != nullptr;
       piece = piece->NextSiblingElement()) {
    const TiXmlElement* first = piece->FirstChildElement("Point");
    // A piece without points ends the load and keeps the pieces read so far. SaveXml can write
    // such a piece only as the last one.
    if (first == nullptr) return;
    unsigned long points = 0;
    if (ReadCount(*piece, points) && points > 0) {
      for (const TiXmlElement* point = first; point != nullptr;
           point = point->NextSiblingElement()) {
        const char* location = point->Attribute("Location");
        const char* color = point->Attribute("Color");
        bool ok = false;
        const double size = ReadNumber(point->Attribute("PointSize"), ok);
        // A missing or unreadable size also ends the load here, while an unreadable coordinate
        // counts as 0.
        if (!ok) return;
        const std::vector<std::string> parts = Split(location != nullptr ? location : "", '\\');
        double x = parts.size() > 0 ? ReadNumber(parts[0].c_str(), ok) : 0;
        double y = parts.size() > 1 ? ReadNumber(parts[1].c_str(), ok) : 0;
        // One coordinate above 3 is enough to scale both: 256\128 becomes 0.5 and 0.25.
        if (std::fabs(x) > 3 || std::fabs(y) > 3) {  // the older template-pixel form
          x *= 0.001953125;
          y *= 0.001953125;
        }
        const std::vector<uint8_t> bytes = HexToBytes(color != nullptr ? color : "");
        Color = bytes.size() >= 3 ? Rgba{bytes[0], bytes[1], bytes[2], 255} : Rgba{0, 0, 0, 0};
        settings->DrawModeLineWidth = static_cast<float>(size);
        AddPoint(static_cast<float>(extent_x * x), static_cast<float>(extent_y * y), settings);
      }
    }
    NewPiece();
  }
}

bool DrawMode::LoadBinary(File& file, CurrentDrawSettings* settings) {
  if (settings == nullptr) return false;
  int32_t count = 0;
  if (file.Get(4, &count) != BufferResult::Success) return false;
  Log(FormatString("Point count %d", count));
  // The 64-bit product cannot wrap for a large count. Once it is known to fit the bytes left, the
  // 32-bit product in the read below cannot wrap either.
  const uint32_t left = file.Size() - file.Position();
  if (count < 0 || static_cast<uint64_t>(count) * kBinaryPointBytes > left) {
    Log(FormatString("DrawMode::LoadBinary: point count %d does not fit the %u bytes left", count,
                     left));
    return false;
  }
  settings->DrawModeLineWidth = 3;
  // The old pieces go only after the count is accepted; a read that fails after this leaves the
  // drawing empty.
  pieces_.clear();
  current_ = -1;
  std::vector<BinaryPoint> points(static_cast<size_t>(count));
  if (count > 0 && file.Get(static_cast<uint32_t>(count) * kBinaryPointBytes, points.data()) !=
                       BufferResult::Success)
    return false;
  size_t piece_end = 0;  // the index of the point that ends the piece being read, or the count
  for (size_t i = 0; i < points.size(); ++i) {
    const BinaryPoint& p = points[i];
    if (p.EndsPiece()) {
      NewPiece();
      continue;
    }
    // The end is searched for once per piece, when i has passed the previous end, and not once per
    // point.
    if (piece_end <= i)
      piece_end = static_cast<size_t>(
          std::find_if(points.begin() + static_cast<std::ptrdiff_t>(i), points.end(),
                       [](const BinaryPoint& q) { return q.EndsPiece(); }) -
          points.begin());
    Color = {ColorByte(p.rgba[0]), ColorByte(p.rgba[1]), ColorByte(p.rgba[2]),
             ColorByte(p.rgba[3])};
    AddPoint(p.x, p.y, settings);
    // Room for the rest of the piece's points once it has its first, so that it is not copied
    // again and again as it grows.
    if (current_ >= 0 && pieces_[static_cast<size_t>(current_)].size() == 1)
      pieces_[static_cast<size_t>(current_)].reserve(piece_end - i);
  }
  return true;
}

// Only neighbouring repeats are skipped, so a stroke that returns to its start keeps both equal
// end points.
std::vector<Point2f> DrawMode::CurrentPiecePoints() const {
  std::vector<Point2f> points;
  if (current_ < 0 || static_cast<size_t>(current_) >= pieces_.size()) return points;
  for (const StrokePoint& p : pieces_[static_cast<size_t>(current_)])
    if (points.empty() || points.back().x != p.x || points.back().y != p.y)
      points.push_back({p.x, p.y});
  return points;
}
