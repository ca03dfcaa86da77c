/*
 * Builds small DICOM files from a TestObject, turns them into other transfer syntaxes by running
 * DCMTK's command line tools, and extracts bytes or digests for comparison. A test usually starts
 * with MakeCT or MakeMR, may change fields, and then calls WriteTestObject, whose file can be the
 * input of ConvertWithTool or BytesAfterMetaHeader. The functions share no state of their own.
 */
#include "TestObjects.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcostrmb.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <openssl/sha.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "platform/ChildProcess.h"
#include "support/TempFolder.h"

std::string NewUid() {
  char uid[100];
  return dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT);
}

TestObject MakeCT(uint32_t seed) {
  TestObject object;
  object.sop_class = UID_CTImageStorage;
  object.modality = "CT";
  object.study_uid = NewUid();
  object.series_uid = NewUid();
  object.sop_uid = NewUid();
  object.seed = seed;
  return object;
}

TestObject MakeMR(uint32_t seed) {
  TestObject object = MakeCT(seed);
  object.sop_class = UID_MRImageStorage;
  object.modality = "MR";
  object.bits = 8;
  return object;
}

bool WriteTestObject(const TestObject& object, const std::string& path) {
  DcmFileFormat file;
  DcmDataset& data = *file.getDataset();
  // An empty value leaves the element out altogether instead of writing it with zero length, so a
  // test can make an object without, say, a study UID.
  const auto put = [&data](const DcmTagKey& tag, const std::string& value) {
    if (!value.empty()) data.putAndInsertString(tag, value.c_str());
  };
  put(DCM_SOPClassUID, object.sop_class);
  put(DCM_SOPInstanceUID, object.sop_uid);
  put(DCM_StudyInstanceUID, object.study_uid);
  put(DCM_SeriesInstanceUID, object.series_uid);
  put(DCM_Modality, object.modality);
  put(DCM_PatientName, "Test^Receiver");
  put(DCM_PatientID, "RCV" + std::to_string(object.seed));
  put(DCM_ImageType, "ORIGINAL\\PRIMARY\\AXIAL");
  put(DCM_InstanceNumber, std::to_string(object.seed));
  put(DCM_PhotometricInterpretation, "MONOCHROME2");
  data.putAndInsertUint16(DCM_SamplesPerPixel, 1);
  data.putAndInsertUint16(DCM_Rows, object.rows);
  data.putAndInsertUint16(DCM_Columns, object.columns);
  data.putAndInsertUint16(DCM_BitsAllocated, object.bits);
  // 16-bit objects store 12 bits with the high bit at 11, which is why the pixels below are masked
  // with 0x0fff. Any other value of bits takes the 8-bit branch for the pixels.
  data.putAndInsertUint16(DCM_BitsStored, object.bits == 16 ? 12 : 8);
  data.putAndInsertUint16(DCM_HighBit, object.bits == 16 ? 11 : 7);
  data.putAndInsertUint16(DCM_PixelRepresentation, 0);
  if (object.frames > 1) put(DCM_NumberOfFrames, std::to_string(object.frames));
  const std::size_t count = std::size_t(object.rows) * object.columns * object.frames;
  if (object.bits == 16) {
    std::vector<Uint16> pixels(count);
    // A ramp along columns and rows, shifted by the seed: with 64 columns and seed 1, pixel 65 is
    // column 1 of row 1 and gets 16 + 3 + 1 = 20.
    for (std::size_t i = 0; i < count; ++i)
      pixels[i] =
          Uint16((i % object.columns) * 16 + (i / object.columns) * 3 + object.seed) & 0x0fff;
    data.putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(count));
  } else {
    std::vector<Uint8> pixels(count);
    // The sum wraps at 256: the last pixel of a 64 by 64 frame is 126 + 63 + seed, so seed 1 gives
    // 190 and seed 100 gives 289, stored as 33.
    for (std::size_t i = 0; i < count; ++i)
      pixels[i] = Uint8((i % object.columns) * 2 + (i / object.columns) + object.seed);
    data.putAndInsertUint8Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(count));
  }
  return file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good();
}

bool ConvertWithTool(const std::string& conversion, const std::string& from,
                     const std::string& to) {
  std::vector<std::string> argv;
  // Baseline JPEG is lossy, and dcmcjpeg would then assign a new SOP instance UID; --uid-never
  // keeps the old one. An unknown conversion name returns false before any tool runs.
  if (conversion == "implicit")
    argv = {"dcmconv", "+ti"};
  else if (conversion == "deflated")
    argv = {"dcmconv", "+td"};
  else if (conversion == "jpeg-baseline")
    argv = {"dcmcjpeg", "+eb", "--uid-never"};
  else if (conversion == "jpeg-lossless")
    argv = {"dcmcjpeg", "+e1"};
  else if (conversion == "jpeg-ls")
    argv = {"dcmcjpls"};
  else if (conversion == "rle")
    argv = {"dcmcrle"};
  else
    return false;
  argv.push_back(from);
  argv.push_back(to);
  const platform::ChildResult result = platform::RunChild(argv);
  return result.started && result.exit_status == 0;
}

std::string BytesAfterMetaHeader(const std::string& path) {
  const std::string file = ReadWholeFile(path);
  // The value follows the 128-byte preamble, the 4 bytes "DICM" and 8 bytes of tag, VR and length,
  // so it starts at offset 140.
  constexpr std::size_t kGroupLengthValue = 128 + 4 + 8;
  // The string is built with its size of 6 because the tag holds zero bytes, which would end a
  // plain literal early.
  if (file.size() < kGroupLengthValue + 4 || file.compare(128, 4, "DICM") != 0 ||
      file.compare(132, 6, std::string("\x02\x00\x00\x00UL", 6)) != 0)
    return "";
  // Little endian, so the loop goes from the last byte to the first: C8 00 00 00 gives 200, and
  // the dataset starts at 144 + 200 = 344.
  std::size_t length = 0;
  for (int i = 3; i >= 0; --i)
    length = length * 256 + static_cast<unsigned char>(file[kGroupLengthValue + i]);
  const std::size_t start = kGroupLengthValue + 4 + length;
  return start <= file.size() ? file.substr(start) : "";
}

std::string DatasetBytes(DcmDataset& dataset, E_TransferSyntax syntax) {
  dataset.loadAllDataIntoMemory();
  // The stream writes into a fixed buffer and cannot grow it, so 1024 bytes are added to the
  // computed length; the string is cut to the bytes used afterwards.
  const Uint32 length = dataset.calcElementLength(syntax, EET_ExplicitLength) + 1024;
  std::string bytes(length, '\0');
  DcmOutputBufferStream out(&bytes[0], length);
  dataset.transferInit();
  const OFCondition written =
      dataset.write(out, syntax, EET_ExplicitLength, nullptr, EGL_recalcGL, EPD_noChange);
  dataset.transferEnd();
  // A failed write returns its error text in place of the bytes, so it shows up in a failed
  // comparison.
  if (written.bad()) return "write failed: " + std::string(written.text());
  void* buffer = nullptr;
  offile_off_t used = 0;
  out.flushBuffer(buffer, used);
  bytes.resize(static_cast<std::size_t>(used));
  return bytes;
}

std::string OpenSslSha256Hex(const std::string& text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  std::string hex;
  char two[3];
  for (unsigned char byte : digest) {
    std::snprintf(two, sizeof two, "%02X", byte);
    hex += two;
  }
  return hex;
}
