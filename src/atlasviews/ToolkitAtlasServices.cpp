/*
 * Passes the atlas data's requests on to the toolkit: window size, busy screen, outline filling
 * and mesh uploads. The mesh calls do no GL work themselves but post it to the shared queue, so
 * the caller needs no current context.
 */
#include "atlasviews/ToolkitAtlasServices.h"

#include "atlas/MeshBuffers.h"
#include "atlasviews/MeshDrawing.h"
#include "atlasviews/OutlineTessellator.h"
#include "gui/BusyScreen.h"
#include "gui/GLTaskQueue.h"
#include "gui/ToolkitContext.h"
#include "platform/CurrentGLContext.h"

int32_t ToolkitAtlasServices::WindowWidth() const { return Toolkit().Window.Width; }

int32_t ToolkitAtlasServices::WindowHeight() const { return Toolkit().Window.Height; }

void ToolkitAtlasServices::BeginProgress(int32_t steps, const std::string& status,
                                         const std::string& detail) {
  GetLoadingScreen().SetStatus(steps, status, detail);
}

void ToolkitAtlasServices::StepProgress() { GetLoadingScreen().Pump(); }

void ToolkitAtlasServices::EndProgress() { GetLoadingScreen().Finish(); }

std::vector<OutlinePrimitive> ToolkitAtlasServices::FillCrossingOutline(
    const std::vector<Point2f>& points, bool draw_while_filling) {
  return TessellateOutline(points, draw_while_filling);
}

void ToolkitAtlasServices::MeshChanged(const std::shared_ptr<MeshBuffers>& buffers) {
  // The task holds its own shared pointer, which keeps the buffers alive until it has run, even if
  // the mesh has let go of them by then.
  GLTaskQueue::Shared().Post([gpu = buffers] {
    if (platform::IsGLContextCurrent()) UploadMeshBuffers(*gpu);
  });
}

void ToolkitAtlasServices::MeshDropped(const std::shared_ptr<MeshBuffers>& buffers) {
  // The buffer object must outlast its owner here, as the GL names to delete are reached through
  // it.
  GLTaskQueue::Shared().Post([gpu = buffers] {
    if (platform::IsGLContextCurrent()) DeleteMeshBuffers(*gpu);
  });
}
