// atlasviews/KeyForm.h
// The key-views panel, docked at the left window edge: the sagittal and coronal key views, the
// slice buttons "UpSlice" and "DownSlice", the switch "EnableAlignButton" that shows and hides the
// alignment tool, the re-centring switch "ButtonPanMode" (KeepCentered) and "LabelText", the
// name of the highlighted structure. Its caption is "Key", followed in tumour mode by " - " and
// the current slice number. One lives for the whole run; it owns its controls. GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/FormRows.h"
#include "gui/MinimalForm.h"

class KeyAlignForm;
class KeyControlCoronal;
class KeyControlSagittal;
class Label;
class PictureButton;
class PictureToggleButton;

// What the panel reads from the rest of the program; empty members read as "no".
struct KeyFormLinks {
  std::function<bool()> tumourMode;   // the document is in tumour mode
  KeyAlignForm* alignTool = nullptr;  // not owned; lives for the whole run
};

class KeyForm : public MinimalForm {
 public:
  static constexpr int32_t kViewSize = 256;
  static constexpr int32_t kMargin = 7;

  KeyForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
          int32_t height);
  ~KeyForm() override;

  // The slice buttons step the slice; "EnableAlignButton" shows or hides the alignment tool.
  void OnChildActivated(Control* child) override;
  void OnUpdate() override;
  // The form state in an element "KeyForm"; false only without a node.
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;

  // Docked, not movable, at the left edge, laid out again.
  virtual void DockLeft();
  // Back to the docked, expanded state of the start (the document's case flow calls it).
  void Reset() { DockLeft(); }

  void SetLinks(KeyFormLinks links) { links_ = std::move(links); }
  // Shown in "LabelText". Written by the highlights (naming and clearing) and by the links of the
  // info panel, the report and the structure search, which may name a structure the document does
  // not; the panel itself never overwrites it.
  std::string HighlightedName;

 private:
  KeyFormLinks links_;
  std::unique_ptr<PictureButton> upSlice_, downSlice_;
  std::unique_ptr<PictureToggleButton> enableAlign_, recenter_;
  std::unique_ptr<Label> label_;
  std::unique_ptr<KeyControlSagittal> sagittal_;
  std::unique_ptr<KeyControlCoronal> coronal_;
  FormRows rows_;
};
