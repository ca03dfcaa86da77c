// atlasviews/BodyAreaPictures.h
// The pictures the views keep of one body area between frames: the 3D view's models and the axial
// view's models, each made at its view's first frame. Held by the scene's views (SceneViews) and
// dropped with the area; GL thread.
#pragma once

#include <memory>

#include "atlasviews/PassLayer.h"
#include "atlasviews/ViewPicture.h"

struct BodyAreaPictures {
  std::shared_ptr<ViewPicture> models3D;
  std::shared_ptr<PassLayer> axialModels;
};
