/*
 * Pins down the set file format in both directions: the exact bytes SaveSetFile writes, and which
 * files LoadSetFile accepts. Bytes builds the layout without the code under test, so a mistake
 * shared by writer and reader would still show. The fixture gives each test a file path, a fully
 * filled volume to save and an "old" volume to load into. The rule behind the damage tests is that
 * a refused load leaves the given volume exactly as it was.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fake_volume_graphics.h"
#include "phantoms/Phantoms.h"
#include "support/TempFolder.h"
#include "volume/BasicVolumeTexture.h"

namespace set_file_test {

namespace {
// The layout written out by hand, field by field; zlib itself packs the voxels.
class Bytes {
 public:
  // Returns the object itself, so the fields can be chained in file order. Numbers are copied as
  // they lie in memory, and the golden test expects the low byte first.
  Bytes& Int32(int32_t v) { return Raw(&v, 4); }
  Bytes& UInt32(uint32_t v) { return Raw(&v, 4); }
  Bytes& Double(double v) { return Raw(&v, 8); }
  // A text is stored as its size with the closing zero, its length without it, then the characters
  // and the zero: "KEY" is 4, 3 and four bytes, 12 in all.
  Bytes& Text(const std::string& text) {
    UInt32(static_cast<uint32_t>(text.size() + 1)).UInt32(static_cast<uint32_t>(text.size()));
    return Raw(text.c_str(), text.size() + 1);
  }
  // The length is passed explicitly, so zero bytes inside the data are kept.
  Bytes& Raw(const void* p, std::size_t n) {
    data.append(static_cast<const char*>(p), n);
    return *this;
  }
  std::string data;
};

void WriteFile(const std::string& path, const std::string& bytes) {
  // Opening truncates, so each call replaces the earlier contents. Binary mode keeps line feed
  // bytes from being translated, and the temporary stream closes at the end of the statement, so
  // the file is complete before it is loaded.
  std::ofstream(path, std::ios::binary) << bytes;
}

class SetFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The address of the fixture keeps the names of fixtures alive at the same time apart.
    path_ = ::testing::TempDir() + "volume_set_file_" +
            std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".set";
  }
  // The result is ignored, as some tests write no file.
  void TearDown() override { std::remove(path_.c_str()); }

  // A volume with a value in every field that the file holds.
  static std::shared_ptr<BasicVolumeTexture> FullVolume(const phantoms::PhantomVolume& phantom) {
    auto volume = std::make_shared<BasicVolumeTexture>();
    volume->name = "Chest CT";
    volume->dimensions = {phantom.width, phantom.height, phantom.depth};
    volume->spacing = {0.7, 0.8, 2.5};
    volume->translation = {1.5, -2.25, 3};
    volume->rotation = {0.1, 0.2, -0.3};
    volume->scale = {1.1, 0.9, 1.25};
    volume->voxels = phantom.voxels;
    volume->internal_format = glformat::kLuminance8;
    volume->range = 4096;
    volume->minimum = -1024;
    volume->maximum = 3071;
    return volume;
  }

  // A volume whose every loaded field differs from FullVolume's, to see that a refused load keeps
  // it.
  static std::shared_ptr<BasicVolumeTexture> Untouched() {
    auto volume = std::make_shared<BasicVolumeTexture>();
    volume->name = "old";
    volume->cache_key = "OLD";
    volume->dimensions = {1, 1, 1};
    volume->voxels = {0.25f};
    return volume;
  }

  static void ExpectUntouched(const BasicVolumeTexture& volume) {
    EXPECT_EQ(volume.name, "old");
    EXPECT_EQ(volume.cache_key, "OLD");
    EXPECT_EQ(volume.dimensions.x, 1);
    EXPECT_EQ(volume.voxels, std::vector<float>{0.25f});
    // Untouched leaves the range at its default of 65535, while the files built here carry 4096 or
    // 100, so a load that gave up after reading the range would show.
    EXPECT_EQ(volume.range, 65535);
  }

  std::string path_;
};

TEST_F(SetFile, GoldenBytesOfATwoByTwoByTwoVolume) {
  const phantoms::PhantomVolume ramp = phantoms::Ramp(2, 2, 2);
  auto volume = FullVolume(ramp);
  volume->name = "";
  ASSERT_TRUE(BasicVolumeTexture::SaveSetFile(path_, volume));

  // compressBound gives the greatest size that 32 bytes, eight floats of 4, can take when packed.
  std::vector<uint8_t> packed(compressBound(32));
  uLongf packed_length = packed.size();
  // packed_length goes in as the buffer's capacity and comes out as the size used. The level, 9,
  // has to be the one SaveSetFile uses, or the packed bytes may differ.
  ASSERT_EQ(compress2(packed.data(), &packed_length,
                      reinterpret_cast<const Bytef*>(ramp.voxels.data()), 32, 9),
            Z_OK);
  Bytes expected;
  // The leading 1 is the format version; DamagedFieldsAreRefused sees a 2 turned away.
  expected.Int32(1)
      .Text("")
      .Text("A00DC06E2530EE9F9D0BABF934C6CE4E590B5A0C")
      .Int32(2)
      .Int32(2)
      .Int32(2);
  expected.Double(0.7).Double(0.8).Double(2.5).Double(1.5).Double(-2.25).Double(3);
  expected.Double(0.1).Double(0.2).Double(-0.3).Double(1.1).Double(0.9).Double(1.25);
  // The packed length comes first, then the unpacked one, then the packed bytes.
  expected.Int32(static_cast<int32_t>(packed_length)).Int32(32).Raw(packed.data(), packed_length);
  expected.Int32(5126).Int32(6409).Int32(32832).Int32(4096).Double(-1024).Double(3071);

  const std::string written = ReadWholeFile(path_);
  EXPECT_EQ(written, expected.data);
  // The empty name is 9 bytes: size 1, length 0, one zero byte.
  EXPECT_EQ(written.substr(4, 9), std::string("\x01\0\0\0\0\0\0\0\0", 9));
  // The key computed for the file is the volume's key in memory too.
  EXPECT_EQ(volume->cache_key, "A00DC06E2530EE9F9D0BABF934C6CE4E590B5A0C");
}

TEST_F(SetFile, RoundTripOfEveryField) {
  // Smooth voxels pack well and noise hardly at all, so both kinds of block go through the file.
  for (const auto& phantom : {phantoms::SmoothSphere(24, 20, 6), phantoms::Noise(16, 16, 4)}) {
    auto saved = FullVolume(phantom);
    // A made-up key, not the hash of these voxels, so the checks below show that a key already set
    // is saved as it is and not computed anew.
    saved->cache_key = "0123456789ABCDEF0123456789ABCDEF01234567";
    ASSERT_TRUE(BasicVolumeTexture::SaveSetFile(path_, saved));
    auto loaded = std::make_shared<BasicVolumeTexture>();
    ASSERT_TRUE(BasicVolumeTexture::LoadSetFile(path_, loaded));
    EXPECT_EQ(loaded->name, saved->name);
    EXPECT_EQ(loaded->cache_key, saved->cache_key);
    // The stored key stands: computing it again after a load does not replace it.
    EXPECT_EQ(loaded->ComputeCacheKey(), saved->cache_key);
    EXPECT_EQ(loaded->dimensions.x, phantom.width);
    EXPECT_EQ(loaded->dimensions.y, phantom.height);
    EXPECT_EQ(loaded->dimensions.z, phantom.depth);
    // One component of each vector is enough to catch vectors read in the wrong order, since the
    // four values differ.
    EXPECT_EQ(loaded->spacing.y, 0.8);
    EXPECT_EQ(loaded->translation.y, -2.25);
    EXPECT_EQ(loaded->rotation.z, -0.3);
    EXPECT_EQ(loaded->scale.x, 1.1);
    EXPECT_EQ(loaded->voxels, phantom.voxels);  // noise too: incompressible voxels are cached
    EXPECT_EQ(loaded->pixel_type, glformat::kFloat);
    EXPECT_EQ(loaded->pixel_format, glformat::kLuminance);
    EXPECT_EQ(loaded->internal_format, glformat::kLuminance8);
    EXPECT_EQ(loaded->range, 4096);
    EXPECT_EQ(loaded->minimum, -1024);
    EXPECT_EQ(loaded->maximum, 3071);
  }
}

TEST_F(SetFile, SaveRefusesAMissingVolumeOrVoxelsAndAnUnwritablePath) {
  EXPECT_FALSE(BasicVolumeTexture::SaveSetFile(path_, nullptr));
  FakeVolumeGraphics graphics;
  auto uploaded = FullVolume(phantoms::Ramp(2, 2, 2));
  uploaded->Upload();  // the voxels are gone after the upload
  EXPECT_FALSE(BasicVolumeTexture::SaveSetFile(path_, uploaded));
  EXPECT_FALSE(BasicVolumeTexture::SaveSetFile(::testing::TempDir() + "no/such/folder/x.set",
                                               FullVolume(phantoms::Ramp(2, 2, 2))));
}

TEST_F(SetFile, EveryTruncationIsAFailedLoadThatKeepsTheVolume) {
  ASSERT_TRUE(BasicVolumeTexture::SaveSetFile(path_, FullVolume(phantoms::SmoothSphere(8, 8, 2))));
  const std::string whole = ReadWholeFile(path_);
  // Cuts at every length from 0 to one byte short of the whole, so even a file that lacks just the
  // last byte of its last number must be refused.
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    WriteFile(path_, whole.substr(0, cut));
    // A new volume for each cut, so that damage done by one load cannot hide in the next.
    auto volume = Untouched();
    ASSERT_FALSE(BasicVolumeTexture::LoadSetFile(path_, volume)) << "cut at " << cut;
    ExpectUntouched(*volume);
  }
}

// Files built by hand around one damaged field each.
struct DamageCase {
  const char* name;
  std::string bytes;
};

// The twelve doubles are spacing, translation, rotation and scale, three each. The caller adds the
// voxel block and Tail, so a test can damage one part and keep the rest sound.
Bytes HeaderUpToTheVoxels(const std::string& name, int32_t x, int32_t y, int32_t z) {
  Bytes b;
  b.Int32(1).Text(name).Text("KEY").Int32(x).Int32(y).Int32(z);
  for (int i = 0; i < 12; ++i) b.Double(1);
  return b;
}

// The 32 bytes after the voxels, four integers and two doubles. The damaged files need them too,
// or some would be refused merely for ending early.
std::string Tail() {
  Bytes b;
  b.Int32(5126).Int32(6409).Int32(32834).Int32(100).Double(0).Double(1);
  return b.data;
}

std::string PackedVoxels(const std::vector<float>& voxels) {
  // Four bytes for each float, so eight voxels are 32 bytes before packing.
  std::vector<uint8_t> packed(compressBound(voxels.size() * 4));
  uLongf length = packed.size();
  compress2(packed.data(), &length, reinterpret_cast<const Bytef*>(voxels.data()),
            voxels.size() * 4, 9);
  Bytes b;
  b.Int32(static_cast<int32_t>(length))
      .Int32(static_cast<int32_t>(voxels.size() * 4))
      .Raw(packed.data(), length);
  return b.data;
}

TEST_F(SetFile, DamagedFieldsAreRefused) {
  const std::vector<float> eight = {0, 1, 2, 3, 4, 5, 6, 7};
  Bytes version2;
  version2.Int32(2);
  Bytes huge_name;
  // The two counts still obey the rule that the size is the length plus one, so only their excess
  // over the file's real length is wrong.
  huge_name.Int32(1).UInt32(0xFFFFFFF0u).UInt32(0xFFFFFFEFu);
  Bytes stored_block = HeaderUpToTheVoxels("n", 2, 2, 2);
  stored_block.Int32(-1).Int32(32);
  Bytes huge_block = HeaderUpToTheVoxels("n", 2, 2, 2);
  huge_block.Int32(0x7FFFFFFF).Int32(32);
  Bytes huge_voxels = HeaderUpToTheVoxels("n", 233, 1103, 2089);
  // 233 * 1103 * 2089 = 536870911 voxels, times 4 is 2147483644, or 0x7FFFFFFC. Grid and byte
  // count agree, so the load has to fail on something other than a mismatch.
  huge_voxels.Int32(16).Int32(0x7FFFFFFC).Raw("0123456789abcdef", 16);  // 233 x 1103 x 2089 floats
  // Found by fuzzing: a grid whose voxel count overflows read as an empty block of 0 bytes.
  Bytes overflowing_grid = HeaderUpToTheVoxels("n", 65536, 65536, 4);
  // 65536 * 65536 * 4 is 2 to the power 34, which is 0 when cut to 32 bits and would then match
  // this empty block.
  overflowing_grid.Int32(0).Int32(0);
  // The grid has about 4.6e18 voxels, which a signed 64-bit number still holds; four bytes for
  // each make about 1.8e19, past its limit of about 9.2e18.
  Bytes vast_grid =
      HeaderUpToTheVoxels("n", 46340, 46340, 0x7FFFFFFF);  // 4 bytes a voxel overflow 64 bits
  vast_grid.Int32(16).Int32(32).Raw("0123456789abcdef", 16);
  Bytes garbage_block = HeaderUpToTheVoxels("n", 2, 2, 2);
  // Both lengths are right, 16 bytes of text and 32 unpacked, so only the unpacking itself can
  // fail.
  garbage_block.Int32(16).Int32(32).Raw("not a zlib strea", 16);
  // In "voxels for other dimensions" the grid needs 12 floats, 48 bytes, but the block holds 32.
  // In "negative dimensions" -2 * -2 * 2 = 8 matches the eight voxels, so each dimension has to be
  // checked and not just their product.
  const DamageCase cases[] = {
      {"version 2", version2.data + std::string(100, '\0')},
      {"a name longer than the file", huge_name.data + std::string(64, 'x')},
      {"a stored (-1) voxel block", stored_block.data + Tail()},
      {"a block longer than the file", huge_block.data + Tail()},
      {"a voxel count beyond any allocation", huge_voxels.data + Tail()},
      {"a block that does not inflate", garbage_block.data + Tail()},
      {"voxels for other dimensions",
       HeaderUpToTheVoxels("n", 3, 2, 2).data + PackedVoxels(eight) + Tail()},
      {"a grid too large to count, with an empty block", overflowing_grid.data + Tail()},
      {"a grid whose byte count overflows", vast_grid.data + Tail()},
      {"negative dimensions",
       HeaderUpToTheVoxels("n", -2, -2, 2).data + PackedVoxels(eight) + Tail()},
      {"an empty file", ""},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(path_, c.bytes);
    auto volume = Untouched();
    EXPECT_FALSE(BasicVolumeTexture::LoadSetFile(path_, volume));
    ExpectUntouched(*volume);
  }
  // The same layout with sound fields loads: the cases above fail for their damage alone.
  WriteFile(path_, HeaderUpToTheVoxels("n", 2, 2, 2).data + PackedVoxels(eight) + Tail());
  // Starts from the "old" volume again, so the eight voxels found below can only have come from
  // the file.
  auto volume = Untouched();
  EXPECT_TRUE(BasicVolumeTexture::LoadSetFile(path_, volume));
  EXPECT_EQ(volume->voxels, eight);
}

TEST_F(SetFile, MissingFileOrVolume) {
  EXPECT_FALSE(
      BasicVolumeTexture::LoadSetFile(path_ + ".missing", std::make_shared<BasicVolumeTexture>()));
  EXPECT_FALSE(BasicVolumeTexture::LoadSetFile(path_, nullptr));
}
}  // namespace

}  // namespace set_file_test
