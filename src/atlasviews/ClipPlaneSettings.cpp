/*
 * Stacks six clip-plane rows and keeps their records exclusive. A change in a row travels from the
 * row to OnChildActivated here, which rewrites the enabled flags of the records and then notifies
 * the parent. Loading sends its result down the same path, so a restored state obeys the same rule
 * as a click.
 */
#include "atlasviews/ClipPlaneSettings.h"

#include <algorithm>

#include <tinyxml.h>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "gui/CheckBox.h"

namespace {
constexpr int32_t kMinimumWidth = 150;
}

ClipPlaneSettings::ClipPlaneSettings(Control* parent, int32_t width)
    : Control(parent, "ClipPlaneSettings", 0, 0, std::max(width, kMinimumWidth), 0) {
  SetBorder(true);
  SetBorderColor({0, 0, 250, 255});
  BuildRows();
}

ClipPlaneSettings::~ClipPlaneSettings() = default;

void ClipPlaneSettings::BuildRows() {
  for (int32_t a = 0; a < kClipPlaneCount; ++a) {
    // Rows start without a record, and SetRecords attaches them later.
    rows_[a] = std::make_unique<ClipPlaneSetting>(this, a, nullptr, GetWidth());
    AddChild(rows_[a].get());
  }
  Layout(0, 0);
}

void ClipPlaneSettings::SetRecords(ClipPlaneRecordSet* records) {
  for (int32_t a = 0; a < kClipPlaneCount; ++a)
    rows_[a]->SetRecord(records != nullptr ? &(*records)[a] : nullptr);
}

void ClipPlaneSettings::Layout(int32_t, int32_t) {
  int32_t top = 0;
  for (auto& row : rows_) {
    row->SetTop(top);
    row->SetLeft(0);
    row->SetWidth(GetWidth());
    // The row sets its own height in its layout, so this must come before the height is added to
    // top.
    row->Layout(0, 0);
    top += row->GetHeight();
  }
  SetHeight(top);
}

int32_t ClipPlaneSettings::MinimumWidth() { return kMinimumWidth; }

int32_t ClipPlaneSettings::WidthAtLeast(int32_t offered) {
  return std::max(offered, kMinimumWidth);
}

bool ClipPlaneSettings::SaveOrLoadState(bool save, int32_t, TiXmlNode* parent) {
  if (parent == nullptr) return false;
  if (save) {
    for (auto& row : rows_)
      if (!row->SaveOrLoadState(true, 0, parent)) return false;
    return true;
  }
  // Elements are matched by Index and not by their position. If two carry the same Index, the
  // later one is loaded over the earlier.
  for (TiXmlElement* setting = parent->FirstChildElement("Setting"); setting != nullptr;
       setting = setting->NextSiblingElement("Setting")) {
    int index = -1;
    if (setting->QueryIntAttribute("Index", &index) != TIXML_SUCCESS || index < 0 ||
        index >= kClipPlaneCount) {
      Log("ClipPlaneForm: Setting Index \"" + MakeString(setting->Attribute("Index")) +
          "\" is not a row 0..5; skipped");
      continue;
    }
    if (!rows_[index]->SaveOrLoadState(false, 0, setting)) return false;
  }
  // Runs after the whole load, in ascending order. If rows 1 and 4 are both on, row 1 reports
  // first and clears record 4's flag; row 4's check box is bound to that flag, so row 4 is then
  // skipped.
  for (auto& row : rows_)
    if (row->IsOn()) row->OnChildActivated(&row->EnabledBox());
  return true;
}

void ClipPlaneSettings::OnChildActivated(Control* child) {
  for (auto& row : rows_) {
    // Switching row 2 on sets record 2 and clears the other five; switching it off clears all six.
    // Rows without a record are passed over.
    if (row->Record() != nullptr) row->Record()->enabled = row.get() == child && row->IsOn();
  }
  NotifyParent();
}
