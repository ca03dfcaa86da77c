// tools/SearchForm.h
// The master form: the bar across the top of the window (caption "Search") with the structure
// search (tools/SearchBox.h) and its "Search" and "Reset" buttons, the "On Top" switch of the
// program window, and at its right end the transparency slider of all forms, the background
// colour swatch and the Home, Screenshot, Status (network panel) and Quit buttons. In a stereo
// mode a second row holds "Reverse", "Recenter" and the eye-separation slider. Its constructor
// also loads the structure-name table (unless the program was started with "--no-autocomplete"),
// on which the search and every structure name of the program depend.
//
//   row 1  "Search: " [search box] "Search" "Reset" "On Top" "Intelligence"
//          ... [transparency] [colour] Home Screenshot Status Quit
//   row 2  "Reverse" "Recenter" [eye separation]                  (stereo modes only)
//
// "Intelligence" opens and closes the logic search form: each update binds it, inverted, to that
// form's hidden flag, so it reads checked exactly while the form is shown; opening it brings the
// form to the front.
//
// Made once by the document as "SearchForm" at the top of the window; the document gives it its
// links and shows it once all forms exist. XML state: an element "SearchForm" (form state and the
// search text) and an element "MasterForm" (form state again and the transparency slider).
// Owns its controls and the home button's menu. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/ColorRGBA.h"
#include "gui/FormRows.h"
#include "gui/MinimalForm.h"

class Scene;  // atlasviews/Scene.h

class Button;
class ColorExample;
struct CurrentDrawSettings;
class IncrementalSlider;
class Label;
class LogicForm;
class Menu;
class PictureButton;
class PictureToggleButton;
class SearchBox;
class Slider;
class ToggleButton;

// What the master form reaches of the document; an empty function stands for "none".
struct MasterFormLinks {
  std::function<bool()> caseOpen;              // Home asks its question only while a case is open
  std::function<void(int answer)> homeAnswer;  // the "Home?" answer (1 YES, 2 NO)
  std::function<void(int answer)> quitAnswer;  // the "Quit?" answer (1 YES ends the main loop)
  std::function<Form*()> networkPanel;         // the network status panel, or none
  std::function<Form*()> configForm;           // the configuration form, or none
  std::function<LogicForm*()> logicForm;       // the logic search form, or none
};

class SearchForm : public MinimalForm {
 public:
  // The scene it reads and changes, whose actions its search box acts through; not owned. None: it
  // acts on nothing.
  void SetScene(Scene* scene);
  SearchForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
             int32_t height);
  ~SearchForm() override;

  // ---- Control overrides, in slot order ---------------------------------------------------------
  // The buttons, the switch, the swatch and the sliders (see SearchForm.cpp); others: MinimalForm.
  void OnChildActivated(Control* child) override;
  // The right-hand controls at the right edge, the search box and the eye-separation slider
  // stretched over the width they leave, then the docked layout; the form is at least as tall as
  // the right-hand controls.
  void Layout(int32_t marginX, int32_t marginY) override;
  // Refreshes the swatch and the bindings, and sends the form behind every other form unless the
  // search's list is open (the box then holds the form in front, so the list floats over them).
  void OnUpdate() override;
  // False without a node, or when a part fails; a missing element skips its part. Loading ends by
  // applying the transparency slider's value.
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;

  // The document's links; "Window Settings" joins the home button's menu when there is a
  // configuration form.
  void SetLinks(MasterFormLinks links);

  SearchBox& Box() { return *searchBox_; }
  Button& SearchButton() { return *searchButton_; }
  Button& ResetButton() { return *resetButton_; }
  ToggleButton& OnTopToggle() { return *onTopToggle_; }
  ToggleButton& IntelligenceToggle() { return *intelligenceToggle_; }
  PictureButton& HomeButton() { return *homeButton_; }
  PictureToggleButton& NetworkToggle() { return *networkToggle_; }
  PictureButton& ScreenshotButton() { return *screenshotButton_; }
  PictureButton& QuitButton() { return *quitButton_; }
  ToggleButton& ReverseToggle() { return *reverseToggle_; }
  Button& RecenterButton() { return *recenterButton_; }
  Slider& StereoSlider() { return *stereoSlider_; }
  Slider& TransparencySlider();
  ColorExample& BackgroundSwatch() { return *backgroundSwatch_; }
  Menu& HomeMenu() { return *homeMenu_; }
  bool OnTop() const { return onTop_; }

 private:
  // The network toggle's click: shows or hides the network panel.
  void OnNetworkToggled();
  // The program window above every other window, or not, as the on-top flag says.
  void ApplyOnTop();
  // The controls that the content layout does not arrange, right to left from the right edge.
  std::vector<Control*> RightHandControls() const;

  std::unique_ptr<Label> searchLabel_;
  std::unique_ptr<SearchBox> searchBox_;
  std::unique_ptr<Button> searchButton_;
  std::unique_ptr<Button> resetButton_;
  std::unique_ptr<ToggleButton> onTopToggle_;
  bool onTop_ = false;
  std::unique_ptr<ToggleButton> intelligenceToggle_;
  std::unique_ptr<PictureButton> homeButton_;
  std::unique_ptr<PictureToggleButton> networkToggle_;
  std::unique_ptr<PictureButton> screenshotButton_;
  std::unique_ptr<PictureButton> quitButton_;
  std::unique_ptr<ToggleButton> reverseToggle_;
  std::unique_ptr<Button> recenterButton_;
  std::unique_ptr<Slider> stereoSlider_;
  std::unique_ptr<IncrementalSlider> transparencySlider_;
  std::unique_ptr<ColorExample> backgroundSwatch_;
  float opacity_;

  std::unique_ptr<Menu> homeMenu_;
  FormRows rows_;
  MasterFormLinks links_;
  // The colour the picker edits; copied to the window background while the picker holds it.
  ColorRGBA backgroundEdit_;
  // The record the reverse toggle is bound to, kept alive while it is.
  std::shared_ptr<CurrentDrawSettings> boundSettings_;
 private:
  Scene* scene_ = nullptr;
};
