// Fuzz target: the import's decoding of RLE and JPEG-LS pixel data, a frame at a time, against the
// library's whole-image decoder it stands in for. Each input is a DICOM file; one reading of it is
// decoded as the import decodes it (ImageRecord::LoadPixelData: single-frame fragments joined, the
// registered decoders, the program's frame-by-frame ones first), another by the library's own
// decoder for its syntax called directly. Both must give the same bytes, or both refuse: any
// difference prints both answers and traps, and a crash or a sanitizer report fails as ever.
// The library's RLE decoder takes a frame whose segment comes short with a warning, the rest of
// the segment's samples filled with bytes the data did not hold: the library's decoding that
// warned so counts as refused. The import must refuse such data itself, whatever its decoders
// say on the side.
// Pixel data that decodes to more than 16 MB is skipped, as the fuzzer bounds its allocations.
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcrleccd.h>
#include <dcmtk/dcmdata/dcrlecp.h>
#include <dcmtk/dcmdata/dcstack.h>
#include <dcmtk/dcmdata/dcvrpobw.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmjpls/djcodecd.h>
#include <dcmtk/dcmjpls/djcparam.h>
#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/oflog/spi/logevent.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/DicomFileStructure.h"
#include "volume/DicomFileImport.h"
#include "volume/DicomRegistrations.h"
#include "volume/SingleFrameFragments.h"

namespace {
constexpr uint64_t kMostDecodedBytes = uint64_t{16} << 20;

// The library says when it keeps an RLE segment that gave fewer bytes than a plane's.
bool g_segment_short = false;

class ShortSegmentWarnings : public dcmtk::log4cplus::Appender {
 public:
  ~ShortSegmentWarnings() override { destructorImpl(); }
  void close() override {}

