// core/DicomLibraryLog.h
// Where the DICOM library's own warnings and errors go: into the program's log instead of the
// console. While a DicomMessageScope lives on a thread, the library's messages on that thread
// are gathered and written as one log line naming the file they concern when the scope ends;
// outside a scope each message is one log line. The DICOM receiver's own logger
// ("dcmtk.apps.storescp") is left as it is. Any thread; scopes belong to their thread, and an inner one gathers
// until it ends.
#pragma once

#include <cstdint>
#include <string>

// Sends the library's message loggers to the program's log; once per process, any thread.
void RouteDicomLibraryMessages();

class DicomMessageScope {
 public:
  // what names the file (or object) the messages concern, as the log line shows it.
  explicit DicomMessageScope(std::string what);
  ~DicomMessageScope();  // writes the gathered messages, if any, as one line
  DicomMessageScope(const DicomMessageScope&) = delete;
  DicomMessageScope& operator=(const DicomMessageScope&) = delete;

  int MessageCount() const { return count_; }
  const std::string& FirstMessage() const { return first_; }
  // Whether a gathered message told of memory the library could not have, or one of its
  // allocations on this thread found none while the scope lived: it then reports the data it
  // could not hold as damaged.
  bool MemoryRanOut() const;

 private:
  friend void GatherDicomMessage(const std::string& message);
  std::string what_;
  std::string first_;
  int count_ = 0;
  bool memory_ran_out_ = false;
  uint64_t allocation_failures_at_start_ = 0;
  DicomMessageScope* previous_ = nullptr;
};
