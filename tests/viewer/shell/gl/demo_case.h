// The base folder a program test gives the program: the demo data the build made once (see
// tests/CMakeLists.txt), with the data keys and the screenshot folder run.sh gives it, and the
// settings that point its link at a test link server.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "network/PortConfig.h"
#include "support/TempFolder.h"

inline void CopyDemoData(const std::string& made, const TempFolder& base) {
  std::filesystem::copy(made, base.Path(),
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing);
  std::filesystem::create_directories(base / "Images");
  std::filesystem::copy_file(std::string(VEXA_DATA_DIR) + "/Viewer/datakeys.cfg", base / "Viewer/datakeys.cfg");
}

// The demo data that run.sh makes: the sample series and template scan, the atlas of area 5 with
// its element file and its saved scene.
inline void MakeDemoData(const TempFolder& base) { CopyDemoData(VEXA_DEMO_DATA, base); }

// The demo patient that run.sh makes: the chest CT and its template scan, the atlas drawn from
// the same chest with its models and the saved scene.
inline void MakeChestDemoData(const TempFolder& base) { CopyDemoData(VEXA_CHEST_DEMO_DATA, base); }

// The one host of Viewer.ini is loopback, on the test link server's port; no update run.
inline void PointAtLinkServer(const TempFolder& base, uint16_t port) {
  PortConfig config;
  config.connectionPort = port;
  config.shouldUpdate = false;
  ASSERT_TRUE(config.Save(base / PortConfig::kFileName));
  base.WriteFile("Viewer/Viewer.ini", "1\n127.0.0.1\n");
}
