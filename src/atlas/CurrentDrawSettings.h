// atlas/CurrentDrawSettings.h
// The view settings every part of the scene reads while it draws or handles input: which views
// are on, pans, rotations, zoom and stretch, opacities, overlays, drawing modes and colours, the
// 3D light. A plain record shared through a shared pointer (the scene owns the current one); part
// of it is saved as the XML element "DrawSettings". GUI thread.
#pragma once

#include <array>
#include <cstdint>

class TiXmlNode;

using Rgba = std::array<uint8_t, 4>;

struct CurrentDrawSettings {
  bool Enabled2D = true;
  bool EnabledThreeSlices = false;
  bool Enabled3D = false;
  bool EnabledWindowing = false;
  bool EnabledSpin = false;
  // The pans and the zoom depend on the window size: SetDefaults computes them. Until then the
  // 2D view is unpanned at one pixel per unit.
  double TranslateX2D = 0;
  double TranslateY2D = 0;
  double TranslateX3D = 0;
  double TranslateY3D = 0;
  double StereoTranslateX2D = 0;
  double StereoTranslateX3D = 0;
  bool ReverseEyes = false;
  double Rotate2DDegrees = 0;
  float Zoom2D = 1.0f;
  bool Zoom2DLinked = false;
  float Zoom2DHorizontalStretch = 0.5f;
  float Zoom2DVerticalStretch = 0.5f;
  float Opacity2DBezierLeft = 0.5f;
  float Opacity2DBezierRight = 0.5f;
  float Opacity2DScanLeft = 1.0f;
  float Opacity2DScanRight = 1.0f;
  float Opacity3DBezier = 0.75f;
  float Opacity3DScan = 0.04f;
  float LightAmbience = 0.6f;
  float LightDiffuse = 0.15f;
  float LightSpecular = 1.0f;
  float LightShininess = 32.0f;
  double Rotate3DHorizontalDegrees = 30;
  double Rotate3DVerticalDegrees = 30;
  float Rotate3DRoll = 0;
  bool ClampRotate3DVerticalDegrees = true;
  float TranslateZ3DMin = 0.25f;
  float TranslateZ3DMax = 4.0f;
  float TranslateZ3D = 1.0f;
  double Translate3DOffsetX = 0.5;
  double Translate3DOffsetY = 0.5;
  double Translate3DOffsetZ = 0.5;
  float DrawModeLineWidth = 3.0f;
  bool FreehandMode = false;
  bool FreehandErase = false;
  bool AreaOfInterestMode = false;
  bool PropagateDrawnElements = false;
  bool DrawnAreaOnTop = true;
  bool KeepCentered = false;
  bool PanMode = false;
  bool AlignMode = false;
  bool DrawName = true;
  bool DrawOutlines = true;
  bool DrawCrosshairs = false;
  bool DrawHoverCrosshairs = false;
  bool DrawCoordinates = false;
  bool ShowBoundingBox = false;
  Rgba DrawColor = {128, 128, 255, 255};
  Rgba SecondDrawColor = {128, 255, 128, 255};
  bool DrawProne = false;
  bool ReverseLeftRight = false;
  bool DrawWireframe = false;

  // Every field to its default; the pans and the zoom from the window's current client size.
  static void SetDefaults(CurrentDrawSettings& settings);
  // Saving appends a "DrawSettings" element to the parent. Loading starts from the defaults and
  // takes each saved attribute that reads (flags as integers, numbers as doubles stored through
  // single precision); a missing element keeps the defaults. Always true.
  static bool SaveOrLoad(bool save, CurrentDrawSettings& settings, TiXmlNode* parent);
};
