/*
 * Checks the requests that ask the user for a file or folder, from the question put to the chooser
 * to the stored path, the callback and the error message. A scripted backend takes the chooser's
 * place: a test queues answers, runs a request and then looks at what was asked. Most runs finish
 * on the calling thread; the asynchronous one ends on a worker that the test has to wait for.
 * Failures are logged at once and also queued as a message box for the GUI thread, so that test
 * has to run the shared task queue before it reads the log.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "gui/FileDialogRequest.h"
#include "gui/FolderBrowseRequest.h"
#include "gui/GLTaskQueue.h"
#include "gui/log_tail.h"
#include "platform/FileChooser.h"

namespace {
using namespace platform;

// Replaces the chooser for one test: answers from a script and records what it was asked.
class FakeChooser {
 public:
  // The backend keeps a pointer to this object, so the fake must outlive each run that can reach
  // it. Answers are used up in the order they were queued; once the script is empty, a default
  // ChooserAnswer is returned. The lock is needed because an asynchronous request calls this from
  // its worker.
  FakeChooser() {
    SetFileChooserBackend([this](const ChooserRequest& request) {
      std::lock_guard<std::mutex> guard(mutex_);
      asked_.push_back(request);
      threads_.push_back(std::this_thread::get_id());
      const ChooserAnswer answer = answers_.empty() ? ChooserAnswer{} : answers_.front();
      if (!answers_.empty()) answers_.erase(answers_.begin());
      return answer;
    });
  }
  // Takes the lambda out again before the members it uses are destroyed.
  ~FakeChooser() { SetFileChooserBackend(nullptr); }
  // Takes no lock, so answers are queued before a request starts on another thread.
  void Answer(ChooserOutcome outcome, const std::string& path = "", const std::string& problem = "") {
    answers_.push_back({outcome, path, problem});
  }
  // Returns a copy made under the lock, which stays valid while a worker adds further entries.
  std::vector<ChooserRequest> Asked() {
    std::lock_guard<std::mutex> guard(mutex_);
    return asked_;
  }
  std::vector<std::thread::id> Threads() {
    std::lock_guard<std::mutex> guard(mutex_);
    return threads_;
  }

 private:
  std::mutex mutex_;
  std::vector<ChooserAnswer> answers_;
  std::vector<ChooserRequest> asked_;
  std::vector<std::thread::id> threads_;
};

TEST(FileDialogRequest, AChosenPathIsStoredReportedAndOfferedAgain) {
  FakeChooser chooser;
  chooser.Answer(ChooserOutcome::kChosen, "/data/scan one.info");
  chooser.Answer(ChooserOutcome::kCancelled);
  std::vector<std::string> called;
  bool busy_in_callback = false;
  // The callback needs the request that is still being constructed, so it goes through this
  // pointer, which is set before the first run.
  FileDialogRequest* self = nullptr;
  FileDialogRequest request([&](std::string path) {
    called.push_back(path);
    busy_in_callback = self->Busy();
  });
  self = &request;
  request.SetTitle("Save Info Panel As...");
  // The length is given because a plain literal would end at its first zero. 20 + 7 + 16 + 4 = 47
  // characters reach up to the zero that closes the last pattern.
  request.SetFilter(std::string("Info Files (*.info)\0*.info\0All Files (*.*)\0*.*\0\0", 47));
  request.SetInitialDirectory("/home/user");

  EXPECT_EQ(request.RunSave(), 0);
  EXPECT_EQ(called, std::vector<std::string>{"/data/scan one.info"});
  EXPECT_TRUE(busy_in_callback);
  EXPECT_FALSE(request.Busy());
  EXPECT_TRUE(request.Chosen());
  // Reading the result does not clear it: the same path is returned again after the cancelled run
  // below.
  EXPECT_EQ(request.TakeResult(), "/data/scan one.info");

  // A cancel keeps the earlier path and calls nothing.
  EXPECT_EQ(request.RunOpen(), 0);
  EXPECT_EQ(called.size(), 1u);
  EXPECT_EQ(request.TakeResult(), "/data/scan one.info");
  EXPECT_TRUE(request.Chosen());

  const std::vector<ChooserRequest> asked = chooser.Asked();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].kind, ChooserKind::kSave);
  EXPECT_EQ(asked[0].title, "Save Info Panel As...");
  // With no path chosen yet the initial directory is offered, with a slash added at the end.
  EXPECT_EQ(asked[0].initial_path, "/home/user/");
  EXPECT_EQ(asked[0].filters, (std::vector<std::pair<std::string, std::string>>{
                                  {"Info Files (*.info)", "*.info"}, {"All Files (*.*)", "*.*"}}));
  EXPECT_EQ(asked[1].kind, ChooserKind::kOpen);
  EXPECT_EQ(asked[1].initial_path, "/data/scan one.info") << "the last path is shown again";
}

// An unavailable chooser leaves the request usable: the first run only logs, with a general
// wording because the answer names no problem, and the second stores its path. Without settings
// the title is empty, the start is "/" and one filter matches everything.
TEST(FileDialogRequest, DefaultsWithoutCallbackAndAMissingChooser) {
  FakeChooser chooser;
  chooser.Answer(ChooserOutcome::kUnavailable);
  chooser.Answer(ChooserOutcome::kChosen, "/x.png");
  FileDialogRequest request;
  LogTail log;
  request.RunOpen();
  EXPECT_TRUE(log.Contains("File dialog not shown: the file chooser could not be started")) << log.Text();
  EXPECT_FALSE(request.Chosen());
  request.RunOpen();
  EXPECT_EQ(request.TakeResult(), "/x.png");
  const std::vector<ChooserRequest> asked = chooser.Asked();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].title, "") << "the chooser's own title";
  EXPECT_EQ(asked[0].initial_path, "/");
  EXPECT_EQ(asked[0].filters, (std::vector<std::pair<std::string, std::string>>{{"All Files (*.*)", "*.*"}}));
}

// The answer is 3001 characters long and is shortened without being refused.
TEST(FileDialogRequest, ALongPathIsCutToTheBuffer) {
  FakeChooser chooser;
  chooser.Answer(ChooserOutcome::kChosen, "/" + std::string(3000, 'a'));
  FileDialogRequest request;
  request.RunSave();
  EXPECT_EQ(request.TakeResult().size(), FileDialogRequest::kMaxPathLength);
}

TEST(FileDialogRequest, AsyncRunsOnADetachedWorkerWithoutAContext) {
  FakeChooser chooser;
  chooser.Answer(ChooserOutcome::kChosen, "/picked");
  std::mutex mutex;
  std::condition_variable done;
  std::string seen;
  FileDialogRequest request([&](std::string path) {
    std::lock_guard<std::mutex> guard(mutex);
    seen = path;
    done.notify_all();
  });
  RunOpenDialogAsync(request);
  std::unique_lock<std::mutex> lock(mutex);
  // The predicate covers a worker that finishes before the wait begins, when the notification
  // would be missed. The time limit turns a lost callback into a failure instead of a hang.
  ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(30), [&] { return !seen.empty(); }));
  EXPECT_EQ(seen, "/picked");
  ASSERT_EQ(chooser.Threads().size(), 1u);
  EXPECT_NE(chooser.Threads()[0], std::this_thread::get_id());
  // The callback runs while the request is still busy, so a filled seen does not mean the worker
  // has finished. The request and the chooser must stay alive until Busy() turns false.
  lock.unlock();
  while (request.Busy()) std::this_thread::yield();  // the worker leaves the request before the test ends
}

// Without zenity the info panel's Save and Load did nothing on the screen; only the log said so.
// Now the dialog's worker hands the message box, in the user's words, to the GUI thread.
TEST(FileDialogRequest, AChooserThatCannotOpenIsToldOnTheMessageBox) {
  FakeChooser chooser;
  chooser.Answer(ChooserOutcome::kUnavailable, "", "zenity is not installed");
  chooser.Answer(ChooserOutcome::kUnavailable, "", "zenity ended with status 255");
  // The queue is shared by the whole process, and the count of 2 below holds only if it starts
  // empty.
  GLTaskQueue::Shared().RunAll();  // nothing of earlier tests left waiting
  LogTail log;
  FileDialogRequest request;
  request.RunSave();
  FolderBrowseRequest folder;
  folder.Run();
  EXPECT_EQ(GLTaskQueue::Shared().PendingCount(), 2u) << "shown by the GUI thread, not the worker";
  GLTaskQueue::Shared().RunAll();  // without a message box the box's lines go to the log
  // Each failure appears twice: once logged directly by the request, and once as the message box
  // text that RunAll produced.
  for (const char* line : {"File dialog not shown: zenity is not installed",
                           "no message box yet: File Dialog: The file dialog could not be opened: zenity is not installed.",
                           "Folder dialog not shown: zenity ended with status 255",
                           "no message box yet: Folder Dialog: The folder dialog could not be opened: zenity ended "
                           "with status 255."})
    EXPECT_TRUE(log.Contains(line)) << line << "\n" << log.Text();
}

TEST(ParseDialogFilter, PairsUpToTheDoubleZero) {
  // The 26 characters include the text after the double zero, so the parser could read on and has
  // to stop at the empty entry.
  EXPECT_EQ(ParseDialogFilter(std::string("A\0*.a\0B\0*.b;*.c\0\0ignored\0x\0", 26)),
            (std::vector<std::pair<std::string, std::string>>{{"A", "*.a"}, {"B", "*.b;*.c"}}));
  EXPECT_TRUE(ParseDialogFilter("").empty());
  // There is no closing zero here; the end of the string finishes the last pattern.
  EXPECT_EQ(ParseDialogFilter(std::string("Cut\0*.c", 7)),
            (std::vector<std::pair<std::string, std::string>>{{"Cut", "*.c"}}));
}

// The second run is cancelled, so the single callback and the kept "/shots" show that a cancel
// leaves the earlier choice in place.
TEST(FolderBrowseRequest, AsksForAFolderAndReportsTheChoice) {
  FakeChooser chooser;
  chooser.Answer(ChooserOutcome::kChosen, "/shots");
  chooser.Answer(ChooserOutcome::kCancelled);
  std::vector<std::string> called;
  FolderBrowseRequest request([&](std::string folder) { called.push_back(folder); });
  EXPECT_EQ(request.Run(), 0);
  EXPECT_EQ(request.Run(), 0);
  EXPECT_EQ(called, std::vector<std::string>{"/shots"});
  EXPECT_EQ(request.Result(), "/shots");
  EXPECT_TRUE(request.Chosen());
  EXPECT_FALSE(request.Busy());
  EXPECT_EQ(chooser.Asked()[0].kind, ChooserKind::kFolder);
}

}  // namespace
