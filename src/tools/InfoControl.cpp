// The list's trees: reading the tables, the current tree, the flat list of shown structures and
// the list's XML state. Drawing and the mouse are in InfoControlView.cpp.
#include "tools/InfoControl.h"

#include <tinyxml.h>

#include <algorithm>
#include <fstream>

#include "atlasviews/Scene.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlas/TumorList.h"
#include "core/Encryptor.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/ProgramOptions.h"
#include "core/StringHelpers.h"
#include "gui/BusyScreen.h"
#include "gui/Slider.h"
#include "gui/ToolkitContext.h"

namespace {
// How much narrower than the list its rows are made (room for the vertical bar).
constexpr int32_t kRowInset = 26;
// A tumour's structure entry: int32 UID (little-endian), the two side flags, two spare bytes.
constexpr size_t kTumorEntrySize = 8;

std::string TablePath(int32_t n) {
  return BaseFolder() + "/Viewer/Zodu/pallisform" + IntToString(n) + ".tss";
}

// The tumour the case was started with; none when the index names no record.
const TumorRecord* ChosenTumor() {
  const auto& list = TheTumorList();
  const int32_t index = TumorListIndex();
  // Index 0 is a valid record here; a negative index or one past the end gives null.
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  return list[static_cast<size_t>(index)].get();
}

// Reads an int attribute only when its text is an integer.
void ReadIntAttribute(const TiXmlElement& element, const char* name, int32_t& field) {
  const char* value = element.Attribute(name);
  if (value != nullptr && IsInteger(value)) field = ToInt(value);
}
}  // namespace

// The extra row covers one cut off at the bottom edge: a height of 410 with rows of 20 pixels
// gives 20 + 1 = 21.
InfoControl::InfoControl(Control* parent, const std::string& name, int32_t top, int32_t left,
                         int32_t width, int32_t height)
    : Control(parent, name, top, left, width, height), visibleRows(height / InfoRowHeight() + 1) {}

InfoControl::~InfoControl() = default;

// Null for a number out of range and also for an area whose slot holds no tree.
InfoItem* InfoControl::Tree(int32_t n) const {
  if (n < 0 || static_cast<size_t>(n) >= trees.size()) return nullptr;
  return trees[static_cast<size_t>(n)].get();
}

std::unique_ptr<InfoItem> InfoControl::MakeRow(Control* owner, const std::string& text) {
  auto row =
      std::make_unique<InfoItem>(owner, text, 0, 0, width - kRowInset, InfoRowHeight(), this);
  row->SetScene(scene_);
  // A new row starts in the unswapped order, so one swap brings it in line with the rows SwapSides
  // has already turned.
  if (sidesSwapped) row->SwapSideBoxes();
  return row;
}

std::unique_ptr<InfoItem> InfoControl::MakeRoot(const std::string& text) {
  std::unique_ptr<InfoItem> root = MakeRow(this, text);
  // Level -1 puts the root one above the level 0 rows, so the level arithmetic in LoadTree needs
  // no special case for it.
  root->SetLevel(-1);
  root->SetExpanded(true);
  return root;
}

void InfoControl::LoadTree(int32_t n) {
  if (n < 0) return;
  // The vector only grows, and slots skipped on the way stay null; users of trees must check for
  // that.
  if (trees.size() <= static_cast<size_t>(n)) trees.resize(static_cast<size_t>(n) + 1);
  trees[static_cast<size_t>(n)] = MakeRoot("Root" + IntToString(n));
  InfoItem* root = trees[static_cast<size_t>(n)].get();

  std::ifstream in(TablePath(n), std::ios::binary);
  // Another stream may be half read: the table runs on a keystream of its own.
  Encryptor::SavePosition();
  Encryptor::ResetKeystream();
  // The header is skipped as raw bytes, without going through the descrambler.
  in.ignore(kStreamHeaderSize);
  InfoItem* previous = root;
  // A file that did not open ends the loop at once and leaves a bare root. The stream reports its
  // end only after a read has hit it, so the last pass can make a row without data.
  while (in.good()) {
    std::unique_ptr<InfoItem> row = MakeRow(nullptr, "");
    InfoItem* read = row.get();
    // Rows that find no place are listed too; unplaced keeps them alive so that these pointers
    // stay valid.
    flatList.push_back(read);
    read->Read(in);
    // Such a row does not become previous, so the next record is placed as if this one were
    // absent.
    if (read->Text().empty() || read->Uid() == 0) {
      unplaced.push_back(std::move(row));
      continue;
    }
    const int32_t level = read->Level();
    if (level == 0) {
      root->AppendChild(std::move(row));
    } else if (level == previous->Level() + 1) {
      previous->AppendChild(std::move(row));
    } else if (level > previous->Level() + 1) {
      unplaced.push_back(std::move(row));
    } else {
      // After a row of level 3, a row of level 1 starts at the root: 1 > -1 + 1 steps to the last
      // level 0 row, 1 > 0 + 1 fails, and the row is appended there.
      InfoItem* node = root;
      while (level > node->Level() + 1 && !node->Rows().empty()) node = node->Rows().back().get();
      node->AppendChild(std::move(row));
    }
    previous = read;
  }
  in.close();
  std::vector<ObjectState*> collected;
  root->CollectSubtreeStates(collected);
  // Lets the interrupted stream go on from where it was; all reads of this table must lie between
  // the reset and this call.
  Encryptor::RestorePosition();
}

