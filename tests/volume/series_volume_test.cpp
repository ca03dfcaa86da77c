#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_volume_graphics.h"
#include "volume/SeriesVolume.h"
#include "volume/VolumeImage.h"
#include "volume/VolumeTexture.h"

namespace series_volume_test {

namespace {
// A 2 x 2 x 2 ITK image with the given pixels, spacing (0.5, 1, 2) and a direction that swaps x and
// y.
template <class Image>
typename Image::Pointer MakeImage(const std::vector<typename Image::PixelType>& pixels) {
  auto image = Image::New();
  typename Image::SizeType size;
  size.Fill(2);
  typename Image::IndexType start;
  start.Fill(0);
  // The region has to be set before Allocate, which takes the buffer's size from it.
  image->SetRegions(typename Image::RegionType(start, size));
  const double spacing[3] = {0.5, 1, 2};
  image->SetSpacing(spacing);
  typename Image::DirectionType direction;
  // A new ITK image has the identity as its direction, so the diagonal is cleared before the swap
  // of x and y is set.
  direction.Fill(0);
  direction[0][1] = 1;
  direction[1][0] = 1;
  direction[2][2] = 1;
  image->SetDirection(direction);
  image->Allocate();
  // The buffer has room for 8 pixels and the length is not checked, so callers pass exactly eight.
  // They lie with x running fastest, then y, then z.
  for (std::size_t i = 0; i < pixels.size(); ++i) image->GetBufferPointer()[i] = pixels[i];
  return image;
}

// The key a volume holding these voxels computes at once: the SHA-1 of the voxel bytes.
std::string EagerKeyOf(const std::vector<float>& voxels) {
  // A fresh volume has no key of its own yet, so the result depends on nothing but the voxels
  // given.
  BasicVolumeTexture volume;
  volume.voxels = voxels;
  return volume.ComputeCacheKey();
}

// For integer images the minimum and maximum are in stored values, such as 0 and 65535, while the
// threshold, the window and the voxels are in scaled units, where that 65535 is 1.
struct Expected {
  const char* name;
  int32_t internal_format, range;
  double minimum, maximum;
  float threshold, window_minimum, window_maximum;
  std::vector<float> voxels;  // the first four
};

void ExpectTaken(SeriesVolume& volume, const Expected& e) {
  SCOPED_TRACE(e.name);
  EXPECT_EQ(volume.internal_format, e.internal_format);
  EXPECT_EQ(volume.pixel_type, glformat::kFloat);
  EXPECT_EQ(volume.pixel_format, glformat::kLuminance);
  EXPECT_EQ(volume.range, e.range);
  EXPECT_EQ(volume.minimum, e.minimum);
  EXPECT_EQ(volume.maximum, e.maximum);
  EXPECT_NEAR(volume.scan_threshold, e.threshold, 1e-6);
  EXPECT_NEAR(volume.GetWindowMinimum(), e.window_minimum, 1e-6);
  EXPECT_NEAR(volume.GetWindowMaximum(), e.window_maximum, 1e-6);
  // An ASSERT, so that the loop below cannot read past the end of a volume that came out too
  // short.
  ASSERT_EQ(volume.voxels.size(), 8u);
  for (std::size_t i = 0; i < e.voxels.size(); ++i)
    EXPECT_NEAR(volume.voxels[i], e.voxels[i], 1e-5) << i;
  EXPECT_EQ(volume.name, e.name);
  // The volume's own key must equal one computed from the voxels as they now stand, that is after
  // any rescaling.
  EXPECT_EQ(volume.ComputeCacheKey(), EagerKeyOf(volume.voxels));
  EXPECT_EQ(volume.dimensions.z, 2);
  EXPECT_EQ(volume.spacing.z, 2.0);
  // The direction is the inverse registration transform: x and y swapped.
  const glm::dmat4 inverse = volume.GetInverseRegistrationTransform();
  // Swapping two axes is symmetric and its own inverse, so the order of the indices makes no
  // difference here.
  EXPECT_EQ(inverse[0][1], 1.0);
  EXPECT_EQ(inverse[1][0], 1.0);
  EXPECT_EQ(inverse[0][0], 0.0);
}

// The spread, highest minus lowest pixel, decides whether the voxels are rescaled and in which
// steps the range counts: thousandths for a spread of 1 or less, hundredths for 100, whole units
// for 4000.
TEST(SeriesVolumeSetImage, FloatImages) {
  {
    SeriesVolume volume;  // values in 0..1 with a spread of at least 0.5: taken as they are
    ASSERT_TRUE(volume.SetImage(
        "unit", MakeImage<SeriesVolume::FloatImage>({0, 0.25f, 0.5f, 1, 0, 0, 0, 0}), 0));
    ExpectTaken(volume,
                {"unit", glformat::kLuminance16, 1000, 0, 1, 0.01f, 0, 1, {0, 0.25f, 0.5f, 1}});
  }
  {
    SeriesVolume volume;  // spread 0.3: rescaled, range 300
    // Each voxel becomes (value - lowest) / spread, so 0.15 / 0.3 = 0.5, and the range is 0.3 *
    // 1000 = 300.
    ASSERT_TRUE(volume.SetImage(
        "narrow", MakeImage<SeriesVolume::FloatImage>({0, 0.15f, 0.3f, 0, 0, 0, 0, 0}), 0));
    ExpectTaken(volume,
                {"narrow", glformat::kLuminance16, 300, 0, 1, 0.01f, 0, 1, {0, 0.5f, 1, 0}});
  }
  {
    SeriesVolume volume;  // -1000..3000: rescaled, range 4000
    // Here the lowest value is not 0: (0 + 1000) / 4000 = 0.25, so the four trailing zeros also
    // end up as 0.25.
    ASSERT_TRUE(volume.SetImage(
        "ct", MakeImage<SeriesVolume::FloatImage>({-1000, 0, 1000, 3000, 0, 0, 0, 0}), 0));
    ExpectTaken(volume,
                {"ct", glformat::kLuminance16, 4000, 0, 1, 0.01f, 0, 1, {0, 0.25f, 0.5f, 1}});
  }
  {
    SeriesVolume volume;  // spread 100: range in hundredths
    ASSERT_TRUE(
        volume.SetImage("mr", MakeImage<SeriesVolume::FloatImage>({0, 100, 50, 0, 0, 0, 0, 0}), 0));
    // 100 * 100 = 10000, between the steps used for the small and the large spreads above.
    EXPECT_EQ(volume.range, 10000);
  }
}

// A filter may write its result straight into a volume's voxels (the registration's result volumes
// are made so); setting that image must give the same volume as setting a copy of it, rescaled in
// place where the values ask for it, with the key of the final voxels.
TEST(SeriesVolumeSetImage, ImageOverTheVolumesOwnVoxelsMatchesACopy) {
  // One case that is taken as it is and two that are rescaled, which for the wrapped image means
  // overwriting the pixels while they are being read.
  const std::vector<float> cases[] = {{0, 0.25f, 0.5f, 1, 0, 0, 0, 0},
                                      {0, 0.15f, 0.3f, 0, 0, 0, 0, 0},
                                      {-1000, 0, 1000, 3000, 0, 0, 0, 0}};
  for (const std::vector<float>& pixels : cases) {
    SeriesVolume copied;
    ASSERT_TRUE(copied.SetImage("copy", MakeImage<SeriesVolume::FloatImage>(pixels), 0));
    SeriesVolume in_place;
    in_place.voxels = pixels;
    const double spacing[3] = {0.5, 1, 2};
    const double origin[3] = {0, 0, 0};
    // The image points into in_place.voxels instead of holding a copy, so the vector must not be
    // resized or replaced between here and SetImage.
    auto image = WrapVoxels(in_place.voxels.data(), {2, 2, 2}, spacing, origin);
    // WrapVoxels is given no direction, so the one from MakeImage is set here; otherwise the
    // transforms compared below would differ.
    image->SetDirection(MakeImage<SeriesVolume::FloatImage>(pixels)->GetDirection());
    ASSERT_TRUE(in_place.SetImage("copy", image, 0));
    // The second pixel differs in each case (0.25, 0.15 and 0), so it tells which one failed.
    SCOPED_TRACE(pixels[1]);
    EXPECT_EQ(in_place.voxels, copied.voxels);
    EXPECT_EQ(in_place.range, copied.range);
    EXPECT_EQ(in_place.CacheKey(), copied.CacheKey());
    EXPECT_EQ(in_place.GetInverseRegistrationTransform(), copied.GetInverseRegistrationTransform());
    EXPECT_EQ(in_place.spacing.x, copied.spacing.x);
  }
}

// Integer pixels are divided by the greatest value of their type and not stretched to their own
// spread. The 16-bit types take threshold and window from the pixels present; the byte image gets
// fixed ones.
TEST(SeriesVolumeSetImage, IntegerImages) {
  {
    SeriesVolume volume;
    // The lowest pixel, 300, gives both the threshold and the window's low end, 300 / 65535; the
    // highest, 65535, gives a high end of 1.
    ASSERT_TRUE(volume.SetImage("u16", MakeImage<SeriesVolume::UnsignedShortImage>(
                                           {300, 4000, 65535, 1000, 300, 300, 300, 300})));
    ExpectTaken(volume, {"u16",
                         glformat::kLuminance16,
                         65535,
                         0,
                         65535,
                         300 / 65535.0f,
                         300 / 65535.0f,
                         1,
                         {300 / 65535.0f, 4000 / 65535.0f, 1, 1000 / 65535.0f}});
  }
  {
    SeriesVolume volume;  // 16384 becomes 0.50002, not 0; a negative minimum gives a window from 0
    // The threshold keeps the negative -300 / 32767, while the window's low end is raised to 0.
    // Its high end follows the greatest pixel, 16384, although the maximum stays 32767.
    ASSERT_TRUE(volume.SetImage(
        "s16", MakeImage<SeriesVolume::ShortImage>({-300, 16384, 4000, 0, 0, 0, 0, 0})));
    ExpectTaken(volume, {"s16",
                         glformat::kLuminance16,
                         32767,
                         0,
                         32767,
                         -300 / 32767.0f,
                         0,
                         16384 / 32767.0f,
                         {-300 / 32767.0f, 0.50002f, 4000 / 32767.0f, 0}});
  }
  {
    SeriesVolume volume;
    // 51 / 255 = 0.2. The range is 256, the number of byte values, while the maximum is 255.
    ASSERT_TRUE(
        volume.SetImage("u8", MakeImage<SeriesVolume::ByteImage>({0, 255, 51, 1, 0, 0, 0, 0})));
    ExpectTaken(volume,
                {"u8", glformat::kLuminance8, 256, 0, 255, 1.0f, 0, 1, {0, 1, 0.2f, 1 / 255.0f}});
  }
}

TEST(SeriesVolumeCacheKey, ComputedWhenAskedForFromTheVoxelsTheLastSetImageLeft) {
  // A second SetImage used to keep the first image's key, which then named the wrong alignment
  // file; the key now follows the voxels each SetImage leaves.
  auto volume = std::make_shared<SeriesVolume>();
  ASSERT_TRUE(volume->SetImage(
      "first", MakeImage<SeriesVolume::FloatImage>({0, 0.25f, 0.5f, 1, 0, 0, 0, 0}), 0));
  const std::string first = volume->ComputeCacheKey();
  EXPECT_EQ(first, EagerKeyOf(volume->voxels));
  // Only the first pixel differs from the first image, 1 instead of 0, and that has to be enough
  // for a new key.
  ASSERT_TRUE(volume->SetImage(
      "second", MakeImage<SeriesVolume::FloatImage>({1, 0.25f, 0.5f, 1, 0, 0, 0, 0}), 0));
  const std::string second = EagerKeyOf(volume->voxels);
  EXPECT_NE(second, first);
  auto set = VolumeTexture::Create();
  set->AddVolume(volume);
  EXPECT_EQ(set->GetName(), second) << "a set is named by its first volume's key";
  EXPECT_EQ(volume->ComputeCacheKey(), second);
}

TEST(SeriesVolumeCacheKey,
     StaysThatOfTheVoxelsAsTakenAfterUploadReleasesThemOrNormalizingChangesThem) {
  const std::vector<float> pixels{0.2f, 0.3f, 0.9f, 0.5f,
                                  0.2f, 0.2f, 0.2f, 0.2f};  // spread 0.7: taken as they are
  // Has to exist before Upload is called, which would otherwise need real graphics.
  FakeVolumeGraphics graphics;
  {
    SeriesVolume volume;
    ASSERT_TRUE(volume.SetImage("uploaded", MakeImage<SeriesVolume::FloatImage>(pixels), 0));
    // Makes sure that the pixels were taken unchanged; only then is EagerKeyOf(pixels) the right
    // key to expect below.
    ASSERT_EQ(volume.voxels, pixels);
    ASSERT_TRUE(volume.Upload());
    // With the voxels gone the key can no longer be computed from them, so it must have been fixed
    // before they were released.
    ASSERT_TRUE(volume.voxels.empty());
    EXPECT_EQ(volume.ComputeCacheKey(), EagerKeyOf(pixels));
  }
  {
    SeriesVolume volume;
    ASSERT_TRUE(volume.SetImage("normalized", MakeImage<SeriesVolume::FloatImage>(pixels), 0));
    // The key has to name the voxels as SetImage left them, so changing them afterwards must not
    // change it.
    volume.NormalizeIntensities();
    ASSERT_NE(volume.voxels, pixels) << "normalizing spreads 0.2..0.9 to 0..1";
    EXPECT_EQ(volume.ComputeCacheKey(), EagerKeyOf(pixels));
  }
}

// Each of the four pixel types has its own overload, and each must refuse a null pointer before it
// touches a field.
TEST(SeriesVolumeSetImage, EmptyImagePointerChangesNothing) {
  SeriesVolume volume;
  volume.name = "before";
  EXPECT_FALSE(volume.SetImage("x", SeriesVolume::FloatImage::Pointer(), 0));
  EXPECT_FALSE(volume.SetImage("x", SeriesVolume::UnsignedShortImage::Pointer()));
  EXPECT_FALSE(volume.SetImage("x", SeriesVolume::ShortImage::Pointer()));
  EXPECT_FALSE(volume.SetImage("x", SeriesVolume::ByteImage::Pointer()));
  EXPECT_EQ(volume.name, "before");
  EXPECT_TRUE(volume.voxels.empty());
  // The value a new volume starts with, so a refused call has not written a range either.
  EXPECT_EQ(volume.range, 65535);
}
}  // namespace

namespace {
// A structure that reports its draws into a shared record.
class RecordingStructure : public AttachedStructure {
 public:
  // The record is borrowed, not owned, so the string has to outlive the structure.
  RecordingStructure(int32_t uid, bool empty, std::string* record) : uid_(uid), empty_(empty), record_(record) {}
  int32_t Uid() const override { return uid_; }
  bool IsEmpty() const override { return empty_; }
  // Adds "D5 " for UID 5, while DrawTransformed adds "T5/" and the mode; the blank at the end
  // keeps entries apart, so the order of draws can be read from one string.
  void Draw() override { *record_ += "D" + std::to_string(uid_) + " "; }
  void DrawTransformed(int32_t mode, const glm::dmat4&) override {
    *record_ += "T" + std::to_string(uid_) + "/" + std::to_string(mode) + " ";
  }

