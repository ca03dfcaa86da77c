/*
 * Writes a crash report when a fatal signal arrives, then ends the process. Installation stores
 * the path callback and registers one handler for the listed signals; the handler asks the
 * callback for a file name and writes the signal details, backtrace and memory map there. An
 * atomic thread id lets only one thread report. Alternate stacks belong to single threads, so each
 * thread has to prepare its own.
 */
#include "platform/CrashSignals.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

namespace platform {
namespace {
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kAlternateStackSize = 64 * 1024;

std::atomic<CrashPathFunction> g_path_function{nullptr};
// The kernel id of the thread writing the report; 0 while there is none.
std::atomic<long> g_reporting_thread{0};

// Async-signal-safe output: write(2) of texts and numbers, no stdio, no allocation.
void Put(int fd, const char* text) {
  std::size_t length = std::strlen(text);
  while (length > 0) {
    const ssize_t written = ::write(fd, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

void PutNumber(int fd, uint64_t value, unsigned base) {
  // Room enough for 64 bits in base 10 (20 digits) or base 16 (16 digits) and the terminator.
  char digits[32];
  char* end = digits + sizeof digits - 1;
  *end = '\0';
  char* p = end;
  // Digits are filled in from the end backwards; testing after the first pass makes 0 print as
  // "0".
  do {
    *--p = "0123456789abcdef"[value % base];
    value /= base;
  } while (value != 0);
  Put(fd, p);
}

const char* SignalName(int signal_number) {
  switch (signal_number) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "?";
  }
}

void CopyFile(int fd, const char* path) {
  const int in = ::open(path, O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  char buffer[4096];
  ssize_t count;
  while ((count = ::read(in, buffer, sizeof buffer)) > 0)
    if (::write(fd, buffer, static_cast<std::size_t>(count)) != count) break;
  ::close(in);
}

void WriteReport(int fd, int signal_number, const siginfo_t* info, long thread_id) {
  Put(fd, "Tarvello Vexa crash report\nSignal: ");
  PutNumber(fd, static_cast<uint64_t>(signal_number), 10);
  Put(fd, " (");
  Put(fd, SignalName(signal_number));
  Put(fd, ")\nCode: ");
  // A negative code prints as its unsigned 32-bit value: -6 appears as 4294967290.
  PutNumber(fd, static_cast<uint64_t>(static_cast<uint32_t>(info != nullptr ? info->si_code : 0)), 10);
  Put(fd, "\nAddress: 0x");
  PutNumber(fd, reinterpret_cast<uintptr_t>(info != nullptr ? info->si_addr : nullptr), 16);
  Put(fd, "\nThread: ");
  PutNumber(fd, static_cast<uint64_t>(thread_id), 10);
  Put(fd, "\nBacktrace:\n");
  void* frames[64];
  const int depth = ::backtrace(frames, 64);
  ::backtrace_symbols_fd(frames, depth, fd);
  Put(fd, "Memory map:\n");
  CopyFile(fd, "/proc/self/maps");
}

void Handler(int signal_number, siginfo_t* info, void*) {
  const long self = ::syscall(SYS_gettid);
  long expected = 0;
  // On failure the exchange loads the reporting thread's id into expected, which tells a crash
  // inside the report from one in another thread.
  if (!g_reporting_thread.compare_exchange_strong(expected, self)) {
    if (expected == self) ::_exit(128 + signal_number);  // the report itself crashed
    for (;;) ::pause();                                   // the first crash ends the process
  }
  char path[4096];
  const CrashPathFunction path_function = g_path_function.load();
  // Without a callback or a path no report is written, but the process still exits with 128 plus
  // the signal, 139 for SIGSEGV.
  if (path_function != nullptr && path_function(path, sizeof path)) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      WriteReport(fd, signal_number, info, self);
      ::close(fd);
    }
  }
  ::_exit(128 + signal_number);
}

// The calling thread's alternate stack, switched off before its memory goes with the thread.
class AlternateStack {
 public:
  // A handler for a stack overflow cannot run on the exhausted stack, so it needs this separate
  // memory.
  AlternateStack() : memory_(new char[kAlternateStackSize]) {
    stack_t stack{};
    stack.ss_sp = memory_.get();
    stack.ss_size = kAlternateStackSize;
    ::sigaltstack(&stack, nullptr);
  }
  ~AlternateStack() {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
  }

 private:
  std::unique_ptr<char[]> memory_;
};
}  // namespace

// The thread_local is built on a thread's first call and destroyed when that thread ends; further
// calls do nothing.
void PrepareThreadForCrashReports() { thread_local AlternateStack stack; }

void InstallCrashHandler(CrashPathFunction path_function) {
  // Stored before the handlers are registered, so that even an early crash finds it.
  g_path_function.store(path_function);
  void* frames[4];
  ::backtrace(frames, 4);  // loads the unwinder now, not at crash time
  PrepareThreadForCrashReports();
  struct sigaction action {};
  action.sa_sigaction = Handler;
  // SA_ONSTACK selects the alternate stack; SA_SIGINFO supplies the code and address for the
  // report.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : kSignals) ::sigaction(signal_number, &action, nullptr);
}

}  // namespace platform
