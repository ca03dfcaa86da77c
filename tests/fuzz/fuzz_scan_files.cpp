// Fuzz target: the scan description files and the per-volume alignment file, the XML files
// beside the scans that a user or an older version may have edited. The input is written as
// SliceThicknesses.xml, as scan 12's SeriesInstanceUID.xml and as a volume's alignment file,
// and each reader takes it from there. Values a reader accepts stay within what it promises.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/FileHelpers.h"
#include "volume/BasicVolumeTexture.h"
#include "volume/ScanDescriptionFiles.h"

namespace {
void Write(const std::string& path, const uint8_t* data, size_t size) {
  if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, out);
    std::fclose(out);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    char path[] = "/dev/shm/fuzz_scan_files.XXXXXX";  // in memory: each input is written as files
    const std::filesystem::path before = std::filesystem::current_path();
    if (mkdtemp(path) == nullptr || chdir(path) != 0) return false;
    GetWorkingDirectory();  // the base folder every reader looks under, kept from here on
    std::filesystem::current_path(before);  // the fuzzer's own paths are relative
    std::filesystem::create_directories(BaseFolder() + "/Viewer/Scans/12");
    std::filesystem::create_directories(BaseFolder() + "/Viewer/Zodu/SaveFiles");
    return true;
  }();
  if (!ready) __builtin_trap();
  Write(SliceThicknessesPath(), data, size);
  Write(BaseFolder() + "/Viewer/Scans/12/SeriesInstanceUID.xml", data, size);
  Write(BaseFolder() + "/Viewer/Zodu/SaveFiles/Alignment.FUZZ.xml", data, size);

  ReadSeriesInstanceUid(12);
  BasicVolumeTexture volume;
  ReadSliceThicknesses(volume, 12);
  volume.name = "Series";
  volume.cache_key = "FUZZ";
  volume.LoadAlignment();
  return 0;
}
