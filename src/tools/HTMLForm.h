// tools/HTMLForm.h
// The text viewer: a form with "Back", "Forward" and "Refresh" over one page (TextControl). It
// opens a structure's page when asked (the scene's and the info panel's Ctrl-click, a structure
// link on a page, the structure search), keeps the history of the structure pages opened, shows
// pages given as text (the structure search's results), and brings itself back into the window
// when it was dragged out of view.
//
// History: opening a UID other than the current entry drops every entry after the current one
// and appends it; opening the current entry again fetches it again without a new entry. Back and
// Forward move along the history and open the entry there. Refresh opens the page's current UID
// (-1 after a page given as text, which then goes into the history like any other UID). Neither
// the history nor the page is saved; the close box hides the form and keeps the history.
//
// Made once by the document as "HTMLForm", with a close box, resizable at all four edges; starts
// hidden. Owns its controls. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/Form.h"
#include "gui/FormRows.h"

class PictureButton;
class TextControl;

class HTMLForm : public Form {
 public:
  HTMLForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
           int32_t height, bool hasCloseBox);
  ~HTMLForm() override;

  // ---- Control overrides, in slot order -------------------------------------------------------
  // Back, Forward, Refresh (above); the close box hides the form.
  void OnChildActivated(Control* child) override;
  // The buttons' row, a 4-pixel gap, then the page over the rest.
  void Layout(int32_t marginX, int32_t marginY) override;
  // An element "HTMLForm" holding the form's own state; false only without a node. Logs
  // "HTMLForm Save Load".
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;

  // ---- New operations -------------------------------------------------------------------------
  // Shows the form and hands the page to the text control.
  virtual void ShowText(const std::string& page, const std::string& title);
  // Logs "Navigate To URL (UID=<uid>)", records the UID in the history, brings the form back into
  // the window (top 100 when its top is above the window or within 10 pixels of its bottom; left
  // 100 when its middle is outside the window), shows it in front and asks for the page.
  virtual void NavigateTo(int32_t uid);

  const std::vector<int32_t>& History() const { return history_; }
  int32_t HistoryIndex() const { return historyIndex_; }
  PictureButton& BackButton() { return *back_; }
  PictureButton& ForwardButton() { return *forward_; }
  PictureButton& RefreshButton() { return *refresh_; }
  TextControl& Page() { return *page_; }

 private:
  std::unique_ptr<PictureButton> back_;
  std::unique_ptr<PictureButton> forward_;
  std::unique_ptr<PictureButton> refresh_;
  int32_t historyIndex_ = -1;
  std::vector<int32_t> history_;
  std::unique_ptr<TextControl> page_;
  FormRows rows_;
};
