// tests/atlas/TenSliceArea.h
// A body area of 100 x 80 x 10 with ten empty slice records of area 5, given the settings (also
// made the views' current ones) and standing on slice 4 (depth 4.5): the scene of the view handler
// tests; and square outlines to put on its records.
#pragma once

#include <memory>

#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlas/CurrentDrawSettings.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlas/SliceRecord.h"
#include "atlasviews/BodyAreaUpdate.h"

inline void MakeTenSliceArea(BodyArea& area, const std::shared_ptr<CurrentDrawSettings>& settings) {
  area.ScaleX = 100, area.ScaleY = 80, area.ScaleZ = 10;
  area.SliceStart = 0, area.SliceEnd = 9, area.SliceTotal = 10;
  for (int32_t n = 0; n < 10; ++n) {
    area.SliceRecords.push_back(std::make_unique<SliceRecord>(&area, 5, n));
    area.SliceIndex[n] = n;
  }
  area.SetSettings(settings);
  CurrentSettings() = settings;
  UpdateBodyAreaFrame(area, settings.get(), 0, false);
  area.GoToSlice(4);
}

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
