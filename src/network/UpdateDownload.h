// network/UpdateDownload.h
// Decides what one host's update conversation takes into its quarantine, file by file, before
// anything of a file is written. The service sends the signed manifest (network/UpdateManifest.h)
// first: it is taken (up to kMaxManifestBytes) and checked before the next file is decided on.
// Then only the files it lists are taken, each once and announced with its listed size; files it
// does not list, and every file of an update not newer than the installed one, are declined
// unread. A first file that is not the manifest, a manifest that fails its check, or a listed file
// announced with another size refuses the update. So what a service without the update key can put
// on disk in a conversation is one manifest's size, and what a lying one can is what the manifest
// lists. The installer checks the files' digests afterwards (network/UpdateInstaller.h). The
// update thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "network/FileOffer.h"

class UpdateDownload {
 public:
  // Far above an honest manifest: some ten thousand files.
  static constexpr int64_t kMaxManifestBytes = 1 << 20;

  UpdateDownload(std::string quarantine, std::string base_folder, std::string public_key_hex);

  // The judge of every file the conversation is offered, folder files and modules alike.
  FileOfferDecision Judge(const std::string& relative, int64_t size);
  // The manifest was taken: the quarantine holds an update to install or refuse.
  bool ManifestTaken() const { return state_ != State::kAwaitingManifest && state_ != State::kRefused; }
  // Why the update was refused; "" while it is not.
  std::string Refusal() const { return state_ == State::kRefused ? reason_ : ""; }

 private:
  enum class State { kAwaitingManifest, kManifestUnchecked, kTakingListed, kTakingNothing, kRefused };

  // kManifestUnchecked -> kTakingListed, kTakingNothing or kRefused.
  void CheckManifest();
  FileOfferDecision Refuse(const std::string& reason);

  const std::string quarantine_;
  const std::string baseFolder_;
  const std::string publicKeyHex_;
  State state_ = State::kAwaitingManifest;
  std::map<std::string, uint64_t> awaited_;  // listed files not taken yet, with their sizes
  std::string reason_;                       // kTakingNothing, kRefused: why
};