 private:
  int32_t uid_;
  bool empty_;
  std::string* record_;
};

// Keeps the order and the duplicates of the list, so that a plain vector comparison checks both.
std::vector<int32_t> UidsOf(SeriesVolume& volume) {
  std::vector<int32_t> uids;
  for (const auto& structure : volume.GetAttachments()) uids.push_back(structure->Uid());
  return uids;
}
}  // namespace

TEST(SeriesVolumeAttachments, AddKeepsDuplicatesRemoveDropsEveryEntryOfTheUid) {
  // Declared before the volume and so destroyed after it, since the structures the volume holds
  // point to this string.
  std::string record;
  SeriesVolume volume;
  for (int32_t uid : {5, 7, 5, 9}) volume.AddAttachment(std::make_shared<RecordingStructure>(uid, false, &record));
  // A null structure is ignored: the list below has four entries, not five.
  volume.AddAttachment(nullptr);
  EXPECT_EQ((std::vector<int32_t>{5, 7, 5, 9}), UidsOf(volume));
  // One call removes both entries for 5, and the others keep their order.
  volume.RemoveAttachment(5);
  EXPECT_EQ((std::vector<int32_t>{7, 9}), UidsOf(volume));
  // Removing a UID that is not in the list changes nothing.
  volume.RemoveAttachment(42);
  EXPECT_EQ((std::vector<int32_t>{7, 9}), UidsOf(volume));
  volume.RemoveAllAttachments();
  EXPECT_TRUE(UidsOf(volume).empty());
}

}  // namespace series_volume_test
