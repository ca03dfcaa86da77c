// Fuzz target: the import's decoding of RLE and JPEG-LS pixel data against the library's
// whole-image decoder for the syntax. Each input is a DICOM file; one reading of it is decoded as
// the import decodes it (ImageRecord::LoadPixelData: single-frame fragments joined, the registered
// decoders: the program's own RLE decoder, its frame-by-frame JPEG-LS one ahead of the library's),
// refused where the import refuses it at filing too, another by the library's own decoder called
// directly. A crash or a sanitizer report fails as ever.
// JPEG-LS: both must give the same bytes, or both refuse.
// RLE: the import decodes strictly what the library takes in silence or with a warning, so the
// library's answer counts as refused on any warning or error while it decodes (but its note that a
// frame's last segment goes on in the next fragment, as in every frame split so), on its warning
// of an item of odd length as it reads the file, and when its frames do not hold exactly what
// they decode to: fewer frames than stated, a fragment after the last frame, a first segment
// inside the header, or a segment that the library's own run decoder, given only that
// segment's bytes, finds longer or shorter than a plane (one pad byte allowed). Where the
// library's answer stands, the import must give the same bytes; where it is refused, the import
// must refuse. The import may refuse more (a run cut by its segment's end, say). A control byte
// of 128 in a segment is the one known difference: DICOM's RLE outputs nothing for it, the
// library repeats the next byte 129 times; such input is left out.
// Pixel data that decodes to more than 16 MB is skipped, as the fuzzer bounds its allocations.
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcrleccd.h>
#include <dcmtk/dcmdata/dcrlecp.h>
#include <dcmtk/dcmdata/dcrledec.h>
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

// What the library said while it read and decoded the file: as it read, that an item's length is
// odd (it makes it even with a zero byte of its own); as it decoded, a warning or error (but its
// note on a frame split over fragments); and the pixel items each RLE frame took, from its debug
// messages.
struct LibraryLog {
  bool reading = false;
  bool warned = false;
  std::vector<std::vector<unsigned long>> frame_items;
};
LibraryLog g_log;

class LibraryMessages : public dcmtk::log4cplus::Appender {
 public:
  ~LibraryMessages() override { destructorImpl(); }
  void close() override {}

 protected:
  void append(const dcmtk::log4cplus::spi::InternalLoggingEvent& event) override {
    const std::string message = event.getMessage().c_str();
    const std::string frame = "RLE decoder processes frame ", item = "RLE decoder processes pixel item ";
    if (g_log.reading)
      g_log.warned = g_log.warned || (message.find("Length of item") != std::string::npos &&
                                       message.find("is odd") != std::string::npos);
    else if (event.getLogLevel() >= dcmtk::log4cplus::WARN_LOG_LEVEL &&
             message.find("will continue with next pixel item") == std::string::npos)
      g_log.warned = true;
    else if (message.rfind(frame, 0) == 0)
      g_log.frame_items.emplace_back();
    else if (message.rfind(item, 0) == 0 && !g_log.frame_items.empty())
      g_log.frame_items.back().push_back(std::stoul(message.substr(item.size())));
  }
};

dcmtk::log4cplus::Logger LibraryLogger() { return dcmtk::log4cplus::Logger::getInstance("dcmtk.dcmdata"); }

// The library's settings as the import has them, and its messages heard here only.
void SetUpLibrary() {
  RegisterDicomExtensions();
  dcmtk::log4cplus::Logger logger = LibraryLogger();
  logger.removeAllAppenders();
  logger.addAppender(dcmtk::log4cplus::SharedAppenderPtr(new LibraryMessages));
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

// The library's whole-image decoder for the syntax, with the parameters its registration gives;
// for RLE with its debug messages heard (LibraryLog).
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
  dcmtk::log4cplus::Logger logger = LibraryLogger();
  const dcmtk::log4cplus::LogLevel level = logger.getLogLevel();
  logger.setLogLevel(dcmtk::log4cplus::DEBUG_LOG_LEVEL);
  const OFCondition status = codec.decode(nullptr, &sequence, decoded, &parameter, stack, remove_old);
  logger.setLogLevel(level);
  return Bytes(status, decoded);
}

