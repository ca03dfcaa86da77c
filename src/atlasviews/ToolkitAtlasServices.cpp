// The program's services for the atlas's data: the toolkit's window size and busy screen, GLU's
// tessellator for crossing outlines, and mesh buffers made and deleted through the GL task queue.
// Installed before main runs by the object below; every program linking the views links this file
// (the views' library asks the linker for kToolkitAtlasServicesLinked).
#include "atlas/AtlasServices.h"
#include "atlas/MeshBuffers.h"
#include "atlasviews/MeshDrawing.h"
#include "atlasviews/OutlineTessellator.h"
#include "gui/BusyScreen.h"
#include "gui/GLTaskQueue.h"
#include "gui/ToolkitContext.h"
#include "platform/CurrentGLContext.h"

namespace {

class ToolkitAtlasServices : public AtlasServices {
 public:
  int32_t WindowWidth() const override { return Toolkit().Window.Width; }
  int32_t WindowHeight() const override { return Toolkit().Window.Height; }

  void BeginProgress(int32_t steps, const std::string& status, const std::string& detail) override {
    GetLoadingScreen().SetStatus(steps, status, detail);
  }
  void StepProgress() override { GetLoadingScreen().Pump(); }
  void EndProgress() override { GetLoadingScreen().Finish(); }

  std::vector<OutlinePrimitive> FillCrossingOutline(const std::vector<Point2f>& points,
                                                    bool draw_while_filling) override {
    return TessellateOutline(points, draw_while_filling);
  }

  void MeshChanged(const std::shared_ptr<MeshBuffers>& buffers) override {
    GLTaskQueue::Shared().Post([gpu = buffers] {
      if (platform::IsGLContextCurrent()) UploadMeshBuffers(*gpu);
    });
  }
  void MeshDropped(const std::shared_ptr<MeshBuffers>& buffers) override {
    GLTaskQueue::Shared().Post([gpu = buffers] {
      if (platform::IsGLContextCurrent()) DeleteMeshBuffers(*gpu);
    });
  }
};

struct Installer {
  Installer() {
    static ToolkitAtlasServices services;
    InstallAtlasServices(&services);
  }
};
const Installer installer;

}  // namespace

extern "C" {
// Named on the link line of every program using the views, so that the installer above is linked.
extern const int kToolkitAtlasServicesLinked;
const int kToolkitAtlasServicesLinked = 1;
}
