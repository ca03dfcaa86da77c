// The saved "DrawSettings" element: what is written, what loading takes and what it leaves.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "atlas/CurrentDrawSettings.h"

namespace {

// Parses the text and loads new settings from beneath its root element, so the root plays the
// parent and "DrawSettings" is looked up inside it. A load that returns false fails the calling
// test but still hands back the settings.
CurrentDrawSettings LoadFrom(const char* xml) {
  TiXmlDocument document;
  document.Parse(xml);
  CurrentDrawSettings settings;
  EXPECT_TRUE(CurrentDrawSettings::SaveOrLoad(false, settings, document.RootElement()));
  return settings;
}

TEST(DrawSettings, AnElementWithOnlyEnabled3DGivesTheDefaultsForTheRest) {
  CurrentDrawSettings defaults;
  CurrentDrawSettings::SetDefaults(defaults);
  const CurrentDrawSettings loaded = LoadFrom("<Dazo><DrawSettings Enabled3D=\"1\"/></Dazo>");
  EXPECT_TRUE(loaded.Enabled3D);
  EXPECT_EQ(loaded.Zoom2D, defaults.Zoom2D);
  EXPECT_EQ(loaded.TranslateX2D, defaults.TranslateX2D);
  EXPECT_TRUE(loaded.Enabled2D);
  EXPECT_FLOAT_EQ(loaded.Opacity3DScan, 0.04f);
  // A parent without the element loads pure defaults.
  EXPECT_EQ(LoadFrom("<Dazo/>").Zoom2D, defaults.Zoom2D);
}

TEST(DrawSettings, NumbersAreSavedWithFiveDecimalsAndReadThroughSinglePrecision) {
  CurrentDrawSettings settings;
  CurrentDrawSettings::SetDefaults(settings);
  // More decimals than are kept, so the rounding shows: 123.456789 is written as 123.45679.
  settings.TranslateX2D = 123.456789;
  settings.LightAmbience = 0.1f;
  settings.FreehandMode = true;
  TiXmlDocument document;
  // The document takes ownership in LinkEndChild and deletes the element, so the pointer is good
  // for as long as the document lives.
  auto* parent = new TiXmlElement("Dazo");
  document.LinkEndChild(parent);
  CurrentDrawSettings::SaveOrLoad(true, settings, parent);
  const TiXmlElement* saved = parent->FirstChildElement("DrawSettings");
  ASSERT_NE(saved, nullptr);
  EXPECT_STREQ(saved->Attribute("TranslateX2D"), "123.45679");
  EXPECT_STREQ(saved->Attribute("Enabled2D"), "1");
  // Light, drawing modes, colours and the distance limits are never saved.
  for (const char* absent :
       {"LightAmbience", "FreehandMode", "DrawColor", "TranslateZ3DMin", "TranslateZ3DMax"})
    EXPECT_EQ(saved->Attribute(absent), nullptr) << absent;
  // The flags follow the line width in their own order.
  std::vector<std::string> names;
  for (const TiXmlAttribute* a = saved->FirstAttribute(); a != nullptr; a = a->Next())
    names.push_back(a->Name());
  // The last nine attributes are the line width and the eight flags. What comes before them may
  // change order without failing this test, but there must be at least nine in all.
  const std::vector<std::string> tail(names.end() - 9, names.end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{"DrawModeLineWidth", "DrawOutlines", "DrawName",
                                      "DrawCrosshairs", "DrawHoverCrosshairs", "ShowBoundingBox",
                                      "DrawWireframe", "DrawProne", "ReverseLeftRight"}));

  CurrentDrawSettings loaded;
  CurrentDrawSettings::SaveOrLoad(false, loaded, parent);
  // The exact comparison is deliberate: the float nearest to 123.45679, widened again, is not the
  // double 123.45679, so a load in double precision would fail here.
  EXPECT_EQ(loaded.TranslateX2D, static_cast<double>(123.45679f));
}

TEST(DrawSettings, AFlagReadsAsAnIntegerOrKeepsItsDefault) {
  // "2" and "-1" are not zero and read as true, "0" as false. "yes" holds no integer, so Enabled2D
  // stays at its default, true.
  const struct {
    const char* text;
    bool enabled2d;
  } cases[] = {{"2", true}, {"0", false}, {"yes", true}, {"-1", true}};
  for (const auto& c : cases) {
    const std::string xml =
        std::string("<Dazo><DrawSettings Enabled2D=\"") + c.text + "\"/></Dazo>";
    EXPECT_EQ(LoadFrom(xml.c_str()).Enabled2D, c.enabled2d) << c.text;
  }
}

}  // namespace
