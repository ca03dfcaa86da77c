/*
 * Saves and loads the view settings through one table that pairs each attribute name with a
 * pointer to a member. Both directions walk that table, and the type held in the variant decides
 * how a value becomes text and back. Loading first resets the whole record to defaults that depend
 * on the window size, then overlays the attributes it finds, so the atlas services must be able to
 * give the window's size by then.
 */
#include "atlas/CurrentDrawSettings.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <variant>

#include "atlas/AtlasServices.h"
#include "core/StringHelpers.h"

namespace {

using Field = std::variant<bool CurrentDrawSettings::*, float CurrentDrawSettings::*,
                           double CurrentDrawSettings::*>;

// One row of the table. A field added to the settings is neither saved nor loaded until it has a
// row, and renaming an attribute makes the value in existing files fall back to its default.
struct SavedField {
  const char* name;
  Field field;
};

// The saved attributes in the order they are written.
const SavedField kSavedFields[] = {
    {"Enabled2D", &CurrentDrawSettings::Enabled2D},
    {"EnabledThreeSlices", &CurrentDrawSettings::EnabledThreeSlices},
    {"Enabled3D", &CurrentDrawSettings::Enabled3D},
    {"EnabledWindowing", &CurrentDrawSettings::EnabledWindowing},
    {"EnabledSpin", &CurrentDrawSettings::EnabledSpin},
    {"TranslateX2D", &CurrentDrawSettings::TranslateX2D},
    {"TranslateY2D", &CurrentDrawSettings::TranslateY2D},
    {"TranslateX3D", &CurrentDrawSettings::TranslateX3D},
    {"TranslateY3D", &CurrentDrawSettings::TranslateY3D},
    {"StereoTranslateX2D", &CurrentDrawSettings::StereoTranslateX2D},
    {"StereoTranslateX3D", &CurrentDrawSettings::StereoTranslateX3D},
    {"ReverseEyes", &CurrentDrawSettings::ReverseEyes},
    {"Rotate2DDegrees", &CurrentDrawSettings::Rotate2DDegrees},
    {"Zoom2D", &CurrentDrawSettings::Zoom2D},
    {"Zoom2DLinked", &CurrentDrawSettings::Zoom2DLinked},
    {"Zoom2DHorizontalStretch", &CurrentDrawSettings::Zoom2DHorizontalStretch},
    {"Zoom2DVerticalStretch", &CurrentDrawSettings::Zoom2DVerticalStretch},
    {"Opacity2DBezierLeft", &CurrentDrawSettings::Opacity2DBezierLeft},
    {"Opacity2DBezierRight", &CurrentDrawSettings::Opacity2DBezierRight},
    {"Opacity2DScanLeft", &CurrentDrawSettings::Opacity2DScanLeft},
    {"Opacity2DScanRight", &CurrentDrawSettings::Opacity2DScanRight},
    {"Opacity3DBezier", &CurrentDrawSettings::Opacity3DBezier},
    {"Opacity3DScan", &CurrentDrawSettings::Opacity3DScan},
    {"Rotate3DHorizontalDegrees", &CurrentDrawSettings::Rotate3DHorizontalDegrees},
    {"Rotate3DVerticalDegrees", &CurrentDrawSettings::Rotate3DVerticalDegrees},
    {"Rotate3DRoll", &CurrentDrawSettings::Rotate3DRoll},
    {"ClampRotate3DVerticalDegrees", &CurrentDrawSettings::ClampRotate3DVerticalDegrees},
    {"TranslateZ3D", &CurrentDrawSettings::TranslateZ3D},
    {"Translate3DOffsetX", &CurrentDrawSettings::Translate3DOffsetX},
    {"Translate3DOffsetY", &CurrentDrawSettings::Translate3DOffsetY},
    {"Translate3DOffsetZ", &CurrentDrawSettings::Translate3DOffsetZ},
    {"DrawModeLineWidth", &CurrentDrawSettings::DrawModeLineWidth},
    {"DrawOutlines", &CurrentDrawSettings::DrawOutlines},
    {"DrawName", &CurrentDrawSettings::DrawName},
    {"DrawCrosshairs", &CurrentDrawSettings::DrawCrosshairs},
    {"DrawHoverCrosshairs", &CurrentDrawSettings::DrawHoverCrosshairs},
    {"ShowBoundingBox", &CurrentDrawSettings::ShowBoundingBox},
    {"DrawWireframe", &CurrentDrawSettings::DrawWireframe},
    {"DrawProne", &CurrentDrawSettings::DrawProne},
    {"ReverseLeftRight", &CurrentDrawSettings::ReverseLeftRight},
};

// The stored member pointer is applied to the settings to get the value. Flags become "1" or "0";
// a float is widened to double so that both number types share one conversion.
std::string SavedText(const CurrentDrawSettings& settings, const Field& field) {
  if (auto flag = std::get_if<bool CurrentDrawSettings::*>(&field))
    return settings.**flag ? "1" : "0";
  if (auto single = std::get_if<float CurrentDrawSettings::*>(&field))
    return DoubleToString(static_cast<double>(settings.**single));
  return DoubleToString(settings.*std::get<double CurrentDrawSettings::*>(field));
}

// Flags read as 64-bit integers; numbers as doubles, stored through single precision as the
// saved texts always were.
void LoadText(CurrentDrawSettings& settings, const Field& field, const std::string& text) {
  if (auto flag = std::get_if<bool CurrentDrawSettings::*>(&field)) {
    long long value = 0;
    // Any nonzero integer sets the flag, so "2" reads as true. Text such as "true" does not scan
    // and leaves the default.
    if (std::sscanf(text.c_str(), "%lld", &value) == 1) settings.** flag = value != 0;
    return;
  }
  // Text that is not a number leaves the field at the default set before loading.
  if (!IsNumber(text)) return;
  // Double fields lose digits here too: a saved 0.1 comes back as about 0.1000000015.
  const float value = ToFloat(text);
  if (auto single = std::get_if<float CurrentDrawSettings::*>(&field))
    settings.** single = value;
  else
    settings.*std::get<double CurrentDrawSettings::*>(field) = value;
}

}  // namespace

