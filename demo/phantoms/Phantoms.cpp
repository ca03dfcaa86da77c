/*
 * Fills test volumes by formula, in voxel units, with x running fastest, then y, then z. Each
 * builder gets its size and storage from Empty, directly or through SmoothSphere, then writes the
 * voxels in storage order. The two smooth shapes work backwards: they undo the placement for each
 * grid point and evaluate the shape there, so a moved phantom is exact rather than resampled.
 */
#include "phantoms/Phantoms.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace phantoms {
namespace {
PhantomVolume Empty(int32_t width, int32_t height, int32_t depth) {
  PhantomVolume volume;
  volume.width = width;
  volume.height = height;
  volume.depth = depth;
  // The cast comes first so that the whole product is computed as std::size_t, not in 32 bits.
  volume.voxels.assign(static_cast<std::size_t>(width) * height * depth, 0.0f);
  return volume;
}

double Sigmoid(double t) { return 1.0 / (1.0 + std::exp(-t)); }
}  // namespace

PhantomVolume SmoothSphere(int32_t width, int32_t height, int32_t depth,
                           const Placement& placement) {
  PhantomVolume volume = Empty(width, height, depth);
  const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0, cz = (depth - 1) / 2.0;
  // With a smallest side of 64 the radius is 19.2, the edge 2.4 and the blob's sigma 6.4; the
  // floors of 1 voxel keep small grids from getting a hard step.
  const double radius = 0.3 * std::min({width, height, depth});
  const double edge = std::max(1.0, radius / 8);  // voxels over which the edge rises
  const double blob_sigma = std::max(1.0, radius / 3);
  const double cosine = std::cos(placement.angle_z), sine = std::sin(placement.angle_z);
  std::size_t i = 0;
  for (int32_t z = 0; z < depth; ++z) {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x, ++i) {
        // Map the grid point back into the content's own frame: unshift, unturn, unstretch.
        const double px = x - cx - placement.shift[0], py = y - cy - placement.shift[1],
                     pz = z - cz - placement.shift[2];
        // Turning by the negative angle undoes the placement's turn; the scale must not be zero.
        const double ux = (cosine * px + sine * py) / placement.scale;
        const double uy = (-sine * px + cosine * py) / placement.scale;
        const double uz = pz / placement.scale;
        const double distance = std::sqrt(ux * ux + uy * uy + uz * uz);
        // The surface itself gets 0.4, half the height; half an edge width inside gives about 0.70
        // and half outside about 0.10.
        const double sphere = 0.8 * Sigmoid((radius - distance) / edge * 4);
        // The blob sits off-centre so that turning the phantom changes it.
        const double bx = ux - radius / 2, by = uy - radius / 4;
        const double blob =
            0.4 * std::exp(-(bx * bx + by * by + uz * uz) / (2 * blob_sigma * blob_sigma));
        // At the blob's centre the sum would reach about 0.8 + 0.4 = 1.2, so the clamp leaves a
        // flat top there.
        volume.voxels[i] = static_cast<float>(std::min(1.0, sphere + blob));
      }
    }
  }
  return volume;
}

PhantomVolume SmoothBlobs(int32_t width, int32_t height, int32_t depth,
                          const AffinePlacement& placement) {
  PhantomVolume volume = Empty(width, height, depth);
  const double size = std::min({width, height, depth});
  struct Blob {
    double x, y, z, sigma, peak;  // place and width as fractions of the grid's smallest side
  };
  // Places count from the grid's centre: at size 64 the first blob sits at (-8.96, -6.4, -3.2)
  // with sigma 7.68.
  const Blob blobs[] = {{-0.14, -0.10, -0.05, 0.12, 0.50},
                        {0.17, 0.05, 0.10, 0.08, 0.35},
                        {0.00, 0.20, -0.13, 0.06, 0.45}};
  // The inverse of the placement's matrix takes grid points back to the content.
  const auto& m = placement.matrix;
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  double inverse[3][3];
  // Cofactors over the determinant: the cyclic indices supply the alternating signs, and reading m
  // with r and c swapped gives the transpose. The matrix must be invertible, since det divides.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      inverse[r][c] = (m[(c + 1) % 3][(r + 1) % 3] * m[(c + 2) % 3][(r + 2) % 3] -
                       m[(c + 1) % 3][(r + 2) % 3] * m[(c + 2) % 3][(r + 1) % 3]) / det;
  const double centre[3] = {(width - 1) / 2.0, (height - 1) / 2.0, (depth - 1) / 2.0};
  std::size_t i = 0;
  for (int32_t z = 0; z < depth; ++z) {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x, ++i) {
        // The shift comes off before the inverse is applied, because the placement applies its
        // matrix about the centre first and shifts afterwards.
        const double p[3] = {x - centre[0] - placement.shift[0], y - centre[1] - placement.shift[1],
                             z - centre[2] - placement.shift[2]};
        double u[3];
        for (int r = 0; r < 3; ++r) u[r] = inverse[r][0] * p[0] + inverse[r][1] * p[1] + inverse[r][2] * p[2];
        double value = 0;
        for (const Blob& blob : blobs) {
          const double dx = u[0] - blob.x * size, dy = u[1] - blob.y * size, dz = u[2] - blob.z * size;
          const double sigma = blob.sigma * size;
          value += blob.peak * std::exp(-(dx * dx + dy * dy + dz * dz) / (2 * sigma * sigma));
        }
        volume.voxels[i] = static_cast<float>(value);
      }
    }
  }
  return volume;
}

PhantomVolume Constant(int32_t width, int32_t height, int32_t depth, float value) {
  PhantomVolume volume = Empty(width, height, depth);
  volume.voxels.assign(volume.voxels.size(), value);
  return volume;
}

PhantomVolume Ramp(int32_t width, int32_t height, int32_t depth) {
  PhantomVolume volume = Empty(width, height, depth);
  // Each voxel holds its own index: in a 4 x 3 x 2 grid, (1, 2, 1) holds 1 + 4 * (2 + 3 * 1) = 21.
  // Above 16777216 a float no longer tells all neighbouring indices apart.
  for (std::size_t i = 0; i < volume.voxels.size(); ++i) volume.voxels[i] = static_cast<float>(i);
  return volume;
}

PhantomVolume Noise(int32_t width, int32_t height, int32_t depth, uint32_t seed) {
  PhantomVolume volume = Empty(width, height, depth);
  std::mt19937 generator(seed);
  // The generator's sequence is fixed by the standard but this distribution's is not, so another
  // standard library may give other values for the same seed.
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  for (float& value : volume.voxels) value = uniform(generator);
  return volume;
}

PhantomVolume TwoChannel(int32_t width, int32_t height, int32_t depth) {
  const PhantomVolume sphere = SmoothSphere(width, height, depth);
  // The copy brings the dimensions along, while the separate source keeps interleaving from
  // overwriting values still to be read: the first step already writes element 1.
  PhantomVolume volume = sphere;
  volume.channels = 2;
  volume.voxels.resize(sphere.voxels.size() * 2);
  for (std::size_t i = 0; i < sphere.voxels.size(); ++i) {
    volume.voxels[2 * i] = sphere.voxels[i];
    volume.voxels[2 * i + 1] = 1.0f - sphere.voxels[i];
  }
  return volume;
}

}  // namespace phantoms
