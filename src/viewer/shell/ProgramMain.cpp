#include "viewer/shell/ProgramMain.h"

#include <algorithm>
#include <string>
#include <vector>

#include "atlas/MeshFilterThreads.h"
#include "core/DataKeys.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/ProgramOptions.h"
#include "core/ProgramSettingsFile.h"
#include "core/ProgramGlobals.h"
#include "network/PortConfig.h"
#include "platform/AccountModes.h"
#include "platform/MemoryAdvice.h"
#include "platform/Process.h"
#include "platform/ProcessEnvironment.h"
#include "templates/MiniDumper.h"
#include "viewer/shell/ApplicationMain.h"
#include "viewer/shell/CommandLine.h"
#include "viewer/shell/ProgramFolderLock.h"
#include "volume/ParallelForMultiThreader.h"

namespace {
constexpr int kMostHeaps = 8;
}  // namespace

int ProgramMain(int argc, char** argv) {
  // Before any file is made: patient files and the set file the next start shows are never left
  // for other accounts to change.
  platform::KeepOtherAccountsFromWriting();
  // One heap per processor, at most 8, keeps malloc's threads apart as glibc's eight per
  // processor would, without their address space (see LimitHeapCount).
  platform::LimitHeapCount(std::clamp(platform::ProcessorCount(), 2, kMostHeaps));
  const std::string executable = platform::ExecutablePath();
  const std::string folder = DirectoryOf(executable);
  platform::SetWorkingDirectory(folder);
  const std::string base_folder = GetWorkingDirectory();
  std::vector<std::string> words;  // as given: an argument that holds blanks stays one word
  for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
  // Before the log and Port.cfg: asking for help leaves no file behind.
  if (IsHelpRequested(words)) {
    WriteUsage(executable);
    return 0;
  }
  // Before anything writes into the folder: a second copy must leave the running one's files alone.
  if (!TakeProgramFolderLock(base_folder)) return 1;

  OpenThreadLog("View", "Viewer/");
  Log("Version: " __DATE__ " " __TIME__);
  Log("Current Working Directory: " + base_folder);
  Log(std::string("Endianness: ") + (TheProgramGlobals().IsBigEndian ? "Big" : "Little"));
  // The libraries' threads start only where a refused one cannot end the program.
  UseParallelForMultiThreader();
  if (!KeepMeshFiltersOnCallingThread()) Log("The mesh library has no sequential back end; it keeps its own threads");
  if (!platform::IsDebuggerAttached()) new MiniDumper(folder + "/");  // lives until the process ends
  LoadDataKeys();  // before any data file is read
  // Before anything reads a setting; the command line's "--dicom-port" overrides the file's.
  LoadProgramSettings(kProgramSettingsPath);
  TheProgramOptions().DicomPort = static_cast<int32_t>(SettingInteger(settings::kDicomPort));
  ThePortConfig().Init(base_folder);  // before any server link exists

  ParseCommandLine(words, executable);
  return ApplicationMain();
}
