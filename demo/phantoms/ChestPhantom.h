// phantoms/ChestPhantom.h
// A synthetic chest (body area 5) built from a few parametric primitives: superquadric slabs
// (body, vertebrae, sternum), ellipsoids (lungs, heart, nodule) and swept tubes (aorta, airways,
// oesophagus, ribs, lung vessels). The demo CT, the template scan and the atlas's outlines and
// models are all drawn from the same organs, so the atlas lies on the scan's edges.
// Coordinates are millimetres in the patient frame of DICOM: x towards the patient's left,
// y towards the back, z towards the head; the body's axis is x = y = 0 and the chest spans
// z = -kChestHalfHeight .. kChestHalfHeight. Edges rise over about a millimetre (sigmoid), so
// registration metrics have a gradient. Deterministic: the seed drives the noise only.
// Plain value; const methods may run on any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace phantoms {

constexpr double kChestHalfHeight = 150;

// One painted shape: a superquadric slab, an ellipsoid or a tube along a polyline.
struct ChestPrimitive {
  enum class Kind { Slab, Ellipsoid, Tube } kind = Kind::Ellipsoid;
  std::array<double, 3> centre{};  // slab: centre of its cross-section and of its z range
  std::array<double, 3> radii{};   // slab: half-sizes in x and y, half-height in z
  double exponent = 2;             // slab cross-section: 2 an ellipse, higher a rounded box
  std::vector<std::array<double, 3>> path;  // tube: the centre line
  double radius = 0;                        // tube
};

// An organ: primitives painted with one value, in the phantom's painting order (later organs
// cover earlier ones). Organs with an empty name are fillers (fat layers, a chamber, marrow) that
// the atlas does not name.
struct ChestOrgan {
  std::string name;
  float hu = 0;
  std::vector<ChestPrimitive> parts;
};

class ChestPhantom {
 public:
  explicit ChestPhantom(uint32_t seed = 5);

  const std::vector<ChestOrgan>& Organs() const { return organs_; }
  // The index of the named organ, or -1.
  int OrganIndex(const std::string& name) const;

  // Hounsfield units of the axial slice at height z: size x size pixels of pixel_mm, row by row
  // from the front (lowest y) and, in a row, from the patient's right (lowest x); the grid is
  // centred on the body's axis. Noise (about 10 HU) included when `noise` is set.
  std::vector<float> AxialSlice(double z, int32_t size, double pixel_mm, bool noise = true) const;
  // How much of organ `organ` shows in each pixel of that slice (0..1): its own cover less what
  // the organs painted after it cover, so that the atlas traces the edges the scan shows.
  std::vector<float> OrganCoverage(int32_t organ, double z, int32_t size, double pixel_mm) const;
  // OrganCoverage of every organ at once, in the order of Organs(): each organ's cover is
  // painted once instead of once per earlier organ. Their sum is the body's cover. `covers` is
  // kept by the caller from slice to slice (same size and pixel): only each organ's box, outside
  // which its cover is 0, is cleared and written again.
  struct ShownCover {
    std::vector<float> cover;
    int32_t x0 = 0, x1 = -1, y0 = 0, y1 = -1;  // inclusive pixel box; empty when x1 < x0
  };
  void OrganCoverages(double z, int32_t size, double pixel_mm, std::vector<ShownCover>& covers) const;

 private:
  std::vector<ChestOrgan> organs_;
  uint32_t seed_;
};

}  // namespace phantoms
