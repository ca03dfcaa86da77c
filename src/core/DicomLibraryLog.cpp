#include "core/DicomLibraryLog.h"

#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/oflog/spi/logevent.h>

#include <mutex>
#include <new>
#include <utility>

#include "core/Log.h"
#include "core/NothrowAllocationFailures.h"
#include "core/PrintableText.h"

void GatherDicomMessage(const std::string& message);

namespace {
thread_local DicomMessageScope* t_scope = nullptr;

// The library modules that read, decode and write DICOM data. The network module and the
// receiver's logger keep DCMTK's own configuration.
constexpr const char* kLibraryLoggers[] = {"dcmtk.dcmdata", "dcmtk.dcmimgle", "dcmtk.dcmimage",
                                           "dcmtk.dcmjpeg", "dcmtk.dcmjpls"};

class ProgramLogAppender : public dcmtk::log4cplus::Appender {
 public:
  ~ProgramLogAppender() override { destructorImpl(); }
  void close() override {}

 protected:
  void append(const dcmtk::log4cplus::spi::InternalLoggingEvent& event) override {
    const char* level = event.getLogLevel() >= dcmtk::log4cplus::ERROR_LOG_LEVEL ? "E: " : "W: ";
    GatherDicomMessage(level + std::string(event.getMessage().c_str()));
  }
};
}  // namespace

void GatherDicomMessage(const std::string& message) {
  DicomMessageScope* scope = t_scope;
  if (scope == nullptr) {
    Log("DICOM library: " + PrintableText(message));
    return;
  }
  if (scope->count_++ == 0) scope->first_ = message;
  // "can't allocate memory for ...", "Out of memory", "Virtual Memory exhausted"
  for (const char* shortage : {"allocate memory", "Out of memory", "Memory exhausted"})
    if (message.find(shortage) != std::string::npos) scope->memory_ran_out_ = true;
}

void RouteDicomLibraryMessages() {
  static std::once_flag once;
  std::call_once(once, [] {
    OFLog::getLogger("dcmtk");  // makes DCMTK set up its default configuration first
    dcmtk::log4cplus::SharedAppenderPtr appender(new ProgramLogAppender);
    for (const char* name : kLibraryLoggers) {
      dcmtk::log4cplus::Logger logger = dcmtk::log4cplus::Logger::getInstance(name);
      logger.removeAllAppenders();
      logger.addAppender(appender);
      logger.setAdditivity(false);  // not also to the console appender of the root
      logger.setLogLevel(dcmtk::log4cplus::WARN_LOG_LEVEL);
    }
  });
}

DicomMessageScope::DicomMessageScope(std::string what)
    : what_(std::move(what)), allocation_failures_at_start_(NothrowAllocationFailures()), previous_(t_scope) {
  t_scope = this;
}

bool DicomMessageScope::MemoryRanOut() const {
  return memory_ran_out_ || NothrowAllocationFailures() != allocation_failures_at_start_;
}

DicomMessageScope::~DicomMessageScope() {
  t_scope = previous_;
  if (count_ == 0) return;
  try {
    // The library quotes file names as they are: a name of other bytes than UTF-8 is escaped.
    std::string line = "DICOM library on " + PrintableText(what_) + ": " + PrintableText(first_);
    if (count_ > 1) line += " (and " + std::to_string(count_ - 1) + " more messages)";
    Log(line);
  } catch (const std::bad_alloc&) {
    // Memory ran out (the scope's caller says so); a destructor must not throw.
  }
}