void InfoControl::Initialize(int32_t n) {
  if (TheProgramOptions().NoInfoForm) return;
  // An empty vector marks that no table was read yet. A list filled by BuildCurrentList holds one
  // tree and so skips this.
  if (trees.empty()) {
    // Makes 11 slots so that the index equals the area number; slot 0 stays null.
    trees.resize(kLastTableArea + 1);
    BusyScreen& busy = GetLoadingScreen();
    busy.SetStatus(static_cast<int32_t>(trees.size()), "Initializing Search Terms",
                   "  InfoControl::Initialize");
    busy.Pump();
    for (int32_t area = 1; area <= kLastTableArea; ++area) {
      if (FileExists(TablePath(area))) LoadTree(area);
      // Pumps even when the area has no table: with the call before the loop that makes 11, the
      // number given to SetStatus.
      GetLoadingScreen().Pump();
    }
    GetLoadingScreen().Finish();
  }
  for (const auto& tree : trees)
    if (tree) tree->CollapseAll();

  bodyAreaNumber = n;
  const int32_t orientation = scene_ != nullptr ? scene_->Actions().TumorDataOrientation() : -1;
  const TumorRecord* tumor = ChosenTumor();
  // Done before the early returns below, so these values are kept even for an area without a tree.
  if (TumorListIndex() > 0 && tumor != nullptr) {
    FirstTumorStartUID = tumor->firstValue;
    FirstTumorModeDataOrientation = orientation;
  }
  currentRoot = Tree(n);
  if (currentRoot == nullptr) return;
  currentRoot->CountItems(contentWidth);
  currentRoot->LinkStates();
  // -1, which also stands for a missing scene, means there are no tumour structures to show, so
  // the work ends with the collapsed tree.
  if (orientation == -1) {
    LogEnd("Initializing (Global Body Area=" + IntToString(n) +
           ", Tumor Mode Orientation=Neither)");
    return;
  }
  if (TumorListIndex() < 0) {
    LogFailure(__LINE__, "InfoControl::Initialize", "TUMOR LIST INDEX IS <0");
    return;
  }
  if (tumor != nullptr) ApplyTumorStructures(*tumor, orientation);
  std::vector<ObjectState*> collected;
  currentRoot->CollectSubtreeStates(collected);
  currentRoot->ExpandToShown(-1);
  if (tumor != nullptr) FirstTumorStartUID = tumor->firstValue;
  FirstTumorModeDataOrientation = orientation;
}

void InfoControl::ApplyTumorStructures(const TumorRecord& tumor, int32_t orientation) {
  const std::vector<uint8_t>& entries = tumor.pairs;
  // An incomplete entry at the end is ignored: 20 bytes give entries at 0 and 8, and the last 4
  // are not read.
  for (size_t at = 0; at + kTumorEntrySize <= entries.size(); at += kTumorEntrySize) {
    // The bytes 40 4B 4C 00 (hex) give 0x004C4B40 = 5000000. They are widened to unsigned first so
    // that the top byte can be shifted without signed overflow.
    const int32_t uid = static_cast<int32_t>(static_cast<uint32_t>(entries[at]) |
                                             static_cast<uint32_t>(entries[at + 1]) << 8 |
                                             static_cast<uint32_t>(entries[at + 2]) << 16 |
                                             static_cast<uint32_t>(entries[at + 3]) << 24);
    const bool a = entries[at + 4] != 0;
    const bool b = entries[at + 5] != 0;
    ObjectState* state = ObjectStateRegistry::GetOrCreate(uid);
    // Flags 1 and 0 show the left side only for orientation 0, the right side only for 1 and both
    // sides for 2. Any other value changes nothing.
    if (orientation == 0) SetObjectVisibility(state, true, true, a, b);
    if (orientation == 1) SetObjectVisibility(state, true, true, b, a);
    if (orientation == 2) SetObjectVisibility(state, true, true, a || b, a || b);
  }
}

