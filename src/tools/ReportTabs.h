// tools/ReportTabs.h
// The tabs of the report tool: the built-in "All" (every group of the diagnostic information),
// then the tabs of Viewer/Zodu/DiagnosticTabs.xml under the base folder, each a caption, a tooltip,
// whether it is the default, and the UIDs of the groups it shows:
//   <Tabs><Tab Name="Organs" Tooltip="..." Default="true"><Header UID="1"/>...</Tab>...</Tabs>
// Read once by the report form, which owns the tabs and their buttons. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ToggleButton;

struct ReportTab {
  ToggleButton* button = nullptr;  // owned by the report form; set when the form is built
  std::string Name;
  std::string Tooltip;
  bool Default = false;
  std::vector<int32_t> headers;  // the group UIDs the tab shows
};

inline constexpr char kReportTabsFile[] = "/Viewer/Zodu/DiagnosticTabs.xml";

// "All" with every group UID of the diagnostic information in its order, then the file's tabs in
// file order. A file that cannot be read or has no root Tabs adds none; a Header whose UID is no
// integer is skipped; "Default" is set by "true" in any letter case.
std::vector<ReportTab> LoadReportTabs(const std::string& path);
