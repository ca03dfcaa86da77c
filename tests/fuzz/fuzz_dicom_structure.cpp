// Fuzz target: the structure check against the library it stands in front of. Every input the
// check lets through is read by the library as the import reads it, on a thread whose stack holds
// any nesting an input of 8 KB can state (about 500 levels), and what the library built must be
// what the check measured: the deepest nesting of sequences, the count of elements kept, whether
// they came in tag order, and whether the reading failed; and it must lie within the check's
// bounds. Any difference prints both and traps: a place where the check reads the bytes otherwise
// than the library, down which the library's unbounded reader would run on what the check never
// saw. Test code, so it starts its thread with POSIX directly.
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/oflog/spi/logevent.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "core/DicomFileStructure.h"
#include "volume/DicomFileImport.h"
#include "volume/DicomRegistrations.h"

namespace {
// The library's stack frames for one level of nesting take a few kilobytes under the sanitizers:
// room for the 500 levels of an 8 KB input many times over.
constexpr size_t kReaderStackBytes = size_t{64} << 20;

// The library says when it files an element before others it filed: it then came out of order.
std::atomic<int> g_out_of_order{0};

class OrderWarnings : public dcmtk::log4cplus::Appender {
 public:
  ~OrderWarnings() override { destructorImpl(); }
  void close() override {}

 protected:
  void append(const dcmtk::log4cplus::spi::InternalLoggingEvent& event) override {
    if (std::string(event.getMessage().c_str()).find("not in ascending tag order") != std::string::npos)
      ++g_out_of_order;
  }
};

// The library's settings and dictionary as the import has them, and its messages heard here only.
void SetUpLibrary() {
  RegisterDicomExtensions();
  dcmtk::log4cplus::Logger logger = dcmtk::log4cplus::Logger::getInstance("dcmtk.dcmdata");
  logger.removeAllAppenders();
  logger.addAppender(dcmtk::log4cplus::SharedAppenderPtr(new OrderWarnings));
}

void Measure(DcmItem& item, int depth, DicomFileMeasure& built) {
  for (DcmObject* element = item.nextInContainer(nullptr); element != nullptr;
       element = item.nextInContainer(element)) {
    ++built.elements;
    if (element->ident() != EVR_SQ) continue;
    built.deepest = std::max(built.deepest, depth + 1);
    auto& sequence = static_cast<DcmSequenceOfItems&>(*element);
    for (DcmObject* nested = sequence.nextInContainer(nullptr); nested != nullptr;
         nested = sequence.nextInContainer(nested))
      Measure(static_cast<DcmItem&>(*nested), depth + 1, built);
  }
}

// Reads, measures and releases the file as the import reads it (releasing a nested tree recurses as
// reading it does).
DicomFileMeasure ReadAsTheImportDoes(const std::string& path) {
  DicomFileMeasure built;
  g_out_of_order = 0;
  DcmFileFormat file;
  built.read_fails = ReadCheckedDicomFile(file, path, kSeriesReadLength).bad();
  if (file.getMetaInfo() != nullptr) Measure(*file.getMetaInfo(), 0, built);
  if (file.getDataset() != nullptr) Measure(*file.getDataset(), 0, built);
  built.in_order = g_out_of_order == 0;
  return built;
}

// One reading thread with a large stack for the whole run: a thread made per input would cost
// the sanitizer's clearing of its stack each time.
class Reader {
 public:
  Reader() {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kReaderStackBytes);
    if (pthread_create(&thread_, &attributes, Run, this) != 0) __builtin_trap();
    pthread_attr_destroy(&attributes);
  }

  DicomFileMeasure Read(const std::string& path) {
    std::unique_lock<std::mutex> hold(lock_);
    path_ = &path;
    changed_.notify_all();
    changed_.wait(hold, [this] { return path_ == nullptr; });
    return built_;
  }

 private:
  static void* Run(void* self) {
    auto& reader = *static_cast<Reader*>(self);
    std::unique_lock<std::mutex> hold(reader.lock_);
    for (;;) {
      reader.changed_.wait(hold, [&reader] { return reader.path_ != nullptr; });
      reader.built_ = ReadAsTheImportDoes(*reader.path_);
      reader.path_ = nullptr;
      reader.changed_.notify_all();
    }
  }

  pthread_t thread_{};
  std::mutex lock_;
  std::condition_variable changed_;
  const std::string* path_ = nullptr;
  DicomFileMeasure built_;
};

void Print(const char* who, const DicomFileMeasure& measure) {
  std::fprintf(stderr, "%s: deepest %d, elements %lld, %s, reading %s\n", who, measure.deepest,
               static_cast<long long>(measure.elements), measure.in_order ? "in order" : "out of order",
               measure.read_fails ? "fails" : "succeeds");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string path = [] {
    SetUpLibrary();
    // In memory where there is such a folder: every input is written as a file first.
    char folder[] = "/dev/shm/fuzz_dicom_structure.XXXXXX";
    return std::string(mkdtemp(folder) != nullptr ? folder : "/tmp") + "/input.dcm";
  }();
  if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, out);
    std::fclose(out);
  }
  const DicomFileStructure checked = MeasureDicomFileStructure(path);
  if (!checked.problem.empty()) return 0;  // refused: the library never reads it
  static Reader& reader = *new Reader;  // never destroyed: its thread waits on it to the end
  const DicomFileMeasure built = reader.Read(path);
  const DicomFileMeasure& expected = checked.measure;
  const bool within_bounds = built.deepest <= kMaxDicomSequenceDepth && built.elements <= kMaxDicomElements;
  if (!within_bounds || built.deepest != expected.deepest || built.elements != expected.elements ||
      built.in_order != expected.in_order || built.read_fails != expected.read_fails) {
    Print("the check measured", expected);
    Print("the library built", built);
    __builtin_trap();
  }
  return 0;
}