void InfoControl::BuildCurrentList() {
  if (!Toolkit().Window.StartupDone || scene_ == nullptr) return;
  // Empties flatList before the trees are destroyed, so that no pointer to a deleted row is left
  // in it.
  ClearItems();
  trees.clear();
  trees.resize(1);
  trees[0] = MakeRoot("Root");
  // The old root was destroyed with its tree, so the pointer must be set again here.
  currentRoot = trees[0].get();
  std::vector<std::unique_ptr<InfoItem>> kept;
  for (ObjectState* state : ObjectStateRegistry::States()) {
    if (!state->ShowLeft && !state->ShowRight) continue;
    std::unique_ptr<InfoItem> row = MakeRow(nullptr, "");
    row->BindToState(state);
    if (!row->Text().empty()) kept.push_back(std::move(row));
  }
  // Case is ignored, and names that differ only in case keep the registry's order.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& x, const auto& y) {
    return ToLower(x->Text()) < ToLower(y->Text());
  });
  for (auto& row : kept) {
    // The pointer is taken before the move; it stays valid because only ownership passes to the
    // root.
    flatList.push_back(row.get());
    currentRoot->AppendChild(std::move(row));
  }
  // Records the counter this list was built from, so that a later change can be told by
  // comparison.
  changeSnapshot = ObjectStateRegistry::VisibilityChangeCount();
}

void InfoControl::ExpandToLevel(int32_t n) {
  for (InfoItem* row : flatList) row->SetExpandedBelowLevel(n);
}

void InfoControl::SwapSides() {
  sidesSwapped = !sidesSwapped;
  for (const auto& tree : trees)
    if (tree) tree->SwapSideBoxes();
}

void InfoControl::SetExpandedByUID(bool expanded, int32_t uid) {
  // Goes through the whole list, since several rows may carry the same UID.
  for (InfoItem* row : flatList)
    if (row->Uid() == uid) row->SetExpanded(expanded);
}

int32_t InfoControl::RowCount() {
  int32_t unused = 0;
  const int32_t tree_rows = currentRoot != nullptr ? currentRoot->CountVisibleRows(unused) : 0;
  // A tree with 5 visible rows in a list with room for 21 counts as 21.
  return std::max(tree_rows, visibleRows);
}

void InfoControl::ClearItems() {
  flatList.clear();
  unplaced.clear();
  // The roots themselves stay, so currentRoot remains valid after this.
  for (const auto& tree : trees)
    if (tree) tree->DeleteSubtree();
}

void InfoControl::SetScrollBars(Slider* vertical, Slider* horizontal) {
  verticalBar = vertical;
  horizontalBar = horizontal;
}

bool InfoControl::SaveOrLoadState(bool save, int32_t /*unused*/, TiXmlNode* parent) {
  if (parent == nullptr) return false;
  if (save) {
    TiXmlElement element(Name());
    element.SetAttribute("FirstTumorStartUID", FirstTumorStartUID);
    element.SetAttribute("FirstTumorModeDataOrientation", FirstTumorModeDataOrientation);
    element.SetAttribute("BodyAreaNumber", bodyAreaNumber);
    for (InfoItem* row : flatList) {
      if (!row->Expanded()) continue;
      TiXmlElement item("Item");
      item.SetAttribute("UID", row->Uid());
      item.SetAttribute("Expanded", 1);
      element.InsertEndChild(item);
    }
    // InsertEndChild stores a copy, so the items must be added before this call and the local
    // element may go out of scope afterwards.
    parent->InsertEndChild(element);
    return true;
  }
  const TiXmlElement* element = parent->FirstChildElement(Name());
  if (element != nullptr) {
    ReadIntAttribute(*element, "FirstTumorStartUID", FirstTumorStartUID);
    ReadIntAttribute(*element, "FirstTumorModeDataOrientation", FirstTumorModeDataOrientation);
    ReadIntAttribute(*element, "BodyAreaNumber", bodyAreaNumber);
  }
  // Has to run before the items are applied: it creates the rows when needed and collapses every
  // tree, which would undo their expansion.
  Initialize(bodyAreaNumber);
  if (element == nullptr) return true;
  // A missing or unreadable attribute keeps the previous item's value.
  int32_t uid = 0;
  int32_t expanded = 0;
  for (const TiXmlElement* item = element->FirstChildElement("Item"); item != nullptr;
       item = item->NextSiblingElement("Item")) {
    // After an item with Expanded 1, one that has only a UID is expanded as well.
    ReadIntAttribute(*item, "UID", uid);
    ReadIntAttribute(*item, "Expanded", expanded);
    SetExpandedByUID(expanded != 0, uid);
  }
  return true;
}
