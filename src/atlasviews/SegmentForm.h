// atlasviews/SegmentForm.h
// The segmentation form ("Contouring"), docked at the left window edge: "ButtonActive" (the
// manager's segmentation mode), "ButtonCreate", "ButtonDelete" and the scrolled list
// "SegmentList" of one SegmentInfo row per segment. On its first update with a scene owner it
// fetches the scene's SegmentManager and listens to its three signals; every add, move or removal
// rebuilds the rows in list order and selects the signalled segment (none after a removal).
//
// Lock order: the form's own lock, then the GUI-tree lock, then (inside) the manager's lock. Rows
// taken out of the list are kept until the next update, since a row's own handler may have fired
// the rebuild. Made once by the document as "SegmentForm"; owns its controls, rows and layouts.
// GUI thread; the signal handler runs on the thread that fired the signal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "atlasviews/SegmentColorPick.h"
#include "gui/FormRows.h"
#include "gui/MinimalForm.h"

class PictureButton;
class PictureToggleButton;
class Segment;
class SegmentInfo;
class SegmentManager;
class SubView;

class SegmentForm : public MinimalForm {
 public:
  SegmentForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
              int32_t height);
  ~SegmentForm() override;

  // Hooks up to the scene's manager once (see above); frees retired rows.
  void OnUpdate() override;
  // "ButtonCreate" adds a new segment, "ButtonDelete" removes the selected one.
  void OnChildActivated(Control* child) override;
  // Rebuilds the rows from the manager's list and selects `segment`.
  void OnSegmentsChanged(const std::shared_ptr<Segment>& segment);

  // Uses `manager` as the scene's; for a form that has none yet (the first update does this).
  void HookUp(std::shared_ptr<SegmentManager> manager);
  const std::shared_ptr<SegmentManager>& Manager() const { return manager_; }
  const std::vector<std::unique_ptr<SegmentInfo>>& Rows() const { return rows_; }

  PictureToggleButton& ActiveButton() { return *active_; }
  PictureButton& CreateButton() { return *create_; }
  PictureButton& DeleteButton() { return *delete_; }
  SubView& SegmentList() { return *list_; }

 private:
  void RetireRows();

  std::shared_ptr<SegmentManager> manager_;
  std::vector<boost::signals2::scoped_connection> connections_;
  SegmentColorPick colorPick_;
  std::unique_ptr<PictureToggleButton> active_;
  std::unique_ptr<PictureButton> create_;
  std::unique_ptr<PictureButton> delete_;
  std::unique_ptr<SubView> list_;
  FormRows layouts_;
  std::vector<std::unique_ptr<SegmentInfo>> rows_;
  std::vector<std::unique_ptr<SegmentInfo>> retired_;
};
