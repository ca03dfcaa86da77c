// Triangulating 10 000 seeded random simple polygons of 50 to 500 points: the outline fill
// (near-duplicate removal, the crossing test, Seidel's trapezoidation) against GLU's tessellator
// alone on the same polygons, in the same run. Target: the outline fill no slower than the
// tessellator.
#include <benchmark/benchmark.h>

#include <GL/glu.h>

#include <cstdio>
#include <random>
#include <vector>

#include "BenchmarkMain.h"
#include "RatioReporter.h"
#include "atlas/TriangulateOutline.h"
#include "atlasgen/RandomPolygons.h"

namespace {

struct Polygons {
  std::vector<std::vector<Point2f>> outlines;
  int64_t points = 0;
  Polygons() {
    // The fixed seed gives both benchmarks, and later runs with the same standard library, the
    // same polygons. Sizes and shapes draw from this one generator, so an extra draw anywhere
    // changes every polygon after it.
    std::mt19937 random(1214);
    std::uniform_int_distribution<int32_t> size(50, 500);
    outlines.reserve(10000);
    for (int32_t i = 0; i < 10000; ++i) {
      std::vector<Point2f> outline;
      for (const auto& p : atlasgen::RandomSimplePolygon(random, size(random)))
        outline.push_back({p[0], p[1]});
      // Counted before the move below, which leaves the local outline without its points.
      points += static_cast<int64_t>(outline.size());
      outlines.push_back(std::move(outline));
    }
  }
};

// Built on the first call and shared afterwards. Both benchmarks fetch it ahead of their timed
// loops, so generating the polygons isn't measured.
const Polygons& AllPolygons() {
  static const Polygons polygons;
  return polygons;
}

void OutlineFill(benchmark::State& state) {
  const Polygons& polygons = AllPolygons();
  for (auto _ : state) {
    int64_t vertices = 0;
    for (const auto& outline : polygons.outlines)
      for (const OutlinePrimitive& p : TriangulateOutline(outline, false))
        vertices += static_cast<int64_t>(p.vertices.size());
    // Using the total keeps the compiler from dropping the triangulation as unused work.
    benchmark::DoNotOptimize(vertices);
  }
}
BENCHMARK(OutlineFill)->Unit(benchmark::kMillisecond);

// The anchor: the tessellator with callbacks that only collect the vertices, as a caller of GLU
// would write them.
std::vector<float> collected;
// The pointer is the one given to gluTessVertex or set by Combine, and both lead to three doubles.
// Only x and y are kept.
void GLAPIENTRY CollectVertex(void* data) {
  const auto* xyz = static_cast<const GLdouble*>(data);
  collected.push_back(static_cast<float>(xyz[0]));
  collected.push_back(static_cast<float>(xyz[1]));
}
void GLAPIENTRY IgnoreBegin(GLenum) {}
void GLAPIENTRY IgnoreEnd() {}
std::vector<std::vector<GLdouble>> combined;
// GLU asks for a new vertex where edges cross or points merge, and its data must last until the
// polygon ends. Growth of the outer vector moves the inner ones without moving their heap buffers,
// so pointers handed out earlier stay valid.
void GLAPIENTRY Combine(GLdouble coords[3], void* [4], GLfloat[4], void** out) {
  combined.push_back({coords[0], coords[1], coords[2]});
  *out = combined.back().data();
}

void GluTessellator(benchmark::State& state) {
  const Polygons& polygons = AllPolygons();
  using Callback = void(GLAPIENTRY*)();
  std::vector<GLdouble> xyz;
  for (auto _ : state) {
    int64_t vertices = 0;
    for (const auto& outline : polygons.outlines) {
      collected.clear();
      combined.clear();
      // Sized before any pointer is handed out, because GLU keeps addresses into this buffer until
      // the polygon ends.
      xyz.resize(outline.size() * 3);
      for (size_t i = 0; i < outline.size(); ++i)
        xyz[3 * i] = outline[i].x, xyz[3 * i + 1] = outline[i].y, xyz[3 * i + 2] = 0;
      // Creating, setting up and deleting the tessellator for each polygon falls inside the timed
      // loop and is part of the anchor's cost.
      GLUtesselator* tess = gluNewTess();
      gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<Callback>(&IgnoreBegin));
      gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<Callback>(&CollectVertex));
      gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<Callback>(&IgnoreEnd));
      gluTessCallback(tess, GLU_TESS_COMBINE, reinterpret_cast<Callback>(&Combine));
      gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
      gluTessBeginPolygon(tess, nullptr);
      gluTessBeginContour(tess);
      // With the normal given, GLU needn't work out a plane for points that all have z = 0.
      gluTessNormal(tess, 0, 0, 1);
      // The address is passed twice: once as the coordinates to read, once as the data
      // CollectVertex gets back.
      for (size_t i = 0; i < outline.size(); ++i) gluTessVertex(tess, &xyz[3 * i], &xyz[3 * i]);
      gluTessEndContour(tess);
      gluTessEndPolygon(tess);
      gluDeleteTess(tess);
      // Two floats make a vertex, so 12 collected floats count as 6.
      vertices += static_cast<int64_t>(collected.size() / 2);
    }
    benchmark::DoNotOptimize(vertices);
  }
}
BENCHMARK(GluTessellator)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return RunBenchmarks(
      argc, argv, &reporter,
      [] {
        // Reading the total here builds the polygons if nothing has done so yet.
        std::printf("10000 random simple polygons, %lld points in all\n",
                    static_cast<long long>(AllPolygons().points));
      },
      [&] {
        std::printf("\nRatios (time, lower is better):\n");
        // The two names must match the functions registered with BENCHMARK above.
        reporter.PrintTimeRatio("outline fill / GLU tessellator", "OutlineFill", "GluTessellator",
                                1.0);
      });
}
