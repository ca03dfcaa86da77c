/*
 * Judges offered files by a state that moves from the manifest to the files it lists. Judge runs
 * before a file's content arrives, so the manifest can be checked no earlier than at the second
 * offer. If no second offer comes it stays unchecked, and ManifestTaken is still true.
 */
#include "network/UpdateDownload.h"

#include "core/FileHelpers.h"
#include "core/StringHelpers.h"
#include "network/UpdateInstaller.h"
#include "network/UpdateManifest.h"

UpdateDownload::UpdateDownload(std::string quarantine, std::string base_folder, std::string public_key_hex)
    : quarantine_(std::move(quarantine)),
      baseFolder_(std::move(base_folder)),
      publicKeyHex_(std::move(public_key_hex)) {}

FileOfferDecision UpdateDownload::Judge(const std::string& relative, int64_t size) {
  if (state_ == State::kAwaitingManifest) {
    if (relative != kUpdateManifestPath) return Refuse("the update has no manifest");
    if (size > kMaxManifestBytes)
      return Refuse("the manifest is larger than " + Int64ToString(kMaxManifestBytes) + " B");
    state_ = State::kManifestUnchecked;
    return {};
  }
  if (state_ == State::kManifestUnchecked) CheckManifest();
  switch (state_) {
    case State::kTakingNothing: return {FileOfferAnswer::kDecline, reason_};
    case State::kTakingListed: break;
    // After a refusal every later offer gets the first refusal's reason.
    default: return {FileOfferAnswer::kRefuse, reason_};
  }
  const auto listed = awaited_.find(relative);
  if (listed == awaited_.end()) return {FileOfferAnswer::kDecline, "not listed in the manifest, or sent again"};
  if (static_cast<int64_t>(listed->second) != size)
    return Refuse("the manifest lists " + relative + " with " + std::to_string(listed->second) + " B");
  // Struck off when accepted, not when received, so a second offer of the same path is declined
  // even if the first transfer failed.
  awaited_.erase(listed);
  return {};
}

void UpdateDownload::CheckManifest() {
  const std::vector<uint8_t> text = ReadFileBytes(quarantine_ + "/" + kUpdateManifestPath);
  const VerifiedManifest checked = VerifyManifest(BytesToString(text), publicKeyHex_);
  if (!checked.accepted) {
    Refuse(checked.refusal);
    return;
  }
  const int64_t installed = InstalledUpdateVersion(baseFolder_);
  // An equal version is declined too: with 7 installed, 7 is declined and 8 goes on.
  if (checked.version <= installed) {
    state_ = State::kTakingNothing;
    reason_ = "the update's version " + std::to_string(checked.version) + " is not above the installed version " +
              std::to_string(installed);
    return;
  }
  for (const ManifestEntry& entry : checked.entries) awaited_.emplace(entry.path, entry.size);
  state_ = State::kTakingListed;
}

FileOfferDecision UpdateDownload::Refuse(const std::string& reason) {
  state_ = State::kRefused;
  reason_ = reason;
  // Nothing is awaited any more, and no path leads out of kRefused.
  awaited_.clear();
  return {FileOfferAnswer::kRefuse, reason};
}
