#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "fake_volume_graphics.h"
#include "phantoms/Phantoms.h"
#include "volume/BasicVolumeTexture.h"

namespace {
std::shared_ptr<BasicVolumeTexture> VolumeOf(const phantoms::PhantomVolume& phantom) {
  auto volume = std::make_shared<BasicVolumeTexture>();
  volume->dimensions = {phantom.width, phantom.height, phantom.depth};
  volume->spacing = {phantom.spacing[0], phantom.spacing[1], phantom.spacing[2]};
  volume->voxels = phantom.voxels;
  return volume;
}

// The smallest leaf side along each axis, as a power of two: the depth the tree reached there.
void LeafDepths(const VolumeBlockNode& node, int depths[3]) {
  if (node.IsLeaf()) {
    for (int axis = 0; axis < 3; ++axis) {
      const int depth = static_cast<int>(
          std::lround(-std::log2(node.Upper()[axis] - node.Lower()[axis])));
      depths[axis] = std::max(depths[axis], depth);
    }
    return;
  }
  for (int i = 0; i < 8; ++i)
    if (node.Child(i) != nullptr) LeafDepths(*node.Child(i), depths);
}

void ExpectMatrixNear(const glm::dmat4& a, const glm::dmat4& b) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], 1e-12) << c << "," << r;
}

TEST(VolumeUpload, BlockTreeDepthsFollowTheDimensions) {
  const struct {
    int32_t x, y, z;
    int depths[3];
  } cases[] = {{7, 7, 3, {1, 1, 1}}, {32, 16, 8, {2, 1, 1}}, {64, 16, 16, {3, 1, 2}}};
  for (const auto& c : cases) {
    FakeVolumeGraphics graphics;
    auto volume = VolumeOf(phantoms::Noise(c.x, c.y, c.z));
    ASSERT_TRUE(volume->Upload());
    int depths[3] = {0, 0, 0};
    LeafDepths(volume->BlockTree(), depths);
    EXPECT_EQ(depths[0], c.depths[0]) << c.x << "x" << c.y << "x" << c.z;
    EXPECT_EQ(depths[1], c.depths[1]) << c.x << "x" << c.y << "x" << c.z;
    EXPECT_EQ(depths[2], c.depths[2]) << c.x << "x" << c.y << "x" << c.z;
  }
}

TEST(VolumeUpload,
     BuildsHistogramAndBlockListOnlyAfterASuccessfulUploadAndAlwaysReleasesTheVoxels) {
  for (const bool succeeds : {true, false}) {
    SCOPED_TRACE(succeeds ? "upload succeeds" : "driver refuses");
    FakeVolumeGraphics graphics;
    graphics.upload_succeeds = succeeds;
    auto volume = VolumeOf(phantoms::SmoothSphere(16, 16, 8));
    volume->range = 4096;
    volume->spacing = {0.5, 0.5, 2};
    EXPECT_EQ(volume->Upload(), succeeds);
    EXPECT_TRUE(volume->voxels.empty());
    EXPECT_TRUE(graphics.uploaded_with_data);
    EXPECT_EQ(volume->GetHistogram().BinCount(), succeeds ? 4096 : 0);
    EXPECT_EQ(graphics.block_lists, succeeds ? 1 : 0);
    EXPECT_DOUBLE_EQ(volume->Extents().z, 16.0);  // extents are computed either way
    EXPECT_DOUBLE_EQ(volume->LargestExtent(), 16.0);
    if (succeeds) {
      EXPECT_EQ(volume->GetHistogram().Rows()[0].front(), 0.0f);  // ends cleared for range above 1
      EXPECT_EQ(volume->GetHistogram().Rows()[0].back(), 0.0f);
    }
  }
}

// The upload makes the block list's faces on its helper thread, against the scan threshold and
// value span set before it: they must be the faces a build afterwards records for that window.
TEST(VolumeUpload, BlockListMadeDuringTheUploadIsTheOneOfTheVolumesWindow) {
  for (const bool programs : {false, true}) {
    SCOPED_TRACE(programs ? "programs" : "fixed-function");
    FakeVolumeGraphics graphics;
    graphics.shaders_enabled = programs;
    auto volume = VolumeOf(phantoms::SmoothSphere(64, 64, 32));
    volume->range = 4096;
    volume->SetValueSpan(0.0f, 0.8f);
    volume->scan_threshold = 0.5f;
    ASSERT_TRUE(volume->Upload());
    ASSERT_EQ(graphics.block_lists, 1);
    const BlockListFaces during = graphics.block_list;
    EXPECT_GT(during.face_count, 6);
    EXPECT_GT(during.outer_face_count, 0);
    EXPECT_LT(during.outer_face_count, during.face_count);
    EXPECT_EQ(during.indices.size(),
              static_cast<size_t>(during.face_count + during.outer_face_count) * 4);
    // Each corner once: far fewer than four per face.
    EXPECT_LT(during.corners.size(), during.indices.size());
    EXPECT_EQ(volume->BlockList().face_count, during.face_count);

    volume->BuildBlockList();
    EXPECT_EQ(graphics.block_list.face_count, during.face_count);
    EXPECT_EQ(graphics.block_list.outer_face_count, during.outer_face_count);
    EXPECT_EQ(graphics.block_list.corners, during.corners);
    EXPECT_EQ(graphics.block_list.indices, during.indices);
    // The window shapes the list: a threshold at the span's low end keeps the empty space too.
    volume->scan_threshold = 0.0f;
    volume->BuildBlockList();
    EXPECT_NE(graphics.block_list.indices, during.indices);
  }
}

