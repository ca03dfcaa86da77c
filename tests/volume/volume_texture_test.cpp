// The scene volume set without a GL context: adding, selecting and clearing volumes, deferred
// uploads, 4D playback under a fake clock, the attachment list and the view-aligned slices.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Clock.h"
#include "volume/ViewAlignedSlices.h"
#include "volume/VolumeImage.h"
#include "volume/VolumeTexture.h"

namespace {

// The dimensions must be set before ResizeVoxels, which allocates for them, here 8 voxels. The
// threshold is the setting the playback test follows from frame to frame.
std::shared_ptr<BasicVolumeTexture> SmallVolume(float threshold) {
  auto volume = std::make_shared<BasicVolumeTexture>();
  volume->dimensions = {2, 2, 2};
  volume->spacing = {1, 1, 1};
  volume->ResizeVoxels();
  volume->scan_threshold = threshold;
  return volume;
}

// The smallest attachment that can be created. The list test tells attachments apart by pointer,
// so it needs no drawing.
class NullAttachment : public VolumeAttachment {
 public:
  bool IsEmpty() const override { return false; }
  void Draw() override {}
  void DrawClipped(double, const glm::dmat4&) override {}
};

}  // namespace

TEST(VolumeTexture, TheNewestVolumeIsShownAndCurrent) {
  auto set = VolumeTexture::Create();
  auto first = SmallVolume(0), second = SmallVolume(0);
  // The counter is not tied to one set, and earlier tests may have moved it, so the test compares
  // with the value at its start. The two additions below must raise it by exactly 2.
  const int32_t changes = VolumeChangeCount();
  set->AddVolume(first);
  EXPECT_FALSE(first->hidden);
  EXPECT_EQ(CurrentVolumeIndex(), 0);
  set->AddVolume(second);
  EXPECT_TRUE(first->hidden);
  EXPECT_FALSE(second->hidden);
  EXPECT_EQ(set->GetCurrentVolume(), second);
  EXPECT_EQ(first->GetParent().get(), set.get()) << "adopted";
  EXPECT_EQ(VolumeChangeCount(), changes + 2);
  EXPECT_FALSE(set->IsUploaded()) << "no context here: the upload waits for the next update";
  set->AddVolume(nullptr);
  EXPECT_EQ(set->GetVolumes().size(), 2u);

  // Selecting a volume that is not in the list clears the selection instead of adding the volume
  // or keeping the old index.
  set->SelectVolume(SmallVolume(0));
  EXPECT_EQ(CurrentVolumeIndex(), -1);
  set->SetCurrentIndex(5);
  EXPECT_EQ(set->GetCurrentVolume(), nullptr);
  EXPECT_EQ(CurrentVolumeIndex(), -1) << "an index outside the list is reset";

  // The factory calls shared_from_this, which works only while a shared_ptr owns the set, so the
  // set has to come from Create and not from the stack.
  set->SetRendererFactory([](VolumeTexture& made_for) {
    return std::make_shared<VolumeRenderer>(made_for.shared_from_this(), nullptr);
  });
  set->Update();
  // IsUploaded says that the pending upload has been dealt with, not that textures exist.
  // UsingVolume tells the two apart, and the renderer stays null although a factory is set.
  EXPECT_TRUE(set->IsUploaded());
  EXPECT_FALSE(UsingVolume()) << "the headless graphics upload nothing";
  EXPECT_EQ(set->Renderer(), nullptr) << "no ray caster without the volumes on the card";

  // With true the first volume survives, with false none does.
  set->ClearVolumes(true);
  EXPECT_EQ(set->GetVolumes(), std::vector<VolumeTexture::VolumePtr>{first});
  set->ClearVolumes(false);
  EXPECT_TRUE(set->GetVolumes().empty());
  set->ClearVolumes(true);
  EXPECT_TRUE(set->GetVolumes().empty()) << "an empty list stays empty";
  // Without volumes the size falls back to 1 on each axis, so callers do not get an extent of
  // zero.
  EXPECT_EQ(set->GetSize(), glm::dvec3(1.0));
  EXPECT_EQ(set->GetMaxSize(), glm::dvec3(1.0));
}

