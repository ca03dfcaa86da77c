#include "tools/ScreenshotSeries.h"

#include <memory>

#include "atlas/BodyArea.h"
#include "atlasviews/DataDazo.h"
#include "core/FileHelpers.h"
#include "core/FolderScan.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/StringHelpers.h"
#include "platform/FileSystem.h"
#include "tools/CaptureScreenshot.h"

namespace {
constexpr int32_t kRotationStepDegrees = 6;
constexpr int32_t kFullTurnDegrees = 360;
const char* const kShotMark = "Screen ";

// The open body area, or null without a scene owner or area.
BodyArea* OpenBodyArea() {
  DataDazo* scene = TheDataDazo();
  return scene != nullptr ? scene->CurrentBodyArea() : nullptr;
}

// The start of every series: the counter from 0, a folder to write into, a first frame.
void BeginSeries(const std::string& folder, const RenderNowHook& renderNow) {
  ScreenshotCounter() = 0;
  CreateDirectoryPath(folder + "/");
  renderNow(nullptr);
}
}  // namespace

std::string SeriesFolder(const std::string& typed) {
  std::string folder = CleanPath(typed);
  if (folder.empty() || folder.front() != '/') {
    for (const std::string& component : Split(folder, '/'))
      if (component == "..") return "";
    folder = JoinPath(BaseFolder(), folder);
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

void DeleteEarlierShots(const std::string& folder) {
  DirectoryNode listing;
  ScanDirectoryTree(listing, folder, false, kShotMark);
  for (const std::string& path : listing.files) {
    // Only the program's own shots go: a user's file that merely holds "Screen " stays.
    if (!IsScreenshotFileName(FileNameOf(path))) continue;
    if (platform::RemoveFile(path)) Log("Deleted earlier shot: " + path);
  }
}

void CaptureSliceSeries(const std::string& folder, const RenderNowHook& renderNow) {
  BodyArea* area = OpenBodyArea();
  if (area == nullptr) return;
  BeginSeries(folder, renderNow);
  const auto shoot = [&folder] { CaptureScreenshot(folder.c_str()); };
  area->GoToSlice(area->LastSliceNumber());
  renderNow(nullptr);
  const int32_t first = area->FirstSliceNumber();
  // An area without slices has no first slice to reach, and a step that stays where it is ends
  // the walk as well: the loop always ends.
  for (int32_t current = area->CurrentSliceNumber(); first >= 0;) {
    renderNow(shoot);
    if (current == first) break;
    const int32_t reached = area->SliceDown();
    if (reached == current) break;
    current = reached;
  }
  renderNow(nullptr);
}

void CaptureRotationSeries(const std::string& folder, const RenderNowHook& renderNow) {
  BodyArea* area = OpenBodyArea();
  const std::shared_ptr<CurrentDrawSettings> settings =
      TheDataDazo() ? TheDataDazo()->DrawSettings() : nullptr;
  if (area == nullptr || !settings) return;
  BeginSeries(folder, renderNow);
  const auto shoot = [&folder] { CaptureScreenshot(folder.c_str()); };
  for (int32_t angle = 0; angle < kFullTurnDegrees; angle += kRotationStepDegrees) {
    settings->Rotate3DHorizontalDegrees = angle;
    renderNow(shoot);
  }
  renderNow(nullptr);
}