// The RLE frames the library took (LibraryLog), each exactly what it decodes to: as many as
// stated, the last ending with the last fragment, each segment giving a plane by the library's
// run decoder from its bytes alone, the first not inside the header. `empty_run`: a control
// byte of 128 stands before the end of a segment (every segment is looked at).
bool FramesExact(DcmDataset& dataset, DcmPixelSequence& sequence, bool& empty_run) {
  Uint16 rows = 0, columns = 0;
  Sint32 stated = 1;
  dataset.findAndGetUint16(DCM_Rows, rows);
  dataset.findAndGetUint16(DCM_Columns, columns);
  if (dataset.findAndGetSint32(DCM_NumberOfFrames, stated).bad() || stated < 1) stated = 1;
  const size_t plane = static_cast<size_t>(rows) * columns;
  const auto& frames = g_log.frame_items;
  bool exact = frames.size() == static_cast<size_t>(stated) && !frames.back().empty() &&
               frames.back().back() + 1 == sequence.card();
  for (const std::vector<unsigned long>& items : frames) {
    std::vector<Uint8> bytes;
    for (const unsigned long index : items) {
      DcmPixelItem* item = nullptr;
      Uint8* data = nullptr;
      if (sequence.getItem(item, index).bad() || (item->getLength() > 0 && item->getUint8Array(data).bad()))
        return false;
      if (data != nullptr) bytes.insert(bytes.end(), data, data + item->getLength());
    }
    if (bytes.size() < 64) return false;
    const auto word = [&bytes](size_t at) {
      return static_cast<size_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16) |
             static_cast<size_t>(bytes[at + 3]) << 24;
    };
    const size_t segments = std::min<size_t>(word(0), 15);
    exact = exact && word(4) >= 64;
    for (size_t s = 0; s < segments; ++s) {
      const size_t begin = word(4 * (s + 1)), end = s + 1 < segments ? word(4 * (s + 2)) : bytes.size();
      if (begin > end || end > bytes.size()) {
        exact = false;
        continue;
      }
      for (size_t at = begin; at < end;) {
        const Uint8 control = bytes[at++];
        if (control == 128 && at < end) empty_run = true;
        at += control < 128 ? control + 1u : control > 128 ? 1u : 0u;
      }
      DcmRLEDecoder runs(plane);
      runs.decompress(bytes.data() + begin, end - begin);
      exact = exact && !runs.fail() && runs.size() == plane;
    }
  }
  return exact;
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
  const DicomFileStructure structure = MeasureDicomFileStructure(path);
  if (!structure.problem.empty()) return 0;  // the import never reads it
  DcmFileFormat by_import, by_library;
  DcmDataset* import_dataset = ReadPixelData(by_import, path);
  DcmPixelSequence* import_sequence = import_dataset != nullptr ? EncapsulatedData(*import_dataset) : nullptr;
  if (import_sequence == nullptr || !SmallEnough(*import_dataset, *import_sequence)) return 0;
  const bool rle = import_dataset->getOriginalXfer() == EXS_RLELossless;
  // The import refuses RLE with a fragment of odd length as it files the file.
  const Answer import = rle && structure.measure.odd_fragment ? Answer{} : DecodeAsTheImport(*import_dataset);
  // The library's messages from its reading of the file on.
  g_log = LibraryLog();
  g_log.reading = true;
  DcmDataset* library_dataset = ReadPixelData(by_library, path);
  g_log.reading = false;
  DcmPixelSequence* sequence = library_dataset != nullptr ? EncapsulatedData(*library_dataset) : nullptr;
  if (sequence == nullptr) return 0;
  Answer library = DecodeByTheLibrary(*library_dataset, *sequence);
  bool empty_run = false;
  if (rle && !library.refused && (g_log.warned || !FramesExact(*library_dataset, *sequence, empty_run)))
    library = Answer{};
  const bool differ = import.refused != library.refused || import.bytes != library.bytes;
  // RLE: the import may refuse what the library takes; a control byte of 128 is read otherwise.
  if (differ && !(rle && (import.refused || empty_run))) {
    Print("the import", import);
    Print("the library", library);
    __builtin_trap();
  }
  return 0;
}
