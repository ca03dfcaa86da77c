// Where the scene's 2D and 3D views lie in the window, and where the slice lands once fitted.
#include "atlasviews/SceneViewLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "KeyScene.h"
#include "atlas/BodyArea.h"
#include "atlas/CurrentDrawSettings.h"
#include "support/ScopedGuiState.h"

namespace {

bool Disjoint(const ViewRect& a, const ViewRect& b) {
  return a.Right() <= b.left || b.Right() <= a.left || a.Bottom() <= b.top || b.Bottom() <= a.top;
}

bool Inside(const ViewRect& inner, const ViewRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.Right() <= outer.Right() &&
         inner.Bottom() <= outer.Bottom();
}

// The window rectangle the fitted slice covers: the view zooms about the slice's centre c, so a
// slice point p lands at pan + c + s (p - c).
struct Extent {
  double left, top, right, bottom;
};
Extent FittedSlice(double width, double height, const ViewRect& rect) {
  BodyArea area;
  area.ScaleX = width;
  area.ScaleY = height;
  CurrentDrawSettings settings;
  area.Fit2DView(settings, rect.left, rect.top, rect.Right(), rect.Bottom());
  const double sx = (settings.Zoom2DHorizontalStretch + 0.5f) * settings.Zoom2D;
  const double sy = (settings.Zoom2DVerticalStretch + 0.5f) * settings.Zoom2D;
  const double left = settings.TranslateX2D + width / 2 - sx * width / 2;
  const double top = settings.TranslateY2D + height / 2 - sy * height / 2;
  return {left, top, left + sx * width, top + sy * height};
}

}  // namespace

// The 3D view took the window's lower-right quarter over the slice, whose right part (the
// patient's left chest) it cut away. Now, at every window size the size form can give (no side
// below 512, the window no narrower than 912), the slice is fitted beside the quarter and neither
// covers the other.
TEST(SceneViewLayout, TheSliceIsFittedBesideTheThreeDViewAtEveryWindowSize) {
  const struct {
    int32_t width, height;
  } sizes[] = {{912, 512}, {1024, 768}, {1280, 800}, {1500, 950}, {1920, 1080}, {912, 2000}, {3840, 512}, {2560, 2400}};
  const struct {
    double width, height;
  } slices[] = {{358.4, 358.4}, {400, 300}, {100, 400}, {500, 120}};
  for (const auto& size : sizes)
    for (const auto& slice : slices) {
      SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + ", slice " +
                   std::to_string(slice.width) + " x " + std::to_string(slice.height));
      // The room the docked forms leave: right of the area preview, below the master form and the
      // area-of-interest bar.
      const ViewRect room{128, 64, size.width - 128, size.height - 64};
      const SceneViewRects rects =
          LayOutSceneViews(size.width, size.height, room, {true, true}, slice.width, slice.height);
      EXPECT_EQ(rects.model3D, (ViewRect{size.width / 2, size.height / 2, size.width - size.width / 2,
                                         size.height - size.height / 2}))
          << "the 3D view keeps the lower-right quarter";
      EXPECT_FALSE(rects.slice.Empty());
      EXPECT_TRUE(Inside(rects.slice, room));
      EXPECT_TRUE(Disjoint(rects.slice, rects.model3D));

      const Extent fitted = FittedSlice(slice.width, slice.height, rects.slice);
      EXPECT_GE(fitted.left, rects.slice.left - 1e-6);
      EXPECT_GE(fitted.top, rects.slice.top - 1e-6);
      EXPECT_LE(fitted.right, rects.slice.Right() + 1e-3) << "the whole slice in its part";
      EXPECT_LE(fitted.bottom, rects.slice.Bottom() + 1e-3);
      const bool clear_of_3d = fitted.right <= rects.model3D.left + 1e-3 || fitted.bottom <= rects.model3D.top + 1e-3;
      EXPECT_TRUE(clear_of_3d) << "the slice ends at " << fitted.right << ", " << fitted.bottom;

      // Of the column left of the quarter and the band above it, the slice takes the one that
      // shows it larger.
      const double column = std::min((size.width / 2 - room.left) / slice.width, room.height / slice.height);
      const double band = std::min(room.width / slice.width, (size.height / 2 - room.top) / slice.height);
      EXPECT_NEAR(fitted.right - fitted.left, std::max(column, band) * slice.width, slice.width * 1e-5);
    }
}