TEST(VolumeUpload, SecondUploadZeroDimensionAndNoVoxels) {
  FakeVolumeGraphics graphics;
  auto volume = VolumeOf(phantoms::Constant(4, 4, 0, 0.0f));
  volume->voxels = {1, 2, 3};
  EXPECT_FALSE(volume->Upload());  // a dimension of 0: nothing happens, voxels stay
  EXPECT_EQ(volume->voxels.size(), 3u);
  EXPECT_EQ(graphics.volume_uploads, 0);

  auto empty = std::make_shared<BasicVolumeTexture>();
  empty->dimensions = {8, 8, 4};
  EXPECT_TRUE(empty->Upload());
  EXPECT_FALSE(graphics.uploaded_with_data);  // allocated without data
  EXPECT_TRUE(empty->BlockTree().IsLeaf());
  EXPECT_EQ(empty->BlockTree().Minimum(), 1.0f);
  EXPECT_TRUE(empty->Upload());
  EXPECT_EQ(graphics.volume_uploads, 1);  // the second call does no GL work
}

TEST(VolumeUpload, WrongVoxelCountIsNotUploaded) {
  FakeVolumeGraphics graphics;
  auto volume = std::make_shared<BasicVolumeTexture>();
  volume->dimensions = {4, 4, 4};
  volume->voxels.assign(10, 0.5f);  // fewer than 64: the upload would read past them
  EXPECT_TRUE(volume->Upload());
  EXPECT_FALSE(graphics.uploaded_with_data);
}

// Texels drawn without a program are not looked up across the value span, so such an upload
// stores the span as 0..1; with programs the voxels go up as they are.
TEST(VolumeUpload, StoredAcrossTheValueSpanOnlyWithoutPrograms) {
  for (const bool programs : {false, true}) {
    SCOPED_TRACE(programs ? "programs" : "fixed-function");
    FakeVolumeGraphics graphics;
    graphics.shaders_enabled = programs;
    auto volume = VolumeOf(phantoms::Constant(4, 4, 4, 2.0f));
    volume->SetValueSpan(-4.0f, 12.0f);
    ASSERT_TRUE(volume->Upload());
    EXPECT_EQ(graphics.last_stored.low, programs ? 0.0f : -4.0f);
    EXPECT_EQ(graphics.last_stored.high, programs ? 1.0f : 12.0f);
  }
}

TEST(VolumeHistogram, RangeBelowTwoUsesHalfTheTextureLimitAndKeepsTheEnds) {
  FakeVolumeGraphics graphics(1024);
  graphics.shaders_enabled = true;
  auto volume = VolumeOf(phantoms::SmoothSphere(16, 16, 8));
  volume->range = 1;
  ASSERT_TRUE(volume->Upload());
  EXPECT_EQ(volume->GetHistogram().BinCount(), 512);
  EXPECT_GT(volume->GetHistogram().Rows()[0].front(), 0.0f);  // the background bin is kept
  EXPECT_EQ(graphics.last_table_size, 512u);                  // the transfer table follows the bins
  EXPECT_EQ(graphics.block_lists, 1);  // once, after the transfer table: a first list was wasted
}

TEST(VolumeHistogram, TwoChannelFormatBuildsTwoRows) {
  FakeVolumeGraphics graphics;
  const phantoms::PhantomVolume phantom = phantoms::TwoChannel(8, 8, 4);
  auto volume = std::make_shared<BasicVolumeTexture>();
  volume->dimensions = {8, 8, 8};  // two floats per texel: as many values as 8 x 8 x 8 voxels
  volume->voxels = phantom.voxels;
  volume->internal_format = glformat::kLuminanceAlpha;
  volume->range = 256;
  ASSERT_TRUE(volume->Upload());
  EXPECT_EQ(volume->GetHistogram().Rows().size(), 2u);
}

