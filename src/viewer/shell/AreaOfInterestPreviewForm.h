// viewer/shell/AreaOfInterestPreviewForm.h
// The column of thumbnails beside the area-of-interest bar: one AreaOfInterestPreviewItem for each
// slice that holds a drawn area (of at least three points), rebuilt each time a drawn area is
// finished; a click on a thumbnail moves the view to the middle of its slice. The form is shown
// and hidden with the bar.
// Made once by the document (DocumentForms::areaOfInterestPreview); owns its view, and the view
// its thumbnails. GUI thread only.
#pragma once

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "gui/MinimalForm.h"

class Scene;  // atlasviews/Scene.h

class SubView;

class AreaOfInterestPreviewItem : public Control {
 public:
  // `scene` (not owned; none: the item shows and does nothing) holds the slice it shows.
  AreaOfInterestPreviewItem(Control* parent, Scene* scene, int32_t slice_index, int32_t width);

  void OnDraw() override;
  void OnLeftClick(MouseEventArgs& event) override { OnClick(event); }
  void OnRightClick(MouseEventArgs& event) override { OnClick(event); }
  // A drag of either button that ends over the item is a click on it.
  void OnLeftDrag(MouseEventArgs& event) override;
  void OnRightDrag(MouseEventArgs& event) override;
  void OnMouseMove(MouseEventArgs& event) override { event.handled = true; }
  // A square: the parent's width less 20 on each side.
  void Layout(int32_t marginX, int32_t marginY) override;

  // Moves the body area's current depth to the middle of the item's slice.
  void OnClick(MouseEventArgs& event);

  int32_t SliceIndex() const { return sliceIndex_; }
  int32_t SliceNumber() const { return sliceNumber_; }  // -1: the index is past the last record

 private:
  Scene* scene_ = nullptr;
  int32_t sliceIndex_ = 0;
  int32_t sliceNumber_ = -1;
};

class AreaOfInterestPreviewForm : public MinimalForm {
 public:
  // The scene it reads and changes; not owned. None: it acts on nothing.
  void SetScene(Scene* scene) { scene_ = scene; }
  AreaOfInterestPreviewForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                            int32_t width, int32_t height);
  ~AreaOfInterestPreviewForm() override;

  void OnUpdate() override;
  // Stays where it lies among the forms, whether shown again or clicked: raised, the column would
  // cover the strip and tab of the panels docked at the same edge (the key panel's), which could
  // then be neither seen nor reached.
  void BringToFront() override {}
  // One thumbnail for each slice with a drawn area, in slice order.
  void RebuildList();
  SubView* Preview() const { return preview_.get(); }

 private:
  std::unique_ptr<SubView> preview_;
  boost::signals2::scoped_connection finished_;
 private:
  Scene* scene_ = nullptr;
};
