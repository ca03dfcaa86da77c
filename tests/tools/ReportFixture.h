// A report tool's world for one test: a temporary working folder (where the headings files go), a
// fake clipboard, monospaced fonts, a clean toolkit with a root control, and three diagnostic
// groups with records for a few structures. The heading settings, the diagnostic information and
// the structure registry are emptied again afterwards.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "atlas/CrossedStructure.h"
#include "atlas/DiagnosticInformation.h"
#include "atlas/ObjectStateRegistry.h"
#include "gui/Control.h"
#include "gui/ScopedMonoFonts.h"
#include "platform/Clipboard.h"
#include "support/ScopedBaseFolder.h"
#include "support/ScopedGuiState.h"
#include "support/TempFolder.h"
#include "tools/HeadingSettings.h"

class ReportFixture : public ::testing::Test {
 protected:
  ~ReportFixture() override {
    HeadingSettings().clear();
    DiagnosticInformation() = DiagnosticTables();
    ObjectStateRegistry::Reset();
  }

  // A region of a structure with a record (or none: no diagnostic information).
  static CrossedStructure Region(const DiagnosticEntry* entry, int32_t sides,
                                 const std::string& name, int32_t uid = 0) {
    return CrossedStructure{entry != nullptr ? entry->Uid : uid, nullptr, entry, sides, name};
  }
  static DiagnosticEntry Entry(int32_t uid, const DiagnosticGroup& group, const std::string& name,
                               uint8_t kind = 0) {
    DiagnosticEntry entry;
    entry.Uid = uid;
    entry.Flag = kind;
    entry.GroupId = group.Id;
    entry.Name = name;
    entry.Group = &group;
    return entry;
  }
  void WriteFile(const std::string& name, const std::string& content) {
    std::ofstream(folder_.Path() + "/" + name) << content;
  }
  std::string ReadFile(const std::string& name) {
    std::ifstream in(folder_.Path() + "/" + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The clipboard as a paste would see it: line ends as stored there.
  std::string Clipboard() const { return clipboard_.Content().value_or("<none>"); }

  TempFolder folder_;
  ScopedBaseFolder base_{folder_.Path()};
  platform::ScopedFakeClipboard clipboard_;
  ScopedMonoFonts fonts_;
  Control root_{nullptr, "Document", 0, 0, 800, 600};
  ScopedGuiState gui_{&root_, 800, 600};

  const DiagnosticGroup organs_{1, "Organs"};
  const DiagnosticGroup vessels_{2, "Vessels"};
  const DiagnosticGroup nerves_{3, "Nerves"};
  const DiagnosticEntry liver_ = Entry(1001, organs_, "Liver");
  const DiagnosticEntry kidney_ = Entry(1002, organs_, "Kidney");
  const DiagnosticEntry aorta_ = Entry(1003, vessels_, "Aorta");
  const DiagnosticEntry vagus_ = Entry(1004, nerves_, "Vagus");
  const DiagnosticEntry skipped_ = Entry(1005, nerves_, "Skipped", 1);
};