TEST(CacheKey, DigestOfTheVoxelBytesAndKeptOnceSet) {
  auto volume = VolumeOf(phantoms::Ramp(2, 2, 2));
  EXPECT_EQ(volume->ComputeCacheKey(), "A00DC06E2530EE9F9D0BABF934C6CE4E590B5A0C");
  volume->voxels[0] = 99;
  EXPECT_EQ(volume->ComputeCacheKey(), "A00DC06E2530EE9F9D0BABF934C6CE4E590B5A0C");
  EXPECT_EQ(std::make_shared<BasicVolumeTexture>()->ComputeCacheKey(),
            "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
}

TEST(RegistrationMatrices, EachSetterStoresTheOtherAsItsInverse) {
  BasicVolumeTexture volume;
  const glm::dmat4 m =
      glm::rotate(glm::translate(glm::dmat4(1.0), glm::dvec3(3, -2, 5)), 0.4, glm::dvec3(0, 0, 1));
  volume.SetRegistrationMatrix(m);
  ExpectMatrixNear(volume.GetInverseRegistrationTransform(), m);
  ExpectMatrixNear(volume.GetRegistrationMatrix(), glm::inverse(m));
  volume.SetRegistrationTransform(m);
  ExpectMatrixNear(volume.GetRegistrationMatrix(), m);
  ExpectMatrixNear(volume.GetInverseRegistrationTransform(), glm::inverse(m));

  volume.UpdateCorners();
  const glm::dvec4 far_corner = glm::inverse(m) * glm::dvec4(1, 1, 1, 1);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(volume.Corners()[7][i], far_corner[i], 1e-12);

  volume.translation = {1, 2, 3};
  volume.scale = {2, 2, 2};
  volume.ResetAlignment();
  ExpectMatrixNear(volume.GetRegistrationMatrix(), glm::dmat4(1.0));
  EXPECT_EQ(volume.translation.y, 0.0);
  EXPECT_EQ(volume.scale.z, 1.0);
}

TEST(TextureMatrix, MapsMillimetresAboutTheCentreToZeroToOne) {
  FakeVolumeGraphics graphics;
  auto volume = VolumeOf(phantoms::Constant(10, 20, 30, 0.0f));
  volume->spacing = {1, 0.5, 2};
  volume->Upload();  // extents 10, 10, 60
  const struct {
    glm::dvec4 point, texture;
  } cases[] = {{{-5, -5, -30, 1}, {0, 0, 0, 1}},
               {{5, 5, 30, 1}, {1, 1, 1, 1}},
               {{0, 0, 0, 1}, {0.5, 0.5, 0.5, 1}}};
  for (const auto& c : cases) {
    const glm::dvec4 t = volume->GetTextureMatrix() * c.point;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(t[i], c.texture[i], 1e-12);
  }
  // A registration shift moves the volume: the texture point follows its inverse.
  volume->SetRegistrationMatrix(glm::translate(glm::dmat4(1.0), glm::dvec3(5, 0, 0)));
  EXPECT_NEAR((volume->GetTextureMatrix() * glm::dvec4(-10, 0, 0, 1)).x, 0.0, 1e-12);
}

class CountingParent : public VolumeParent {
 public:
  void ClearUploaded() override { ++cleared; }
  void DrawVolume3D(const std::shared_ptr<BasicVolumeTexture>&, double, double) override {}
  int cleared = 0;
};

TEST(NormalizeIntensities, RescalesToUnitRangeOrMarksAConstantVolume) {
  const struct {
    const char* name;
    phantoms::PhantomVolume phantom;
    int32_t range;
    double minimum, maximum;
  } cases[] = {
      {"ramp 0..26", phantoms::Ramp(3, 3, 3), 1, 0, 1},
      {"constant", phantoms::Constant(3, 3, 3, 7.0f), 2048, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto volume = VolumeOf(c.phantom);
    auto parent = std::make_shared<CountingParent>();
    volume->SetParent(parent);
    volume->NormalizeIntensities();
    EXPECT_EQ(volume->range, c.range);
    if (c.minimum >= 0) {
      EXPECT_DOUBLE_EQ(volume->minimum, c.minimum);
      EXPECT_DOUBLE_EQ(volume->maximum, c.maximum);
      EXPECT_NEAR(volume->voxels[13], 0.5f, 1e-6);  // the middle of 0..26
    } else {
      EXPECT_EQ(volume->minimum, volume->maximum);
    }
    EXPECT_EQ(parent->cleared, 1);  // no GL context here: the owning set uploads again later
    EXPECT_FALSE(volume->voxels.empty());
  }
}

TEST(ResizeVoxels, GrowsWithZerosAndShrinksFromTheEnd) {
  BasicVolumeTexture volume;
  volume.voxels = {1, 2, 3};
  volume.dimensions = {2, 2, 1};
  volume.ResizeVoxels();
  EXPECT_EQ(volume.voxels, (std::vector<float>{1, 2, 3, 0}));
  volume.dimensions = {1, 1, 2};
  volume.ResizeVoxels();
  EXPECT_EQ(volume.voxels, (std::vector<float>{1, 2}));
}
}  // namespace
