// network/FileOffer.h
// A receiver's say over a file its peer offers, given once the file's checked name (relative, parts
// joined with "/") and its announced size are known and before anything of it is written: take it,
// decline it (with the fold on it is answered "No", so that its content never comes), or refuse it
// (the exchange fails, the link is given up). The reason goes to the log. Called on the receiving
// thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

enum class FileOfferAnswer { kTake, kDecline, kRefuse };

struct FileOfferDecision {
  FileOfferAnswer answer = FileOfferAnswer::kTake;
  std::string reason;  // declined or refused: why
};

using FileOfferJudge = std::function<FileOfferDecision(const std::string& relative, int64_t size)>;
