// tools/ScreenshotSeries.h
// The screenshot form's series and its clean-up: one shot per slice of the open body area, from
// the last slice down to the first (2D), or one shot per 6-degree turn of the 3D view, 0 to 354
// degrees (3D), each shot written into the series folder; and the deletion of the files an
// earlier series left there. Both series run to the end inside the click, on the GUI thread; each
// frame is drawn at once through the hook the document gives, and the shot is read from the back
// buffer before that frame's swap, so that it holds the frame just drawn.
#pragma once

#include <functional>
#include <string>

class Scene;  // atlasviews/Scene.h

// Draws one frame at once; `beforeSwap`, when given, runs after the drawing and before the swap.
using RenderNowHook = std::function<void(const std::function<void()>& beforeSwap)>;

// The folder a series writes into, from the text the user typed or picked: "\" becomes "/", a
// relative path lies under the base folder, and trailing "/" are dropped. A relative path that
// climbs out of the base folder (a ".." component) gives "": no folder.
std::string SeriesFolder(const std::string& typed);

// Deletes every file directly in the folder (no subfolders, no hidden files) named as the program
// names its shots (IsScreenshotFileName), logging each one deleted; other files stay, and a file
// that cannot be deleted is skipped.
void DeleteEarlierShots(const std::string& folder);

// Nothing without a scene owner and an open body area. Otherwise the counter goes back to 0, the
// folder is made when it is missing, and the shots are taken: from the last slice down to the
// first, one shot each, for the slice series; at every 6 degrees of the horizontal 3D rotation from
// 0 to 354 (60 shots, the rotation left at 354) for the rotation series.
void CaptureSliceSeries(Scene* scene, const std::string& folder, const RenderNowHook& renderNow);
void CaptureRotationSeries(Scene* scene, const std::string& folder, const RenderNowHook& renderNow);
