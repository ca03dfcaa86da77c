// atlas/DrawMode.h
// The freehand strokes of one slice: pieces of points, each piece drawn as one line. Points are
// added as the pointer moves (with points filled in across jumps), erased under an eraser circle,
// and written and read as the XML element "Objects" (positions as fractions of the body area's
// extent), or read from the legacy binary records. Owned by its slice record; GUI thread.
// The adding, erasing and loading calls are handed the view settings (line width, zoom); without
// them they do nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "atlas/CurrentDrawSettings.h"
#include "atlas/OutlinePrimitive.h"

class File;
class TiXmlElement;
class TiXmlNode;

// 16 bytes: a drawing from a file or a far jump holds many thousands of these.
struct StrokePoint {
  Rgba color = {0, 0, 0, 255};  // bytes; R(), G(), B(), A() give them as 0 to 1
  float x = 0, y = 0;           // slice coordinates
  float size = 3;               // line width in pixels of the piece this point starts

  double R() const { return color[0] / 255.0; }
  double G() const { return color[1] / 255.0; }
  double B() const { return color[2] / 255.0; }
  double A() const { return color[3] / 255.0; }
};
static_assert(sizeof(StrokePoint) == 16, "a stroke point is kept small");

// Eight upper-case hexadecimal digits, R, G, B, A.
std::string ColorToHex(const Rgba& color);

class DrawMode {
 public:
  using Piece = std::vector<StrokePoint>;

  virtual ~DrawMode() = default;

  // Appends p to the current piece (starting one when there is none) in the settings' line width;
  // a jump of 9 units or more from the last point is filled with points about 3 units apart, the
  // last of them p.
  void AddPoint(float x, float y, const CurrentDrawSettings* settings);
  // The next point starts a new piece (an empty last piece is reused).
  void NewPiece();
  // Erases the points within DrawModeLineWidth x 6 / Zoom2D of p: an inner point splits its piece,
  // an end point is dropped; pieces left with fewer than 2 points go; then NewPiece.
  void EraseAt(float x, float y, const CurrentDrawSettings* settings);
  void Clear();

  // Appends "Objects" to the parent; extent is the body area's (ScaleX, ScaleY).
  void SaveXml(TiXmlNode& parent, double extent_x, double extent_y) const;
  // Replaces the pieces with those of the first "Objects" child of the node. Positions above 3 in
  // size are taken as template pixels (1/512). Sets DrawModeLineWidth to the last point's size.
  void LoadXml(const TiXmlNode* node, double extent_x, double extent_y,
               CurrentDrawSettings* settings);
  // Reads one legacy record at the file's position: int32 count n, then n points of 40 bytes (four
  // doubles R, G, B, A and two floats x, y; (-1, -1) ends a piece). A count that is negative or
  // larger than the bytes left is refused with a log line, nothing read; false then, as without
  // settings. Sets DrawModeLineWidth to 3.
  bool LoadBinary(File& file, CurrentDrawSettings* settings);

  // The current piece's points, a point equal to the one before it skipped.
  std::vector<Point2f> CurrentPiecePoints() const;

  const std::vector<Piece>& Pieces() const { return pieces_; }
  int32_t CurrentPiece() const { return current_; }  // -1: none

  Rgba Color = {0, 0, 0, 0};

 private:
  StrokePoint NewPoint(float x, float y, float size) const;  // in the mode's colour
  std::vector<Piece> pieces_;
  int32_t current_ = -1;
};
