// viewer/shell/DocumentForms.h
// The program-wide pointers to the forms the document creates, one per form class, in the order
// of creation. Each is set right after its form is made and never changed; null means the form
// does not exist yet, and every user checks for null. The forms are children of the document and
// live for the whole run (the progress form is held by its shared pointer; the others are never
// deleted by the program). GUI thread.
#pragma once

#include <memory>

class AreaOfInterestForm;
class AreaOfInterestPreviewForm;
class BodyAreaSelectionForm;
class BodyAreaTextureForm;
class ClipPlaneForm;
class ConfigForm;
class DiagnosticForm;
class DisplacementForm;
class DrawToolsForm;
class EULAForm;
class HTMLForm;
class InfoForm;
class KeyAlignForm;
class KeyForm;
class LightingForm;
class LoadFileForm;
class LogicForm;
class MatrixForm;
class OpacityForm;
class OverlayImportForm;
class ProgressBarForm;
class ScreenshotForm;
class SearchForm;
class SegmentForm;
class TextureViewerForm;
class WindowingForm;
class ZorvaneForm;

struct DocumentForms {
  // Made by GLDocument::CreateForms.
  std::shared_ptr<ProgressBarForm> progressBar;
  // (the colour picker and the message box are TheColorForm() and TheMessageBox() of gui/)
  ConfigForm* config = nullptr;
  // Made by the first agreement step.
  EULAForm* eula = nullptr;
  // Made when the agreement is accepted.
  LightingForm* lighting = nullptr;
  OverlayImportForm* overlayImport = nullptr;
  WindowingForm* windowing = nullptr;
  SearchForm* search = nullptr;  // the master form
  LogicForm* logic = nullptr;
  KeyForm* key = nullptr;
  KeyAlignForm* keyAlign = nullptr;
  TextureViewerForm* textureViewer = nullptr;
  BodyAreaSelectionForm* bodyAreaSelection = nullptr;
  ZorvaneForm* zorvane = nullptr;
  LoadFileForm* loadFile = nullptr;
  DrawToolsForm* drawTools = nullptr;
  MatrixForm* matrix = nullptr;
  ScreenshotForm* screenshot = nullptr;
  ClipPlaneForm* clipPlane = nullptr;
  AreaOfInterestForm* areaOfInterest = nullptr;
  DiagnosticForm* diagnostic = nullptr;
  HTMLForm* html = nullptr;
  InfoForm* info = nullptr;
  AreaOfInterestPreviewForm* areaOfInterestPreview = nullptr;
  OpacityForm* opacity = nullptr;  // the main control panel
  DisplacementForm* displacement = nullptr;
  SegmentForm* segment = nullptr;
  BodyAreaTextureForm* bodyAreaTexture = nullptr;
};

// The one record of the program.
DocumentForms& TheDocumentForms();
