// gui/DropDownItem.h
// One entry of a DropDownBox or ListBox, copied whole into the lists: the label that is shown and
// searched, the value the owner reads back (and the lists save as their state), a tooltip that an
// open drop-down shows for the entry under the pointer, and a pointer the lists only copy.
// A plain value; whoever fills a list owns what `data` points to.
#pragma once

#include <string>
#include <utility>

struct DropDownItem {
  DropDownItem() = default;
  DropDownItem(std::string label, std::string value) : label(std::move(label)), value(std::move(value)) {}

  std::string label;
  std::string value;
  std::string tooltip;     // empty: none
  void* data = nullptr;    // not owned, never dereferenced by the lists
};