// view shown          -> slice part      3D part
//   2D only           -> the room        none
//   3D only           -> none            the whole window
//   neither           -> none            none
// In a case the info panel docks at the window's right edge, and the 3D view took the window's
// lower-right quarter behind it. The room leaves the panel out, and the 3D view stands left of
// it, with the slice beside or above it.
// Moved left by the whole panel's width, the quarter left the slice a column 140 pixels wide or a
// band 250 high: after the alignment tool (2D and 3D switched on again with the panel shown) the
// demo's slice came back a picture of 250 pixels in a room of 780 x 650. The 3D view now moves no
// further left than the room's middle and narrows there: the slice gets the column of half the
// room beside it.
TEST(SceneViewLayout, TheThreeDViewStandsLeftOfAFormDockedAtTheRight) {
  const struct {
    int w, h, panel;
  } sizes[] = {{1280, 800, 350}, {1280, 800, 500}, {1500, 950, 350}, {1024, 768, 350}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h) + ", panel " +
                 std::to_string(size.panel));
    const ViewRect room{0, 150, size.w - size.panel, size.h - 150};
    const SceneViewRects rects = LayOutSceneViews(size.w, size.h, room, {true, true}, 358.4, 358.4);
    EXPECT_EQ(rects.model3D.Right(), room.Right()) << "clear of the panel";
    EXPECT_EQ(rects.model3D.Bottom(), size.h);
    EXPECT_EQ(rects.model3D.width, std::min(size.w - size.w / 2, room.width - room.width / 2))
        << "a quarter of the window wide, or half the room where that is narrower";
    EXPECT_TRUE(Inside(rects.slice, room));
    EXPECT_TRUE(Disjoint(rects.slice, rects.model3D));
    const Extent fitted = FittedSlice(358.4, 358.4, rects.slice);
    EXPECT_GE(fitted.right - fitted.left, std::min(room.width / 2, room.height) - 0.01)
        << "the slice at least as wide as half the room";
  }
}

TEST(SceneViewLayout, AViewShownAloneTakesAllItsRoom) {
  const ViewRect room{128, 64, 1024 - 128, 768 - 64};
  const struct {
    ShownViews shown;
    ViewRect slice, model3D;
  } cases[] = {
      {{true, false}, room, {}},
      {{false, true}, {}, {0, 0, 1024, 768}},
      {{false, false}, {}, {}},
  };
  for (const auto& c : cases) {
    const SceneViewRects rects = LayOutSceneViews(1024, 768, room, c.shown, 400, 300);
    EXPECT_EQ(rects.slice, c.slice) << c.shown.slice << c.shown.model3D;
    EXPECT_EQ(rects.model3D, c.model3D) << c.shown.slice << c.shown.model3D;
  }
}

// The slice was fitted once, for the whole room, whichever views were on: switching the 3D view on
// later put it over the slice. Now the scene keeps the room and fits the slice again when a main
// view is switched on or off, and leaves the user's zoom alone otherwise.
TEST(SceneViewLayout, TheSceneFitsTheSliceAgainWhenTheThreeDViewIsSwitchedOnOrOff) {
  ScopedGuiState gui(nullptr, 1024, 768);
  KeyScene scene;  // a slice of 300 x 400
  CurrentDrawSettings& settings = scene.Settings();
  settings.Enabled2D = true;
  settings.Enabled3D = false;
  scene.LayOutViews({128, 64, 1024 - 128, 768 - 64});
  EXPECT_FLOAT_EQ(settings.Zoom2D, 704.0f / 400) << "the whole room";
  EXPECT_TRUE(scene.ViewRects().model3D.Empty());

  settings.Enabled3D = true;
  scene.OnUpdate();
  EXPECT_FLOAT_EQ(settings.Zoom2D, 384.0f / 300) << "the column left of the 3D quarter";
  EXPECT_EQ(scene.ViewRects().model3D, (ViewRect{512, 384, 512, 384}));

  settings.Zoom2D = 5;
  scene.OnUpdate();
  EXPECT_FLOAT_EQ(settings.Zoom2D, 5) << "the user's zoom stays while no view is switched";

  settings.Enabled3D = false;
  scene.OnUpdate();
  EXPECT_FLOAT_EQ(settings.Zoom2D, 704.0f / 400) << "the whole room again";
}
