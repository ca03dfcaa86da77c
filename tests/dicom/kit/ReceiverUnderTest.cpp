/*
 * Runs a StoreSCP on a storage folder of its own and records the path of each FileReceived signal
 * under a mutex. The signal handler appends and notifies; WaitForFiles and Signalled hand out
 * copies, while StoredNames reads the folder itself.
 */
#include "ReceiverUnderTest.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

ReceiverUnderTest::ReceiverUnderTest()
    : in_base_(base_.Path()), receiver_(std::make_shared<StoreSCP>()) {
  receiver_->SetStorageDirectory(Storage());
  receiver_->SetPort(0);
  receiver_->FileReceived.connect([this](std::shared_ptr<StoreSCP>, std::string path) {
    std::lock_guard<std::mutex> hold(mutex_);
    paths_.push_back(path);
    signalled_.notify_all();
  });
}

// Stops in the body, while the mutex and the path list that the handler reaches through this still
// exist.
ReceiverUnderTest::~ReceiverUnderTest() { receiver_->Stop(); }

bool ReceiverUnderTest::Start() { return receiver_->Start(); }

// A timeout is not reported: the list is then shorter than count.
std::vector<std::string> ReceiverUnderTest::WaitForFiles(std::size_t count) {
  std::unique_lock<std::mutex> hold(mutex_);
  signalled_.wait_for(hold, std::chrono::seconds(60), [&] { return paths_.size() >= count; });
  return paths_;
}

std::vector<std::string> ReceiverUnderTest::Signalled() {
  std::lock_guard<std::mutex> hold(mutex_);
  return paths_;
}

std::vector<std::string> ReceiverUnderTest::StoredNames() const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(Storage(), error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
