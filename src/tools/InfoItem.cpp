// The row's data and the tree walks; drawing and the mouse are in InfoItemView.cpp.
#include "tools/InfoItem.h"

#include <algorithm>
#include <cstring>

#include "atlasviews/Scene.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlas/StructureNames.h"
#include "core/Encryptor.h"
#include "core/Log.h"
#include "gui/ToolkitContext.h"
#include "tools/InfoControl.h"

namespace {
constexpr int32_t kRightBoxLeft = 24;
// A structure drawn in this colour has none of its own: its group takes a child's.
constexpr Rgba kNoOwnColor = {168, 168, 168, 255};

int32_t TextWidth(const std::string& text) {
  return Toolkit().DefaultFont ? Toolkit().DefaultFont->TextWidth(text) : 0;
}

// One scrambled int32 field, read only while the stream is good; 0 when it is not read whole.
int32_t ReadScrambledInt32(std::istream& in) {
  // A short read also gives 0, so a caller cannot tell it from a stored 0.
  if (!in.good()) return 0;
  unsigned char bytes[4] = {0, 0, 0, 0};
  in.read(reinterpret_cast<char*>(bytes), 4);
  if (in.gcount() != 4) return 0;
  Encryptor::Decrypt(bytes, 4);
  // The lowest byte comes first: 1, 2, 0, 0 gives 1 + 2 * 256 = 513. The casts to unsigned keep a
  // high last byte from being shifted into the sign of an int.
  return static_cast<int32_t>(
      static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
      static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

// The recursive side change of one structure below a row, counted as one visibility change.
void SetSidesBelow(ObjectState* below, bool set_left, bool set_right, bool left, bool right) {
  if (below == nullptr) {
    Log("UID Doesn't Exist");
    return;
  }
  // The visited record is shared through the registry, so it is emptied before each walk.
  ObjectStateRegistry::Visited().clear();
  below->SetVisibilityRecursive(set_left, set_right, left, right, below->Outlines.empty());
  // Lists compare this count with their snapshot to learn that they must rebuild.
  if (set_left || set_right) ObjectStateRegistry::CountVisibilityChange();
}
}  // namespace

// The 4 keeps the height above 0 without a font; the list divides by it.
int32_t InfoRowHeight() { return (Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : 0) + 4; }

// Rounding up: a width of 101 becomes 104 / 4 * 4 = 104, while 100 stays 100. A negative width
// becomes 0.
InfoItem::InfoItem(Control* parent, const std::string& text, int32_t top, int32_t left,
                   int32_t width, int32_t height, InfoControl* list)
    : Control(parent, text, top, left, (std::max(width, 0) + 3) / 4 * 4, height), list(list) {
  this->text = text;
  leftBox = std::make_unique<CheckBox>(this, "", 0, 0, nullptr, false, true);
  rightBox = std::make_unique<CheckBox>(this, "", 0, kRightBoxLeft, nullptr, false, true);
  AddChild(leftBox.get());
  AddChild(rightBox.get());
}

InfoItem::~InfoItem() = default;

// Only the side of the toggled box is set below; the other flag is passed but its set argument is
// false. The rows reached are those that CollectSubtreeStates gathered.
void InfoItem::OnChildActivated(Control* sender) {
  const bool from_left = sender == leftBox.get();
  const bool from_right = sender == rightBox.get();
  if (!from_left && !from_right) return;
  // The box has already flipped the flag; the rows below follow the new value of that side.
  for (ObjectState* below : subtreeStates)
    SetSidesBelow(below, from_left, from_right, leftBox->Flag(), rightBox->Flag());
  // Counted here as well because a row with nothing below it makes no call above.
  ObjectStateRegistry::CountVisibilityChange();
}

void InfoItem::Read(std::istream& in) {
  level = ReadScrambledInt32(in);
  uid = ReadScrambledInt32(in);
  // A refused record keeps the level and UID just read, but stays without a state and its boxes
  // unbound.
  if (level > kDeepestTableLevel || uid < kSmallestTableUid) return;
  ReadEncryptedString(in, text);
  // A text 80 wide at level 2 gives 80 + 30 + 150 = 260.
  SetWidth(TextWidth(text) + 15 * level + 150);
  BindState();
}

Scene* InfoItem::SceneOrNull() const { return list != nullptr ? list->SceneOrNull() : scene_; }

void InfoItem::BindToState(ObjectState* given) {
  Scene* dazo = SceneOrNull();
  if (dazo == nullptr || dazo->CurrentBodyArea() == nullptr || given == nullptr) return;
  // The flat list has no indentation, so the width below has no part for the level.
  level = 0;
  uid = given->Uid;
  text = LookupStructureName(uid);
  SetWidth(TextWidth(text) + 150);
  BindState();
}

// The UID must be set first. Rows with the same UID share one state, so their boxes show and
// change the same flags.
void InfoItem::BindState() {
  state = ObjectStateRegistry::GetOrCreate(uid);
  leftBox->Bind(&state->ShowLeft, false);
  rightBox->Bind(&state->ShowRight, false);
}

void InfoItem::AppendChild(std::unique_ptr<InfoItem> child) { rows.push_back(std::move(child)); }

// Works from the bottom up: a row with leaves B and C keeps B, C as its own list and then adds B,
// C and itself to the caller's.
void InfoItem::CollectSubtreeStates(std::vector<ObjectState*>& out) {
  subtreeStates.clear();
  for (const auto& row : rows) row->CollectSubtreeStates(subtreeStates);
  // A structure already gathered through another row is not added twice, but this row's own list
  // is filled by now, so its boxes still reach the rows below.
  if (state != nullptr && std::find(out.begin(), out.end(), state) != out.end()) return;
  if (state != nullptr) {
    // A side shown on this row is shown below it; a hidden side changes nothing there.
    for (ObjectState* below : subtreeStates)
      SetObjectVisibility(below, state->ShowLeft, state->ShowRight, state->ShowLeft,
                          state->ShowRight);
  } else {
    // A root before its states are linked: its whole tree starts hidden.
    for (ObjectState* below : subtreeStates) SetSidesBelow(below, true, true, false, false);
  }
  out.insert(out.end(), subtreeStates.begin(), subtreeStates.end());
  if (state != nullptr) out.push_back(state);
}

Rgba InfoItem::LinkStates() {
  if (state == nullptr) state = ObjectStateRegistry::GetOrCreate(uid);
  for (const auto& row : rows) {
    row->parentRow = this;
    // Tested again for each child: if a child also returns kNoOwnColor, the next one is tried;
    // once a colour is taken, later children are only linked.
    if (state->Color == kNoOwnColor) {
      const Rgba color = row->LinkStates();
      state->Color = color;
      state->DefaultColor = color;
    } else {
      row->LinkStates();
    }
    // The child's state is certain to exist only after its LinkStates call above.
    row->state->AddParent(state);
    state->AddChild(row->state);
  }
  return state->Color;
}

int32_t InfoItem::CountItems(int32_t& widest) {
  // A kept count returns at once and leaves widest alone. AppendChild does not reset it, so count
  // after the tree is complete.
  if (itemCount != 0) return itemCount;
  widest = std::max(widest, width);
  itemCount = 1;
  for (const auto& row : rows) itemCount += row->CountItems(widest);
  return itemCount;
}

// Counted afresh on every call, since rows open and close: an open row with three closed children
// gives 4.
int32_t InfoItem::CountVisibleRows(int32_t& widest) {
  widest = std::max(widest, width);
  int32_t count = 1;
  if (expanded)
    for (const auto& row : rows) count += row->CountVisibleRows(widest);
  return count;
}

// A root at level -1 stays open, so the top rows remain visible.
void InfoItem::CollapseAll() { SetExpandedBelowLevel(0); }

// The states belong to the registry and are only forgotten here; the zero makes CountItems count
// again.
void InfoItem::DeleteSubtree() {
  rows.clear();
  subtreeStates.clear();
  itemCount = 0;
}

void InfoItem::SetExpandedBelowLevel(int32_t n) {
  // With n = 2, rows of level 0 and 1 are open and those of level 2 are closed. Rows inside closed
  // ones are set too.
  expanded = level < n;
  for (const auto& row : rows) row->SetExpandedBelowLevel(n);
}

// Only the places change; each box stays bound to its own side. A second call restores the first
// order.
void InfoItem::SwapSideBoxes() {
  const int32_t left_place = leftBox->GetLeft();
  leftBox->SetLeft(rightBox->GetLeft());
  rightBox->SetLeft(left_place);
  for (const auto& row : rows) row->SwapSideBoxes();
}

bool InfoItem::ExpandToShown(int32_t wanted) {
  if (state == nullptr) BindState();
  // Returns before opening this row, so only the rows above it open. With -1 the walk stops at the
  // topmost shown row of each branch.
  if ((wanted == -1 || wanted == uid) && (state->ShowLeft || state->ShowRight)) return true;
  bool below = false;
  // The call stands before "|| below" so that every sibling is still walked after a hit.
  for (const auto& row : rows) below = row->ExpandToShown(wanted) || below;
  expanded = expanded || below;
  return below;
}

void InfoItem::SetSubtreeShown(bool shown, int32_t wanted) {
  if (state == nullptr) BindState();
  if (wanted == 0 || wanted == uid) SetObjectVisibility(state, true, true, shown, shown);
  // Once the wanted row is reached, 0 goes down and everything below follows it; until then the
  // UID is passed on and the search continues.
  const int32_t passed = wanted != 0 && wanted != uid ? wanted : 0;
  for (const auto& row : rows) row->SetSubtreeShown(shown, passed);
}
