#include "phantoms/ChestPhantom.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace phantoms {
namespace {

using Point = std::array<double, 3>;
using Kind = ChestPrimitive::Kind;

// Beyond this distance (mm) from an edge a point counts as fully in or out: no exp() there.
constexpr double kEdgeReach = 3;
// The edge's sigmoid scale (mm): 10 % to 90 % over about two millimetres.
constexpr double kEdgeScale = 0.45;

ChestPrimitive Slab(Point centre, Point radii, double exponent = 2) {
  ChestPrimitive p;
  p.kind = Kind::Slab, p.centre = centre, p.radii = radii, p.exponent = exponent;
  return p;
}

ChestPrimitive Ellipsoid(Point centre, Point radii) {
  ChestPrimitive p;
  p.kind = Kind::Ellipsoid, p.centre = centre, p.radii = radii;
  return p;
}

ChestPrimitive Tube(std::vector<Point> path, double radius) {
  ChestPrimitive p;
  p.kind = Kind::Tube, p.path = std::move(path), p.radius = radius;
  return p;
}

double SegmentDistance(double x, double y, double z, const Point& a, const Point& b) {
  const double abx = b[0] - a[0], aby = b[1] - a[1], abz = b[2] - a[2];
  const double apx = x - a[0], apy = y - a[1], apz = z - a[2];
  const double length2 = abx * abx + aby * aby + abz * abz;
  const double t = length2 > 0 ? std::clamp((apx * abx + apy * aby + apz * abz) / length2, 0.0, 1.0) : 0;
  const double dx = apx - t * abx, dy = apy - t * aby, dz = apz - t * abz;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A primitive cut down to one slice: what it needs to answer distances at height z, and the
// box (mm) it can reach. A tube is cut into one part per segment, each with its own small box.
struct SlicePart {
  const ChestPrimitive* primitive = nullptr;
  Point a{}, b{};  // tube: the segment
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  double insideX = 0, insideY = 0;  // slab: a box about the centre that lies well inside
};

// Approximate signed distance (mm, negative inside) from the primitive's surface.
double Distance(const SlicePart& part, double x, double y, double z) {
  const ChestPrimitive& p = *part.primitive;
  switch (p.kind) {
    case Kind::Slab: {
      const double dz = std::abs(z - p.centre[2]) - p.radii[2];
      const double ax = std::abs(x - p.centre[0]), ay = std::abs(y - p.centre[1]);
      if (ax < part.insideX && ay < part.insideY && dz < -kEdgeReach) return -kEdgeReach;
      const double n = p.exponent;
      const double q = std::pow(std::pow(ax / p.radii[0], n) + std::pow(ay / p.radii[1], n), 1 / n);
      return std::max((q - 1) * std::min(p.radii[0], p.radii[1]), dz);
    }
    case Kind::Ellipsoid: {
      // k0 (k0 - 1) / k1: near the true distance close to the surface, for flat shapes too.
      double k0 = 0, k1 = 0;
      const double d[3] = {x - p.centre[0], y - p.centre[1], z - p.centre[2]};
      for (int i = 0; i < 3; ++i) {
        k0 += (d[i] / p.radii[i]) * (d[i] / p.radii[i]);
        k1 += (d[i] / (p.radii[i] * p.radii[i])) * (d[i] / (p.radii[i] * p.radii[i]));
      }
      k0 = std::sqrt(k0), k1 = std::sqrt(k1);
      return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min({p.radii[0], p.radii[1], p.radii[2]});
    }
    case Kind::Tube:
      return SegmentDistance(x, y, z, part.a, part.b) - p.radius;
  }
  return std::numeric_limits<double>::max();
}

// The parts of a primitive that reach height z.
void CutAt(const ChestPrimitive& p, double z, std::vector<SlicePart>& parts) {
  const double reach = kEdgeReach;
  if (p.kind != Kind::Tube) {
    if (std::abs(z - p.centre[2]) > p.radii[2] + reach) return;
    SlicePart part;
    part.primitive = &p;
    part.minX = p.centre[0] - p.radii[0] - reach, part.maxX = p.centre[0] + p.radii[0] + reach;
    part.minY = p.centre[1] - p.radii[1] - reach, part.maxY = p.centre[1] + p.radii[1] + reach;
    // Inside 0.6 of both half-sizes a superquadric of exponent 2 or more is at least 0.15 of the
    // smaller half-size deep: well past the edge for every slab here.
    if (p.kind == Kind::Slab && 0.15 * std::min(p.radii[0], p.radii[1]) > reach)
      part.insideX = 0.6 * p.radii[0], part.insideY = 0.6 * p.radii[1];
    parts.push_back(part);
    return;
  }
  // A point within `margin` of the segment has its nearest segment point within `margin` in z:
  // only that stretch of the segment can reach the slice.
  const double margin = p.radius + reach;
  for (std::size_t i = 0; i + 1 < p.path.size(); ++i) {
    const Point &a = p.path[i], &b = p.path[i + 1];
    double t0 = 0, t1 = 1;
    if (a[2] != b[2]) {
      t0 = (z - margin - a[2]) / (b[2] - a[2]), t1 = (z + margin - a[2]) / (b[2] - a[2]);
      if (t0 > t1) std::swap(t0, t1);
      t0 = std::max(t0, 0.0), t1 = std::min(t1, 1.0);
      if (t0 > t1) continue;
    } else if (std::abs(z - a[2]) > margin) {
      continue;
    }
    SlicePart part;
    part.primitive = &p, part.a = a, part.b = b;
    const double x0 = a[0] + t0 * (b[0] - a[0]), x1 = a[0] + t1 * (b[0] - a[0]);
    const double y0 = a[1] + t0 * (b[1] - a[1]), y1 = a[1] + t1 * (b[1] - a[1]);
    part.minX = std::min(x0, x1) - margin, part.maxX = std::max(x0, x1) + margin;
    part.minY = std::min(y0, y1) - margin, part.maxY = std::max(y0, y1) + margin;
    parts.push_back(part);
  }
}

double Cover(double distance) {
  if (distance >= kEdgeReach) return 0;
  if (distance <= -kEdgeReach) return 1;
  return 1 / (1 + std::exp(distance / kEdgeScale));
}

// How much of an organ covers each pixel of the slice grid (0..1), within the pixel box that
// its parts can reach; outside that box it covers nothing. The buffer is kept from organ to
// organ and only the last box is cleared, since filling whole slices dominated the run time.
struct SliceCover {
  std::vector<float> cover;
  int32_t x0 = 0, x1 = -1, y0 = 0, y1 = -1;  // inclusive; empty when x1 < x0
};

void OrganCover(const ChestOrgan& organ, double z, int32_t size, double pixel_mm, SliceCover& out) {
  out.cover.resize(static_cast<std::size_t>(size) * size);
  for (int32_t row = out.y0; row <= out.y1; ++row)
    std::fill_n(out.cover.data() + static_cast<std::size_t>(row) * size + out.x0, out.x1 - out.x0 + 1, 0.0f);
  out.x0 = out.y0 = size, out.x1 = out.y1 = -1;
  const double origin = -(size - 1) / 2.0 * pixel_mm;
  std::vector<SlicePart> parts;
  for (const ChestPrimitive& p : organ.parts) CutAt(p, z, parts);
  for (const SlicePart& part : parts) {
    const auto first = [&](double mm) { return std::max(0, static_cast<int32_t>(std::floor((mm - origin) / pixel_mm))); };
    const auto last = [&](double mm) { return std::min(size - 1, static_cast<int32_t>(std::ceil((mm - origin) / pixel_mm))); };
    const int32_t x0 = first(part.minX), x1 = last(part.maxX), y0 = first(part.minY), y1 = last(part.maxY);
    if (x0 > x1 || y0 > y1) continue;
    out.x0 = std::min(out.x0, x0), out.x1 = std::max(out.x1, x1);
    out.y0 = std::min(out.y0, y0), out.y1 = std::max(out.y1, y1);
    for (int32_t row = y0; row <= y1; ++row) {
      float* line = out.cover.data() + static_cast<std::size_t>(row) * size;
      const double y = origin + row * pixel_mm;
      for (int32_t column = x0; column <= x1; ++column) {
        if (line[column] >= 1) continue;
        const double value = Cover(Distance(part, origin + column * pixel_mm, y, z));
        line[column] = std::max(line[column], static_cast<float>(value));
      }
    }
  }
}

std::vector<Point> Rib(double side, double top) {
  // Around the chest wall from beside the spine to the front, dropping as it goes forward.
  std::vector<Point> path;
  for (int degrees = 75; degrees >= -65; degrees -= 10) {
    const double angle = degrees * M_PI / 180;
    path.push_back({side * 142 * std::cos(angle), 94 * std::sin(angle), top - 30.0 * (75 - degrees) / 140});
  }
  return path;
}

std::vector<ChestOrgan> BuildOrgans() {
  const double h = kChestHalfHeight + 10;  // shapes that run through the whole chest
  std::vector<ChestOrgan> organs;
  organs.push_back({"Body outline", -100, {Slab({0, 0, 0}, {165, 115, h}, 2.6)}});
  organs.push_back({"", 40, {Slab({0, 0, 0}, {152, 102, h}, 2.6)}});  // soft tissue under the fat
  organs.push_back({"", -80, {Slab({0, -10, 0}, {50, 60, h})}});       // mediastinal fat
  organs.push_back({"Right lung", -850, {Ellipsoid({-66, 3, 15}, {55, 76, 125})}});
  organs.push_back({"Left lung", -850, {Ellipsoid({64, 3, 10}, {52, 74, 120})}});
  ChestOrgan vessels{"Pulmonary vessels", 40, {}};
  for (double side : {-1.0, 1.0})
    for (const Point& end : {Point{70, -35, 55}, Point{82, 25, -35}, Point{88, 40, 60}, Point{60, -40, -40}})
      vessels.parts.push_back(Tube({{side * 28, 0, 10}, {side * end[0], end[1], end[2]}}, 2.5));
  organs.push_back(vessels);
  organs.push_back({"Heart", 40, {Ellipsoid({18, -30, -60}, {62, 52, 58})}});
  organs.push_back({"", 130, {Ellipsoid({22, -30, -60}, {38, 30, 36})}});  // the contrast-filled chamber
  organs.push_back(
      {"Aorta", 250, {Tube({{14, -30, -30}, {14, -30, 35}, {22, -12, 62}, {30, 15, 65}, {32, 38, 45}, {32, 42, -h}}, 12)}});
  organs.push_back({"Trachea", -1000, {Tube({{0, -5, h}, {0, 0, 45}}, 9)}});
  organs.push_back({"Right main bronchus", -1000, {Tube({{0, 0, 45}, {-38, 8, 20}, {-55, 10, 5}}, 6)}});
  organs.push_back({"Left main bronchus", -1000, {Tube({{0, 0, 45}, {42, 10, 18}, {58, 12, 0}}, 6)}});
  organs.push_back({"Oesophagus", 40, {Tube({{-5, 25, h}, {-5, 25, -h}}, 8)}});
  ChestOrgan spine{"Spine", 700, {}}, marrow{"", 250, {}};
  for (double centre = -kChestHalfHeight + 12.5; centre < h; centre += 25) {
    spine.parts.push_back(Slab({0, 65, centre}, {21, 18, 11}, 2.2));
    spine.parts.push_back(Slab({0, 100, centre}, {6, 16, 9}, 2.5));  // the spinous process
    marrow.parts.push_back(Slab({0, 65, centre}, {16, 13, 8.5}, 2.2));
  }
  organs.push_back(spine);
  organs.push_back(marrow);
  ChestOrgan ribs{"Ribs", 700, {}};
  for (double side : {-1.0, 1.0})
    for (int rib = 0; rib < 10; ++rib) ribs.parts.push_back(Tube(Rib(side, 125 - 24.0 * rib), 5));
  organs.push_back(ribs);
  organs.push_back({"Sternum", 600, {Slab({0, -93, 15}, {16, 6, 85}, 3)}});
  organs.push_back({"Pulmonary nodule", 40, {Ellipsoid({-72, -12, 70}, {10, 10, 10})}});
  return organs;
}

}  // namespace

ChestPhantom::ChestPhantom(uint32_t seed) : organs_(BuildOrgans()), seed_(seed) {}

int ChestPhantom::OrganIndex(const std::string& name) const {
  for (std::size_t i = 0; i < organs_.size(); ++i)
    if (organs_[i].name == name) return static_cast<int>(i);
  return -1;
}

std::vector<float> ChestPhantom::AxialSlice(double z, int32_t size, double pixel_mm, bool noise) const {
  std::vector<float> hu(static_cast<std::size_t>(size) * size, -1000.0f);
  SliceCover c;
  for (const ChestOrgan& organ : organs_) {
    OrganCover(organ, z, size, pixel_mm, c);
    for (int32_t row = c.y0; row <= c.y1; ++row)
      for (int32_t column = c.x0; column <= c.x1; ++column) {
        const std::size_t i = static_cast<std::size_t>(row) * size + column;
        hu[i] += c.cover[i] * (organ.hu - hu[i]);
      }
  }
  if (noise) {
    // One stream per slice height, so that any subset of slices comes out the same; the sum of
    // four uniform values is near enough to normal noise (standard deviation about 10 HU).
    uint32_t state = seed_ * 2654435761u + static_cast<uint32_t>(std::lround(z * 16) + 100000);
    if (state == 0) state = 1;
    const auto next = [&state] {
      state ^= state << 13, state ^= state >> 17, state ^= state << 5;
      return static_cast<float>(state) * (1.0f / 4294967296.0f);
    };
    for (float& value : hu) value += (next() + next() + next() + next() - 2.0f) * 17.3f;
  }
  return hu;
}

std::vector<float> ChestPhantom::OrganCoverage(int32_t organ, double z, int32_t size, double pixel_mm) const {
  SliceCover own, c;
  OrganCover(organs_.at(static_cast<std::size_t>(organ)), z, size, pixel_mm, own);
  for (std::size_t later = static_cast<std::size_t>(organ) + 1; later < organs_.size() && own.x0 <= own.x1; ++later) {
    OrganCover(organs_[later], z, size, pixel_mm, c);
    for (int32_t row = std::max(c.y0, own.y0); row <= std::min(c.y1, own.y1); ++row)
      for (int32_t column = std::max(c.x0, own.x0); column <= std::min(c.x1, own.x1); ++column) {
        const std::size_t i = static_cast<std::size_t>(row) * size + column;
        own.cover[i] *= 1 - c.cover[i];
      }
  }
  return own.cover;
}

void ChestPhantom::OrganCoverages(double z, int32_t size, double pixel_mm, std::vector<ShownCover>& covers) const {
  const std::size_t count = organs_.size(), pixels = static_cast<std::size_t>(size) * size;
  covers.resize(count);
  // From the last organ painted to the first: `open` is how much of each pixel the later organs
  // leave uncovered.
  std::vector<float> open(pixels, 1.0f);
  SliceCover c;
  for (std::size_t organ = count; organ-- > 0;) {
    OrganCover(organs_[organ], z, size, pixel_mm, c);
    ShownCover& shown = covers[organ];
    if (shown.cover.size() != pixels) {
      shown.cover.assign(pixels, 0.0f);
    } else {
      for (int32_t row = shown.y0; row <= shown.y1; ++row)
        std::fill_n(shown.cover.data() + static_cast<std::size_t>(row) * size + shown.x0, shown.x1 - shown.x0 + 1, 0.0f);
    }
    shown.x0 = c.x0, shown.x1 = c.x1, shown.y0 = c.y0, shown.y1 = c.y1;
    for (int32_t row = c.y0; row <= c.y1; ++row)
      for (int32_t column = c.x0; column <= c.x1; ++column) {
        const std::size_t i = static_cast<std::size_t>(row) * size + column;
        shown.cover[i] = c.cover[i] * open[i];
        open[i] *= 1 - c.cover[i];
      }
  }
}

}  // namespace phantoms
