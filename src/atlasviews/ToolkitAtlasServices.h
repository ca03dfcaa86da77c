// atlasviews/ToolkitAtlasServices.h
// The program's services for the atlas's data: the toolkit's window size and busy screen, GLU's
// tessellator for crossing outlines, and mesh buffers made and deleted through the GL task queue.
// Owned by whoever runs the toolkit (the program's start-up, a test program's set-up), which
// installs it with InstallAtlasServices before any atlas data is loaded and puts the quiet services
// back before it ends. Thread rule as AtlasServices.
#pragma once

#include "atlas/AtlasServices.h"

class ToolkitAtlasServices : public AtlasServices {
 public:
  int32_t WindowWidth() const override;
  int32_t WindowHeight() const override;

  void BeginProgress(int32_t steps, const std::string& status, const std::string& detail) override;
  void StepProgress() override;
  void EndProgress() override;

  std::vector<OutlinePrimitive> FillCrossingOutline(const std::vector<Point2f>& points,
                                                    bool draw_while_filling) override;

  // The GL work is posted to the shared GL task queue and done when a context is current there.
  void MeshChanged(const std::shared_ptr<MeshBuffers>& buffers) override;
  void MeshDropped(const std::shared_ptr<MeshBuffers>& buffers) override;
};