// Three frames at 10 per second: the frame moves 0, 1, 2, 0 each time more than 100 ms passed;
// a frame reached takes the first volume's threshold, and frame 0 is never overwritten.
TEST(VolumeTexture, PlaybackStepsThroughTheFramesAndSynchronisesFromTheFirst) {
  platform::ScopedFakeClock clock(1000);
  auto set = VolumeTexture::Create();
  std::vector<std::shared_ptr<BasicVolumeTexture>> frames = {SmallVolume(0.1f), SmallVolume(0.2f),
                                                             SmallVolume(0.3f)};
  for (const auto& frame : frames) set->AddVolume(frame);
  set->SetPlaying(true);

  set->Update();  // starts the clock
  EXPECT_EQ(set->Frame(), 0u);
  clock.Advance(100);
  set->Update();
  EXPECT_EQ(set->Frame(), 0u) << "exactly 100 ms is not more than the frame time";
  // Adding the frames left the newest one visible. Playback has to turn that round, showing frame
  // 0 and hiding the others.
  EXPECT_FALSE(frames[0]->hidden);
  EXPECT_TRUE(frames[1]->hidden);

  // Changed in the middle of playback, so the value can reach frames 1 and 2 only by being copied
  // as each is reached.
  frames[0]->scan_threshold = 0.05f;
  // After frame 2 the index wraps to 0. The first pass runs 201 ms after playback started and
  // still moves by one frame only.
  const uint32_t expected[] = {1, 2, 0, 1};
  for (uint32_t frame : expected) {
    clock.Advance(101);
    set->Update();
    EXPECT_EQ(set->Frame(), frame);
  }
  EXPECT_FLOAT_EQ(frames[0]->scan_threshold, 0.05f) << "frame 0 keeps its own";
  EXPECT_FLOAT_EQ(frames[1]->scan_threshold, 0.05f);
  EXPECT_FLOAT_EQ(frames[2]->scan_threshold, 0.05f);
  // No time has passed since the last step, so the frame stays at 1 and this call only brings the
  // hidden flags up to date.
  set->Update();
  EXPECT_TRUE(frames[0]->hidden);
  EXPECT_FALSE(frames[1]->hidden) << "the hidden flags follow the frame on the next update";
}

// Regression: playing an empty set divided by its volume count of 0. Now nothing happens.
TEST(VolumeTexture, PlayingAnEmptySetDoesNothing) {
  platform::ScopedFakeClock clock(0);
  auto set = VolumeTexture::Create();
  set->SetPlaying(true);
  set->Update();
  // Ten frame times at 10 per second, so the second update is well past the point where a set with
  // volumes would step.
  clock.Advance(1000);
  set->Update();
  EXPECT_EQ(set->Frame(), 0u);
}

TEST(VolumeTexture, AttachmentListOperations) {
  auto set = VolumeTexture::Create();
  auto a = std::make_shared<NullAttachment>(), b = std::make_shared<NullAttachment>();
  set->AddAttachment(a);
  set->AddAttachment(nullptr);
  set->AddAttachment(b);
  EXPECT_EQ(set->GetAttachments().size(), 2u) << "an empty pointer is not added";
  EXPECT_TRUE(set->RemoveAttachment(a));
  // Removal reports whether the pointer was found, so a second call with the same one returns
  // false and leaves b in place.
  EXPECT_FALSE(set->RemoveAttachment(a)) << "already gone";
  ASSERT_EQ(set->GetAttachments().size(), 1u);
  EXPECT_EQ(set->GetAttachments().front(), b);
  set->ClearAttachments();
  EXPECT_TRUE(set->GetAttachments().empty());
}

