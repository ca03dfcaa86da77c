#include "platform/Process.h"

#include <gtest/gtest.h>

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {
// Runs IsDebuggerAttached in a child process, traced by this one or not, and returns its answer
// (the child's exit code), or -1 when the child could not be run or traced as asked.
int AnswerOfChild(bool traced) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (traced && (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || raise(SIGSTOP) != 0))
      _exit(2);
    _exit(platform::IsDebuggerAttached() ? 1 : 0);
  }
  int status = 0;
  if (traced) {
    // The child stops itself once traced; let it go on, still traced, until it exits.
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return -1;
    if (ptrace(PTRACE_CONT, child, nullptr, nullptr) != 0) return -1;
  }
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 2 ? -1 : WEXITSTATUS(status);
}

// The check reads the tracer's id from the process status: a traced process must see its tracer,
// an untraced one none (each asked in a child, so that the test's own tracer, if any, does not
// count).
TEST(DebuggerCheck, SeesTracerOnlyWhenTraced) {
  EXPECT_EQ(AnswerOfChild(false), 0);
  const int traced = AnswerOfChild(true);
  if (traced < 0) GTEST_SKIP() << "this system does not let a test trace its child";
  EXPECT_EQ(traced, 1);
}
}  // namespace