void CurrentDrawSettings::SetDefaults(CurrentDrawSettings& settings) {
  const AtlasServices& window = TheAtlasServices();
  // Resets the fields outside the table as well, such as the light, the draw colours and the mode
  // flags, so loading also clears those.
  settings = CurrentDrawSettings();
  // The pans and zoom follow the client size: a window of 1200 by 900 gives pans of 400 and 300
  // and a zoom of about 389.7.
  settings.TranslateX2D = static_cast<float>(window.WindowWidth()) / 3;
  settings.TranslateY2D = static_cast<float>(window.WindowHeight()) / 3;
  settings.Zoom2D = static_cast<float>(window.WindowHeight() * 0.75 / std::sqrt(3.0f));
}

// Saving only reads the settings and does nothing without a parent. Loading without a parent still
// resets the settings to the defaults.
bool CurrentDrawSettings::SaveOrLoad(bool save, CurrentDrawSettings& settings, TiXmlNode* parent) {
  if (save) {
    if (parent == nullptr) return true;
    auto* element = new TiXmlElement("DrawSettings");
    for (const SavedField& saved : kSavedFields)
      element->SetAttribute(saved.name, SavedText(settings, saved.field));
    // The parent owns the element from here on and frees it with its own children.
    parent->LinkEndChild(element);
    return true;
  }
  SetDefaults(settings);
  const TiXmlElement* element =
      parent != nullptr ? parent->FirstChildElement("DrawSettings") : nullptr;
  if (element == nullptr) return true;
  // An attribute missing from the element gives a null pointer and is skipped, so files with fewer
  // attributes still load.
  for (const SavedField& saved : kSavedFields)
    if (const char* text = element->Attribute(saved.name)) LoadText(settings, saved.field, text);
  return true;
}