TEST(VolumeTexture, TransformsStayInverseAndTheSliceMatrixCentres) {
  auto set = VolumeTexture::Create();
  auto volume = SmallVolume(0);
  // The voxels are not resized to match, because this test uses only the extent. At a spacing of 1
  // the centre is at half of 10, 20 and 30, hence the shift of -5, -10 and -15 below.
  volume->dimensions = {10, 20, 30};
  set->AddVolume(volume);
  const glm::dmat4 turn = glm::rotate(glm::dmat4(1.0), 0.3, glm::dvec3(0, 0, 1));
  set->SetTransform(turn);
  const glm::dmat4 product = set->GetTransform() * set->GetInverseTransform();
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(product[c][r], c == r ? 1.0 : 0.0, 1e-12);
  // The turn must be gone before the comparison, which expects the centring shift alone.
  set->ResetTransform();
  EXPECT_FALSE(MatricesDiffer(set->GetSliceMatrix(),
                              glm::translate(glm::dmat4(1.0), glm::dvec3(-5, -10, -15))));
}

namespace {
// View depth of each vertex of a triangle list, grouped per triangle.
struct SliceCheck {
  // Rounded whole numbers serve as keys so that small floating-point differences within a slice do
  // not split it, while slices 1 mm apart are 1000 keys apart.
  std::map<long, int> triangles_per_depth;  // depth in micrometres -> triangles
  std::map<long, int> winding_per_depth;    // the sign of the first triangle of each slice
  bool planar = true;
  bool one_winding = true;
};

SliceCheck CheckSlices(const std::vector<glm::vec4>& vertices, const glm::dmat4& modelview) {
  SliceCheck check;
  // Steps by whole triangles; the i + 2 bound keeps an incomplete one at the end from being read
  // past the vector.
  for (std::size_t i = 0; i + 2 < vertices.size(); i += 3) {
    glm::dvec4 p[3];
    // The slices face the viewer, so only after the modelview transform does a slice have one
    // constant z.
    for (int k = 0; k < 3; ++k) p[k] = modelview * glm::dvec4(vertices[i + k]);
    if (std::fabs(p[0].z - p[1].z) > 1e-3 || std::fabs(p[0].z - p[2].z) > 1e-3)
      check.planar = false;
    // Twice the signed area of the triangle in the view's xy plane; it is positive when the
    // corners run counter-clockwise.
    const double cross =
        (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
    const int sign = cross > 0 ? 1 : -1;
    const long depth = std::lround(p[0].z * 1000);
    // emplace does not overwrite an existing key, so it returns the sign of the first triangle at
    // this depth, and later triangles are compared with that.
    if (check.winding_per_depth.emplace(depth, sign).first->second != sign)
      check.one_winding = false;
    ++check.triangles_per_depth[depth];
  }
  return check;
}
}  // namespace

// The proxy box of a 10 mm cube runs from -5 to 15 mm on each axis.
TEST(ViewAlignedSlices, PolygonsArePlanarClosedAndCounted) {
  const glm::dvec3 size(10.0);
  const struct {
    const char* name;
    glm::dmat4 modelview;
    std::size_t slices_with_polygons;  // 0: not checked
    int triangles_per_slice;           // 0: 1 to 4 (three- to six-sided)
  } cases[] = {
      // Along z, straight down a box edge: 20 mm deep, 1 mm apart; the slice at the nearest
      // face is the 21st and still a quad; each slice a quad of two triangles.
      {"along an edge", glm::translate(glm::dmat4(1.0), glm::dvec3(0, 0, -50)), 20, 2},
      {"turned",
       glm::rotate(glm::rotate(glm::translate(glm::dmat4(1.0), glm::dvec3(0, 0, -80)), 0.5,
                               glm::dvec3(0, 1, 0)),
                   0.3, glm::dvec3(1, 0, 0)),
       0, 0},
  };
  for (const auto& c : cases) {
    const std::vector<glm::vec4> vertices = BuildViewAlignedSlices(size, 1.0, c.modelview);
    ASSERT_FALSE(vertices.empty()) << c.name;
    EXPECT_EQ(vertices.size() % 3, 0u) << c.name;
    const SliceCheck check = CheckSlices(vertices, c.modelview);
    EXPECT_TRUE(check.planar) << c.name;
    EXPECT_TRUE(check.one_winding)
        << c.name << ": each slice's fan turns one way, so its polygon is ordered and closed";
    if (c.slices_with_polygons != 0) {
      EXPECT_EQ(check.triangles_per_depth.size(), c.slices_with_polygons) << c.name;
    }
    for (const auto& [depth, triangles] : check.triangles_per_depth) {
      if (c.triangles_per_slice != 0) {
        EXPECT_EQ(triangles, c.triangles_per_slice) << c.name << " at " << depth;
      } else {
        // A fan over n corners has n - 2 triangles. A plane cuts a box in three to six corners,
        // which gives 1 to 4.
        EXPECT_TRUE(triangles >= 1 && triangles <= 4) << c.name << " at " << depth;
      }
    }
    // Passing a single triangle gives a map with one key, its depth. Only the first and last
    // triangles are compared, so the order of the slices between them is not checked.
    EXPECT_LT(CheckSlices({vertices.begin(), vertices.begin() + 3}, c.modelview)
                  .triangles_per_depth.begin()
                  ->first,
              CheckSlices({vertices.end() - 3, vertices.end()}, c.modelview)
                  .triangles_per_depth.begin()
                  ->first)
        << c.name << ": back to front (view depth rises towards the viewer)";
  }
  // A spacing of 0 would never advance through the box, so it has to end in an empty list.
  EXPECT_TRUE(BuildViewAlignedSlices(size, 0.0, glm::dmat4(1.0)).empty())
      << "no spacing, no slices";
}

// The registration's view of a volume: the voxels themselves (no copy), the volume's spacing and
// an origin of half its extent; nothing once the voxels are gone.
TEST(VolumeImage, WrapsTheVoxelsWithSpacingAndCentredOrigin) {
  auto volume = SmallVolume(0);
  volume->dimensions = {4, 3, 2};
  volume->spacing = {0.5, 1.0, 2.0};
  volume->ResizeVoxels();
  // Each voxel holds its own offset, so a pixel read through the image shows which element was
  // reached.
  for (std::size_t i = 0; i < volume->voxels.size(); ++i) volume->voxels[i] = static_cast<float>(i);
  VolumeImage::Pointer image = MakeVolumeImage(volume);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetBufferPointer(), volume->voxels.data()) << "no copy";
  EXPECT_EQ(image->GetLargestPossibleRegion().GetSize()[0], 4u);
  EXPECT_EQ(image->GetLargestPossibleRegion().GetSize()[2], 2u);
  EXPECT_DOUBLE_EQ(image->GetSpacing()[2], 2.0);
  // Half the extent on each axis: 4 * 0.5 / 2 = 1, 3 * 1 / 2 = 1.5 and 2 * 2 / 2 = 2.
  EXPECT_DOUBLE_EQ(image->GetOrigin()[0], 1.0);
  EXPECT_DOUBLE_EQ(image->GetOrigin()[1], 1.5);
  EXPECT_DOUBLE_EQ(image->GetOrigin()[2], 2.0);
  VolumeImage::IndexType index;
  index[0] = 3;
  index[1] = 2;
  index[2] = 1;
  // x runs fastest, then y, then z. Index (3, 2, 1) is offset 23, the last of the 24 voxels.
  EXPECT_FLOAT_EQ(image->GetPixel(index), 3 + 4 * (2 + 3 * 1));
  // The image points into the voxel vector, so it is released before the vector is cleared.
  image = nullptr;
  volume->voxels.clear();
  EXPECT_FALSE(MakeVolumeImage(volume)) << "no voxels, no image";
  EXPECT_FALSE(MakeVolumeImage(nullptr));
}
