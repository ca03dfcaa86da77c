// A moving scan registered onto a fixed one is drawn where the registration put it: its axial
// slice through the set matches the fixed volume's slice pixel by pixel, which it does not before
// registration. Also the progress form of a run, made and released through the GL task queue.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "../registration_phantoms.h"
#include "gui/Control.h"
#include "gui/GLTaskQueue.h"
#include "gui/ProgressBarForm.h"
#include "gui/ToolkitContext.h"
#include "support/VolumeGraphicsFixture.h"
#include "volume/GLVolumeGraphics.h"
#include "volume/ImageRegistration.h"
#include "volume/RegistrationProgress.h"
#include "volume/RegistrationSettings.h"
#include "volume/VolumeImage.h"

using namespace registration_test;

namespace {

class RegisteredVolumeGLTest : public VolumeGraphicsFixture {
 protected:
  void SetUp() override {
    VolumeGraphicsFixture::SetUp();
    SetRegistrationThreads(2);
  }
  void TearDown() override {
    SetRegistrationThreads(0);
    VolumeGraphicsFixture::TearDown();
  }

  // The mean grey difference over the slice quad between the last frame and `other`.
  double MeanDifference(const std::vector<int>& other) const {
    double sum = 0;
    const std::vector<int> now = Greys();
    for (std::size_t i = 0; i < now.size(); ++i) sum += std::abs(now[i] - other[i]);
    return sum / static_cast<double>(now.size());
  }
  std::vector<int> Greys() const {
    std::vector<int> greys;
    for (int y = kTop; y < kTop + kSide; y += 2)
      for (int x = kLeft; x < kLeft + kSide; x += 2) greys.push_back(PixelAt(x, y).r);
    return greys;
  }
  static constexpr int kLeft = 40, kTop = 20, kSide = 192;

  static Control* ChildNamed(const Control& parent, const std::string& name) {
    for (Control* child : parent.Children())
      if (child->Name() == name) return child;
    return nullptr;
  }
  // The set's whole 48 mm square (its coordinates are millimetres from its corner) on the quad.
  static constexpr double kExtent = 32 * 1.5, kDepth = 0.45 * kExtent;
  const SliceRect rect_{0, kExtent, 0, kExtent, kLeft, kTop, kLeft + kSide, kTop + kSide};
};

}  // namespace

TEST_F(RegisteredVolumeGLTest, RegisteredMovingSliceLiesOverTheFixedSlice) {
  PhantomPair pair(32, 1.5, glm::translate(glm::dmat4(1.0), glm::dvec3(6, -4, 2)));
  pair.set->Update();
  ASSERT_TRUE(pair.fixed->IsUploaded());
  ASSERT_FALSE(pair.moving->voxels.empty()) << "registrable volumes keep their voxels";

  RenderFrame([&] { pair.set->DrawAxial(kDepth, 1.0, rect_, pair.fixed); });
  const std::vector<int> fixed = Greys();
  RenderFrame([&] { pair.set->DrawAxial(kDepth, 1.0, rect_, pair.moving); });
  const double before = MeanDifference(fixed);

  ASSERT_TRUE(RegisterTranslation(MakeVolumeImage(pair.fixed), MakeVolumeImage(pair.moving), pair.moving));
  RenderFrame([&] { pair.set->DrawAxial(kDepth, 1.0, rect_, pair.moving); });
  const double after = MeanDifference(fixed);
  EXPECT_GT(before, 8.0) << "the unregistered slices differ";
  EXPECT_LT(after, 2.0) << "the registered slice lies over the fixed one (before: " << before << ")";
}

TEST_F(RegisteredVolumeGLTest, ProgressFormIsMadeAndReleasedOnTheGLThread) {
  Control root(nullptr, "Doc", 0, 0, kWidth, kHeight);
  Toolkit().Window.DocumentRoot = &root;
  {
    RegistrationProgress progress;
    progress.SetMessage("Loading Fixed");
    EXPECT_EQ(nullptr, ChildNamed(root, "FileProgressBarForm")) << "nothing before the queue runs";
    GLTaskQueue::Shared().RunAll();
    auto* form = dynamic_cast<ProgressBarForm*>(ChildNamed(root, "FileProgressBarForm"));
    ASSERT_NE(nullptr, form);
    EXPECT_FALSE(form->IsHidden());
    EXPECT_EQ(kWidth / 2 - kWidth / 8, form->GetLeft());
    EXPECT_EQ(kHeight / 2 - 10, form->GetTop());
    progress.Hide();
    GLTaskQueue::Shared().RunAll();
    EXPECT_TRUE(form->IsHidden());
  }
  GLTaskQueue::Shared().RunAll();
  EXPECT_EQ(nullptr, ChildNamed(root, "FileProgressBarForm")) << "released with the run";
  Toolkit().Window.DocumentRoot = nullptr;
}