 protected:
  void append(const dcmtk::log4cplus::spi::InternalLoggingEvent& event) override {
    if (std::string(event.getMessage().c_str()).find("filling remaining pixels") != std::string::npos)
      g_segment_short = true;
  }
};

// The library's settings as the import has them, and its messages heard here only.
void SetUpLibrary() {
  RegisterDicomExtensions();
  dcmtk::log4cplus::Logger logger = dcmtk::log4cplus::Logger::getInstance("dcmtk.dcmdata");
  logger.removeAllAppenders();
  logger.addAppender(dcmtk::log4cplus::SharedAppenderPtr(new ShortSegmentWarnings));
}

// What a decoding gave: refused, or these bytes.
struct Answer {
  bool refused = true;
  std::vector<Uint8> bytes;
};

bool Decodable(E_TransferSyntax syntax) {
  return syntax == EXS_RLELossless || syntax == EXS_JPEGLSLossless || syntax == EXS_JPEGLSLossy;
}

// The file's dataset with its pixel data in memory, or nullptr when the import would not read it
// this far or it is not RLE or JPEG-LS.
DcmDataset* ReadPixelData(DcmFileFormat& file, const std::string& path) {
  if (ReadCheckedDicomFile(file, path, kSeriesReadLength).bad()) return nullptr;
  DcmDataset* dataset = file.getDataset();
  DcmElement* element = nullptr;
  if (dataset == nullptr || !Decodable(dataset->getOriginalXfer()) ||
      dataset->findAndGetElement(DCM_PixelData, element).bad() || element == nullptr ||
      element->loadAllDataIntoMemory().bad())
    return nullptr;
  return dataset;
}

DcmPixelSequence* EncapsulatedData(DcmDataset& dataset) {
  DcmElement* element = nullptr;
  if (dataset.findAndGetElement(DCM_PixelData, element).bad()) return nullptr;
  auto* pixels = dynamic_cast<DcmPixelData*>(element);
  if (pixels == nullptr) return nullptr;
  E_TransferSyntax syntax = EXS_Unknown;
  const DcmRepresentationParameter* parameter = nullptr;
  DcmPixelSequence* sequence = nullptr;
  pixels->getOriginalRepresentationKey(syntax, parameter);
  if (pixels->getEncapsulatedRepresentation(syntax, parameter, sequence).bad()) return nullptr;
  return sequence;
}

// Whether every decoder's output stays within the bound: the frames the decoders take (as many as
// stated, at most one per fragment) times the largest frame either would make.
bool SmallEnough(DcmDataset& dataset, DcmPixelSequence& sequence) {
  Uint16 rows = 0, columns = 0, samples = 0, allocated = 0;
  Sint32 frames = 1;
  dataset.findAndGetUint16(DCM_Rows, rows);
  dataset.findAndGetUint16(DCM_Columns, columns);
  dataset.findAndGetUint16(DCM_SamplesPerPixel, samples);
  dataset.findAndGetUint16(DCM_BitsAllocated, allocated);
  if (dataset.findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames < 1) frames = 1;
  const uint64_t items = sequence.card();
  const uint64_t taken = std::max<uint64_t>(1, std::min<uint64_t>(static_cast<uint64_t>(frames), items));
  const uint64_t bytes_per_sample = std::max<uint64_t>(2, allocated / 8u);
  return static_cast<uint64_t>(rows) * columns * std::max<Uint16>(samples, 1) * bytes_per_sample * taken <=
         kMostDecodedBytes;
}

Answer Bytes(OFCondition status, DcmPolymorphOBOW& element) {
  Answer answer;
  Uint8* bytes = nullptr;
  if (status.bad() || element.getUint8Array(bytes).bad()) return answer;
  answer.refused = false;
  if (bytes != nullptr) answer.bytes.assign(bytes, bytes + element.getLengthField());
  return answer;
}

// As the import decodes: ImageRecord::LoadPixelData.
Answer DecodeAsTheImport(DcmDataset& dataset) {
  JoinFragmentsOfSingleFrame(dataset);
  // Pixel data nested in a sequence (an icon) is decoded after the image's and may fail alone:
  // what counts is the image's.
  dataset.chooseRepresentation(EXS_LittleEndianExplicit, nullptr);
  DcmElement* element = nullptr;
  if (dataset.findAndGetElement(DCM_PixelData, element).bad()) return {};
  auto* pixels = dynamic_cast<DcmPixelData*>(element);
  if (pixels == nullptr || !pixels->hasRepresentation(EXS_LittleEndianExplicit, nullptr)) return {};
  return Bytes(EC_Normal, *pixels);
}

// The library's whole-image decoder for the syntax, with the parameters its registration gives.
Answer DecodeByTheLibrary(DcmDataset& dataset, DcmPixelSequence& sequence) {
  static const DcmRLECodecDecoder rle;
  static const DcmRLECodecParameter rle_parameter;
  static const DJLSLosslessDecoder jpeg_ls_lossless;
  static const DJLSNearLosslessDecoder jpeg_ls_near_lossless;
  static const DJLSCodecParameter jpeg_ls_parameter;
  const E_TransferSyntax syntax = dataset.getOriginalXfer();
  const DcmCodec& codec = syntax == EXS_RLELossless      ? static_cast<const DcmCodec&>(rle)
                          : syntax == EXS_JPEGLSLossless ? static_cast<const DcmCodec&>(jpeg_ls_lossless)
                                                         : static_cast<const DcmCodec&>(jpeg_ls_near_lossless);
  const DcmCodecParameter& parameter = syntax == EXS_RLELossless ? static_cast<const DcmCodecParameter&>(rle_parameter)
                                                                 : jpeg_ls_parameter;
  // As the codec list hands it: the dataset, then its pixel data on top.
  DcmElement* pixels = nullptr;
  if (dataset.findAndGetElement(DCM_PixelData, pixels).bad()) return {};
  DcmStack stack;
  stack.push(&dataset);
  stack.push(pixels);
  DcmPolymorphOBOW decoded(DCM_PixelData);
  OFBool remove_old = OFFalse;
  g_segment_short = false;
  const OFCondition status = codec.decode(nullptr, &sequence, decoded, &parameter, stack, remove_old);
  return g_segment_short ? Answer{} : Bytes(status, decoded);
}

void Print(const char* who, const Answer& answer) {
  if (answer.refused) {
    std::fprintf(stderr, "%s: refused\n", who);
    return;
  }
  std::fprintf(stderr, "%s: %zu bytes:", who, answer.bytes.size());
  for (size_t i = 0; i < std::min<size_t>(answer.bytes.size(), 32); ++i) std::fprintf(stderr, " %02x", answer.bytes[i]);
  std::fprintf(stderr, "\n");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string path = [] {
    SetUpLibrary();
    // In memory where there is such a folder: every input is written as a file first.
    char folder[] = "/dev/shm/fuzz_dicom_decoding.XXXXXX";
    return std::string(mkdtemp(folder) != nullptr ? folder : "/tmp") + "/input.dcm";
  }();
  if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, out);
    std::fclose(out);
  }
  if (!DicomFileStructureProblem(path).empty()) return 0;  // the import never reads it
  DcmFileFormat by_import, by_library;
  DcmDataset* import_dataset = ReadPixelData(by_import, path);
  DcmDataset* library_dataset = ReadPixelData(by_library, path);
  if (import_dataset == nullptr || library_dataset == nullptr) return 0;
  DcmPixelSequence* sequence = EncapsulatedData(*library_dataset);
  if (sequence == nullptr || !SmallEnough(*library_dataset, *sequence)) return 0;
  const Answer import = DecodeAsTheImport(*import_dataset);
  const Answer library = DecodeByTheLibrary(*library_dataset, *sequence);
  if (import.refused != library.refused || import.bytes != library.bytes) {
    Print("the import", import);
    Print("the library", library);
    __builtin_trap();
  }
  return 0;
}
