// core/StagedOutput.h
// A command-line tool's files put in place together, or none of them: the tool writes them
// under a staging folder of its own inside the destination folder, and the destination does not
// change until Commit, which syncs the staged files to the disk and only then renames each over
// its place (as an update's files are sealed first, then renamed). A tool that fails or is
// stopped before Commit leaves the earlier files byte for byte. One owner, one thread.
#pragma once

#include <string>

class StagedOutput {
 public:
  // Makes the staging folder "<destination>/.<tool>-staging-<random>"; Problem says why not.
  StagedOutput(const std::string& destination, const std::string& tool);
  // Removes the staging folder with whatever it still holds.
  ~StagedOutput();
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  // "" when the staging folder was made, else the system's reason.
  const std::string& Problem() const { return problem_; }
  // The folder to write into in place of the destination.
  const std::string& Folder() const { return staging_; }
  // The destination's path of a path under the staging folder (other paths as they are): the
  // name a message gives the user.
  std::string DestinationOf(const std::string& staged) const;

  // Syncs every staged file, makes the folders they need and checks that no folder stands in a
  // file's place, then renames each into place: "" when all are in place; otherwise the reason,
  // and `failed` the destination path it concerns.
  std::string Commit(std::string& failed);

 private:
  std::string destination_;
  std::string staging_;
  std::string problem_;
};
