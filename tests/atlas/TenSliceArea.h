// tests/atlas/TenSliceArea.h
// A body area of 100 x 80 x 10 with ten empty slice records of area 5, given the settings and
// standing on slice 4 (depth 4.5): the scene of the view handler tests, with a scene over it to
// hand them; and square outlines to put on its records.
#pragma once

#include <memory>

#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlas/CurrentDrawSettings.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlas/SliceRecord.h"
#include "atlasviews/BodyAreaUpdate.h"
#include "atlasviews/Camera.h"
#include "atlasviews/Scene.h"

// `views`: the scene's, which the area's first frame starts.
inline void MakeTenSliceArea(BodyArea& area, const std::shared_ptr<CurrentDrawSettings>& settings,
                             SceneViews& views) {
  area.ScaleX = 100, area.ScaleY = 80, area.ScaleZ = 10;
  area.SliceStart = 0, area.SliceEnd = 9, area.SliceTotal = 10;
  for (int32_t n = 0; n < 10; ++n) {
    area.SliceRecords.push_back(std::make_unique<SliceRecord>(&area, 5, n));
    area.SliceIndex[n] = n;
  }
  area.SetSettings(settings);
  UpdateBodyAreaFrame(area, views, settings.get(), 0, false);
  area.GoToSlice(4);
}

// A scene over a body area it does not own, with the given settings (and a camera when set).
class SceneOverArea : public Scene {
 public:
  SceneOverArea(BodyArea& area, std::shared_ptr<CurrentDrawSettings> settings) {
    bodyArea = &area;
    drawSettings = std::move(settings);
  }
  ~SceneOverArea() override { bodyArea = nullptr; }
  void SetCamera(std::shared_ptr<::Camera> made) { camera = std::move(made); }
};

// A square outline of the structure on the slice record, in the given layer (in AllOutlines).
inline BezierObject* AddSquareOutline(SliceRecord& record, int32_t uid, int32_t layer, float x0, float y0,
                                      float side) {
  BezierObject* outline = MakeOutline();
  outline->Uid = uid;
  outline->Layer = layer;
  outline->Points = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
  outline->ComputeBounds(0, 1);
  outline->State = ObjectStateRegistry::GetOrCreate(uid);
  outline->State->Layer = layer;
  outline->State->AddOutline(outline);
  record.AddOutline(outline);
  return outline;
}
