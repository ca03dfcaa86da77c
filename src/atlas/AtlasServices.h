// atlas/AtlasServices.h
// What the atlas's data asks of the program around it without knowing the toolkit or GL: the
// window's size (for default zooms), a progress display for long loads, the fill of an outline that
// crosses itself, and the GPU copy of a mesh. Whoever runs the toolkit installs the program's
// services (atlasviews/ToolkitAtlasServices.h); without them (a reader on its own) the window is
// 0 x 0, progress is not shown, a crossing outline has no fill and meshes stay on the CPU.
// Installing: before any thread reads the services, and back to the quiet ones after the last has
// ended. Progress and window size: GUI thread; the fill: any thread (drawing while filling: the GL
// thread); the mesh calls: any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "atlas/OutlinePrimitive.h"

struct MeshBuffers;

class AtlasServices {
 public:
  virtual ~AtlasServices() = default;

  virtual int32_t WindowWidth() const { return 0; }
  virtual int32_t WindowHeight() const { return 0; }

  // A long load: `steps` steps under the status line, one StepProgress a step, then EndProgress.
  virtual void BeginProgress(int32_t /*steps*/, const std::string& /*status*/,
                             const std::string& /*detail*/) {}
  virtual void StepProgress() {}
  virtual void EndProgress() {}

  // The fill of an outline the trapezoidation refused (it crosses itself), with the non-zero
  // winding rule; drawn as it is made when draw_while_filling. Empty when there is none.
  virtual std::vector<OutlinePrimitive> FillCrossingOutline(const std::vector<Point2f>& /*points*/,
                                                            bool /*draw_while_filling*/) {
    return {};
  }

  // The mesh in `buffers` changed: its GPU copy is made when a GL context can make it.
  virtual void MeshChanged(const std::shared_ptr<MeshBuffers>& /*buffers*/) {}
  // The mesh's owner is gone: the GPU copy's names are freed where GL can free them.
  virtual void MeshDropped(const std::shared_ptr<MeshBuffers>& /*buffers*/) {}
};

// The installed services, or the quiet ones above.
AtlasServices& TheAtlasServices();
// Installs `services` (not owned; must stay until replaced) in place of the current ones; null puts
// the quiet ones back.
void InstallAtlasServices(AtlasServices* services);
