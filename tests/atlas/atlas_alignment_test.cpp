// The atlas alignment file: its name, its text, the versions and layouts it reads, the older
// layout's conversion, and the "BodyArea" slice element of the scene state.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "atlas/BodyArea.h"
#include "atlas/MatrixText.h"
#include "atlasviews/AtlasAlignmentFile.h"
#include "atlasviews/Scene.h"
#include "core/Paths.h"
#include "core/ReplaceFile.h"
#include "core/SHA1.h"
#include "core/log_capture.h"
#include "core/random_bytes.h"
#include "gui/log_tail.h"
#include "support/ScopedBaseFolder.h"
#include "support/TempFolder.h"
#include "volume/AlignmentFileNotice.h"
#include "volume/BasicVolumeTexture.h"
#include "volume/VolumeTexture.h"

namespace {

constexpr const char* kCacheKey = "SERIES42";

class AtlasAlignment : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.MakeFolder("Viewer/Zodu/SaveFiles");
    volume->name = "scan";
    volume->cache_key = kCacheKey;
    set->AddVolume(volume);
    current = set;
    area.ScaleX = 300;
    area.ScaleY = 400;
    area.ScaleZ = 1200;
  }

  std::string AtlasFile() const { return AtlasAlignmentPath(Sha1Hex(kCacheKey)); }
  std::string VolumeFile() const { return folder / VolumeFileShown(); }
  // The files as the messages name them, from the base folder.
  static std::string AtlasFileShown() {
    return "Viewer/Zodu/SaveFiles/Alignment." + Sha1Hex(kCacheKey) + ".xml";
  }
  static std::string VolumeFileShown() {
    return std::string("Viewer/Zodu/SaveFiles/Alignment.") + kCacheKey + ".xml";
  }
  void WriteAtlasFile(const std::string& xml) const {
    folder.WriteFile("Viewer/Zodu/SaveFiles/Alignment." + Sha1Hex(kCacheKey) + ".xml", xml);
  }
  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
  // A message as the log holds it: on one line, its line breaks blanks.
  static std::string AsLogged(std::string message) {
    std::replace(message.begin(), message.end(), '\n', ' ');
    return message;
  }
  // The "Value" of child `name` of top-level element `top` in the atlas file.
  std::string StoredValue(const char* top, const char* name) const {
    TiXmlDocument document;
    if (!document.LoadFile(AtlasFile().c_str())) return "(no file)";
    const TiXmlElement* element = document.FirstChildElement(top);
    const TiXmlElement* child = element ? element->FirstChildElement(name) : nullptr;
    return child && child->Attribute("Value") ? child->Attribute("Value") : "(none)";
  }
  std::string StoredVersion(const char* top) const {
    TiXmlDocument document;
    document.LoadFile(AtlasFile().c_str());
    const TiXmlElement* element = document.FirstChildElement(top);
    return element && element->Attribute("Version") ? element->Attribute("Version") : "(none)";
  }

  TempFolder folder;
  ScopedBaseFolder base{folder.Path()};
  std::shared_ptr<BasicVolumeTexture> volume = std::make_shared<BasicVolumeTexture>();
  std::shared_ptr<VolumeTexture> set = VolumeTexture::Create();
  std::shared_ptr<VolumeTexture> current;  // the scene's set the alignment is for
  BodyArea area;
};

TEST(MatrixText, IdentityIsSixteenFiveDecimalNumbersWithSingleBlanks) {
  const glm::dmat4 identity(1.0);
  EXPECT_EQ(MatrixToString(&identity[0][0]),
            "1.00000 0.00000 0.00000 0.00000 0.00000 1.00000 0.00000 0.00000 "
            "0.00000 0.00000 1.00000 0.00000 0.00000 0.00000 0.00000 1.00000");
  EXPECT_EQ(MatrixToString(nullptr), "");
}

TEST_F(AtlasAlignment, FileIsNamedBySha1OfTheFirstVolumesKeyAndDiffersFromTheVolumeFile) {
  EXPECT_EQ(AtlasAlignmentKey(current), Sha1Hex(kCacheKey));
  EXPECT_EQ(AtlasAlignmentPath("AB"), folder / "Viewer/Zodu/SaveFiles/Alignment.AB.xml");
  EXPECT_EQ(
      OlderAtlasAlignmentPath(),
      folder / "Viewer/Zodu/SaveFiles/Alignment.DA39A3EE5E6B4B0D3255BFEF95601890AFD80709.xml");
  ASSERT_TRUE(SaveAlignment(area, current));
  EXPECT_TRUE(Exists(AtlasFile()));
  EXPECT_TRUE(Exists(VolumeFile()));
  EXPECT_NE(AtlasFile(), VolumeFile());
  // Written under a temporary name, renamed in: none is left.
  for (const auto& entry : std::filesystem::directory_iterator(DirectoryOf(AtlasFile())))
    EXPECT_FALSE(IsReplacementTemporaryName(entry.path().filename().string())) << entry.path();

  // A second scan of the same body area has a file of its own.
  auto other = std::make_shared<BasicVolumeTexture>();
  other->name = "other";
  other->cache_key = "SERIES43";
  std::shared_ptr<VolumeTexture> second = VolumeTexture::Create();
  second->AddVolume(other);
  current = second;
  EXPECT_EQ(AtlasAlignmentKey(current), Sha1Hex("SERIES43"));
}

TEST_F(AtlasAlignment, SavedTextHasTwoTopLevelElementsAndLoadsBackRounded) {
  area.AlignTranslate[0] = 0.123456;
  area.AlignScale[2] = 2.5;
  set->translation.y = -7.25;
  set->SetTransform(glm::translate(glm::dmat4(1.0), glm::dvec3(1, 2, 3)));
  ASSERT_TRUE(SaveAlignment(area, current));
  EXPECT_EQ(StoredValue("Template", "TX"), "0.12346");
  EXPECT_EQ(StoredValue("Template", "MX").substr(0, 15), "1.00000 0.00000");
  EXPECT_EQ(StoredValue("Texture", "TY"), "-7.25000");
  EXPECT_EQ(StoredValue("Texture", "MX").substr(96), "1.00000 2.00000 3.00000 1.00000");
  EXPECT_EQ(StoredVersion("Template"), "2");
  EXPECT_EQ(StoredVersion("Texture"), "2");
  TiXmlDocument document;
  ASSERT_TRUE(document.LoadFile(AtlasFile().c_str()));
  EXPECT_EQ(document.FirstChildElement("Template")->NextSiblingElement()->ValueStr(), "Texture");

  area.AlignTranslate[0] = 9;
  area.AlignScale[2] = 1;
  set->translation.y = 0;
  set->SetTransform(glm::dmat4(1.0));
  LoadAlignment(area, current);
  EXPECT_DOUBLE_EQ(area.AlignTranslate[0], 0.12346);
  EXPECT_DOUBLE_EQ(area.AlignScale[2], 2.5);
  EXPECT_DOUBLE_EQ(set->translation.y, -7.25);
  EXPECT_EQ(set->GetTransform(), glm::translate(glm::dmat4(1.0), glm::dvec3(1, 2, 3)));
}

// An atlas file that did not read was taken for none, without a word, and the next move over a key
// view wrote over it: the saved alignment was lost. Now it is kept aside under its name +
// ".unreadable", unchanged, the log and the message box name the kept file and say what to do,
// the atlas starts unaligned, and the next save writes a new file beside the kept one.
TEST_F(AtlasAlignment, AnUnreadableFileIsKeptAsideAndToldBeforeAnySaveCanReplaceIt) {
  const std::string damaged = "<?xml version=\"1.0\" ?>\n<Template Version=\"2\"><TX Value=\"4.5\"";
  WriteAtlasFile(damaged);
  const LogTail log;
  LoadAlignment(area, current);
  const std::string kept = AtlasFile() + kUnreadableSuffix;
  EXPECT_EQ(ReadWholeFile(kept), damaged);
  EXPECT_FALSE(Exists(AtlasFile()));
  // Named as the README names it, the kept copy once, from the base folder, and what to do.
  const std::string told = "The scan's alignment file cannot be read: the file is cut short.\n"
                           "It is kept as " + AtlasFileShown() + ".unreadable.\n"
                           "The atlas starts unaligned: align it again, or mend the kept copy and "
                           "rename it back.";
  EXPECT_TRUE(log.Contains(AsLogged(told))) << log.Text();
  EXPECT_DOUBLE_EQ(area.AlignTranslate[0], 0);

  area.AlignTranslate[0] = 7;
  ASSERT_TRUE(SaveAlignment(area, current));
  EXPECT_EQ(StoredValue("Template", "TX"), "7.00000");
  EXPECT_EQ(ReadWholeFile(kept), damaged);
}

// A second damage after a restart was moved onto the first kept copy (300 bytes became 24), and a
// file of garbage was "document empty". Now each damaged file is kept under a name of its own
// (".unreadable", ".unreadable.2", ...), the earlier copies unchanged, and the message says in
// plain words what is wrong with it.
// A file cut short was told with the parser's words for the place it stopped at ("the attributes
// of an element are broken", "an end tag is missing", at a line and column); now it is cut short.
// A file cut inside or right after its declaration, one without the expected element, and every
// damaged scan file (read at the load, or met by the next save when no atlas file led to it) were
// written over without a word; now they are kept and told the same way.
// 600 random bytes were "the file is cut short"; now they are not a text file. The message called
// the volume's own file the scan's and the scan's file the atlas's; now it names them as the
// README does.
TEST_F(AtlasAlignment, EveryDamagedFileIsKeptUnderItsOwnNameWithAReasonAUserCanRead) {
  const std::string whole =
      "<?xml version=\"1.0\" ?>\n<Template Version=\"2\">\n  <TX Value=\"4.5\" /><TY Value=\"1\" "
      "/>\n"
      "</Template>\n<Texture Version=\"2\">\n  <MX Value=\"1 0 0 0\" />\n</Texture>\n";
  const std::string scan_whole =
      "<?xml version=\"1.0\" ?>\n<Alignment Version=\"1\">\n  <TX Value=\"2.00000\" />\n"
      "  <WindowMinimum Value=\"0.10000\" />\n</Alignment>\n";
  const auto cut_after = [&whole](const std::string& part) {
    return whole.substr(0, whole.find(part) + part.size());
  };
  const std::vector<uint8_t> random = RandomBytes(600, 83);
  const std::string random_bytes(random.begin(), random.end());
  // The damaged file: the atlas's, the volume's own beside a sound atlas file, or the volume's own
  // alone.
  enum class Damaged { kAtlas, kScan, kScanAlone };
  const struct {
    Damaged file;
    std::string text, suffix, reason;
  } damages[] = {
      {Damaged::kAtlas, cut_after("<TY Value="), ".unreadable", "the file is cut short."},
      {Damaged::kAtlas, "garbage garbage garbage\n", ".unreadable.2",
       "it is not an XML document: no element in it."},
      {Damaged::kAtlas, "", ".unreadable.3", "the file is empty"},
      {Damaged::kAtlas, "<Template><TX Value=\"1\"/></Texture>", ".unreadable.4",
       "it is damaged XML: an end tag is missing or does not match, at line 1"},
      {Damaged::kAtlas, cut_after("<TY Value=\"1"), ".unreadable.5", "the file is cut short."},
      {Damaged::kAtlas, cut_after("<TY Value=\"1\" />\n"), ".unreadable.6",
       "the file is cut short."},
      {Damaged::kAtlas, cut_after("</Temp"), ".unreadable.7", "the file is cut short."},
      {Damaged::kAtlas, cut_after("<Textu"), ".unreadable.8", "the file is cut short."},
      {Damaged::kAtlas, cut_after("<MX Value=\"1 0 0 0\" /"), ".unreadable.9",
       "the file is cut short."},
      {Damaged::kAtlas, "<Template><TX Value=\"1\"/></Texture>\n<Texture", ".unreadable.10",
       "it is damaged XML: an end tag is missing or does not match, at line 1"},
      {Damaged::kAtlas, whole.substr(0, 5), ".unreadable.11", "the file is cut short."},
      {Damaged::kAtlas, cut_after("?>\n"), ".unreadable.12", "the file is cut short."},
      {Damaged::kAtlas, whole.substr(0, 24), ".unreadable.13", "the file is cut short."},
      {Damaged::kAtlas, "<?xml version=\"1.0\" ?>\n<Texture Version=\"2\" />\n", ".unreadable.14",
       "it holds no Template element."},
      {Damaged::kAtlas, random_bytes, ".unreadable.15", "it is not a text file."},
      {Damaged::kScan, scan_whole.substr(0, 5), ".unreadable", "the file is cut short."},
      {Damaged::kScan, scan_whole.substr(0, 24), ".unreadable.2", "the file is cut short."},
      {Damaged::kScan, scan_whole.substr(0, scan_whole.find("<WindowMinimum Value=\"0.1")),
       ".unreadable.3", "the file is cut short."},
      {Damaged::kScan, "garbage\n", ".unreadable.4", "it is not an XML document: no element in it."},
      {Damaged::kScan, "<Template Version=\"2\" />", ".unreadable.5",
       "it holds no Alignment element."},
      {Damaged::kScan, random_bytes, ".unreadable.6", "it is not a text file."},
      {Damaged::kScanAlone, scan_whole.substr(0, 24), ".unreadable.7", "the file is cut short."},
      {Damaged::kScanAlone, "<Alignment><TX Value=\"1\"/></Texture>", ".unreadable.8",
       "it is damaged XML: an end tag is missing or does not match, at line 1"},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.text);
    const bool atlas = damage.file == Damaged::kAtlas;
    const std::string path = atlas ? AtlasFile() : VolumeFile();
    if (atlas) {
      WriteAtlasFile(damage.text);
    } else {
      folder.WriteFile(std::string("Viewer/Zodu/SaveFiles/Alignment.") + kCacheKey + ".xml",
                       damage.text);
      if (damage.file == Damaged::kScan)
        WriteAtlasFile(whole);
      else
        std::filesystem::remove(AtlasFile());
    }
    const LogTail log;
    LoadAlignment(area, current);
    if (atlas) EXPECT_FALSE(Exists(AtlasFile()));
    SaveAlignment(area, current);  // as after the next move in a key view
    const std::string kept = path + damage.suffix;
    EXPECT_EQ(ReadWholeFile(kept), damage.text);
    EXPECT_TRUE(log.Contains(std::string(atlas ? "The scan's" : "A volume's own") +
                             " alignment file cannot be read: " + damage.reason))
        << log.Text();
    EXPECT_TRUE(log.Contains(". It is kept as " + (atlas ? AtlasFileShown() : VolumeFileShown()) +
                             damage.suffix + ". "))
        << log.Text();
  }
  for (const auto& damage : damages) {
    const std::string path = damage.file == Damaged::kAtlas ? AtlasFile() : VolumeFile();
    EXPECT_EQ(ReadWholeFile(path + damage.suffix), damage.text) << damage.suffix;
  }
}

// A folder where the scan's alignment file goes took every save without a word: the alignments
// made in the tool were lost, and the next start was unaligned. Now the folder is named when the
// scan opens; a save that fails is told once, not at every drag's end, and again only after a save
// has succeeded; the change stays unsaved, so the next chance writes it once the folder is gone;
// and a volume's own file that cannot be saved is told the same way.
TEST_F(AtlasAlignment, AFolderInTheFilesPlaceIsNamedWhenTheScanOpensAndEachFailedSaveIsToldOnce) {
  const auto told = [](const LogCapture& log, const std::string& message) {
    const std::vector<std::string> lines = log.Messages();
    return std::count(lines.begin(), lines.end(), AsLogged(message));
  };
  const std::string scans_folder =
      "The scan's alignment file cannot be saved: a folder has its name.\n" + AtlasFileShown() +
      "\nMove that folder away; until then the alignment is not saved.";
  folder.MakeFolder("Viewer/Zodu/SaveFiles/Alignment." + Sha1Hex(kCacheKey) + ".xml");
  {
    const LogCapture log;
    LoadAlignment(area, current);
    EXPECT_EQ(told(log, scans_folder), 1);
    LoadAlignment(area, current);  // the case opened again
    area.AlignTranslate[0] = 5;
    EXPECT_FALSE(SaveAlignment(area, current));  // the ends of two drags
    EXPECT_FALSE(SaveAlignment(area, current));
    EXPECT_TRUE(area.AlignmentUnsaved);
    EXPECT_EQ(told(log, scans_folder), 1);
  }

  std::filesystem::remove(AtlasFile());
  SaveUnsavedAlignment(area, current);  // the next move over a key view
  EXPECT_EQ(StoredValue("Template", "TX"), "5.00000");
  EXPECT_FALSE(area.AlignmentUnsaved);

  // Saved once, the file's next failure is told again; so is the volume's own file's.
  std::filesystem::remove(AtlasFile());
  std::filesystem::remove(VolumeFile());
  folder.MakeFolder("Viewer/Zodu/SaveFiles/Alignment." + Sha1Hex(kCacheKey) + ".xml");
  folder.MakeFolder(std::string("Viewer/Zodu/SaveFiles/Alignment.") + kCacheKey + ".xml");
  const LogCapture log;
  EXPECT_FALSE(SaveAlignment(area, current));
  EXPECT_FALSE(SaveAlignment(area, current));
  EXPECT_EQ(told(log, scans_folder), 1);
  EXPECT_EQ(told(log, "A volume's own alignment file cannot be saved: a folder has its name.\n" +
                          VolumeFileShown() +
                          "\nMove that folder away; until then its window and threshold are not "
                          "saved."),
            1);
}

// A save that fails for another reason says the system's reason and the other way out.
TEST_F(AtlasAlignment, ASaveThatCannotWriteItsFolderSaysWhyAndWhatToDo) {
  std::filesystem::remove_all(folder / "Viewer/Zodu/SaveFiles");
  const LogTail log;
  EXPECT_FALSE(SaveAlignment(area, current));
  EXPECT_TRUE(log.Contains(AsLogged(
      "The scan's alignment file cannot be saved: no such file or directory.\n" +
      AtlasFileShown() + "\nMake its folder again; until then the alignment is not saved.")))
      << log.Text();
}

// With no descriptor left the message said "too many open files" and then advised freeing disk
// space. Now the advice follows the reason.
TEST_F(AtlasAlignment, TheAdviceOnAFailedSaveFollowsItsReason) {
  const std::pair<std::string, std::string> cases[] = {
      {"no space left on device", "Free space on its disk"},
      {"permission denied", "Allow writing to its folder"},
      {"read-only file system", "Make its disk writable"},
      {"too many open files",
       "Close the program and start it again, or raise its limit of open files"},
      {"input/output error", "Ask your system administrator about that reason"}};
  for (const auto& [reason, advice] : cases) {
    SCOPED_TRACE(reason);
    const std::string path = folder / ("Viewer/Zodu/SaveFiles/Alignment." + reason + ".xml");
    const LogTail log;
    ReportAlignmentSave(AlignmentFileKind::kScans, path, reason);
    EXPECT_TRUE(log.Contains(AsLogged("The scan's alignment file cannot be saved: " + reason +
                                      ".\nViewer/Zodu/SaveFiles/Alignment." + reason + ".xml\n" +
                                      advice + "; until then the alignment is not saved.")))
        << log.Text();
    ReportAlignmentSave(AlignmentFileKind::kScans, path, "");
  }
}

TEST_F(AtlasAlignment, TemplateWithoutTextureSetsTheAtlasAndTouchesNoFile) {
  const std::string xml =
      "<?xml version=\"1.0\" ?>\n<Template Version=\"2\"><TX Value=\"4.5\"/><SY Value=\"1.5\"/>"
      "<RZ Value=\"abc\"/></Template>\n";
  WriteAtlasFile(xml);
  area.AlignRotate[2] = 3;
  const glm::dmat4 before = glm::translate(glm::dmat4(1.0), glm::dvec3(5, 0, 0));
  set->SetTransform(before);
  LoadAlignment(area, current);
  EXPECT_DOUBLE_EQ(area.AlignTranslate[0], 4.5);
  EXPECT_DOUBLE_EQ(area.AlignScale[1], 1.5);
  EXPECT_DOUBLE_EQ(area.AlignRotate[2], 3);  // no number: left as it was
  EXPECT_EQ(set->GetTransform(), before);
  EXPECT_EQ(ReadWholeFile(AtlasFile()), xml);
  EXPECT_FALSE(Exists(VolumeFile()));
}

TEST_F(AtlasAlignment, VersionOneRotationIsAppliedAndRewrittenAsVersionTwo) {
  WriteAtlasFile(
      "<Template Version=\"1\"/><Texture Version=\"1\"><RX Value=\"90\"/>"
      "<MX Value=\"garbage\"/></Texture>");
  const glm::dmat4 before = glm::translate(glm::dmat4(1.0), glm::dvec3(0, 0, 10));
  set->SetTransform(before);
  LoadAlignment(area, current);
  const glm::dmat4 expected = glm::rotate(before, glm::radians(90.0), glm::dvec3(1, 0, 0));
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(set->GetTransform()[i / 4][i % 4], expected[i / 4][i % 4], 1e-12) << i;
  EXPECT_EQ(StoredVersion("Texture"), "2");
  EXPECT_EQ(StoredValue("Texture", "RX"), "90.00000");
  EXPECT_EQ(StoredValue("Texture", "MX"), MatrixToString(&expected[0][0]));
  EXPECT_TRUE(Exists(VolumeFile()));
}

TEST_F(AtlasAlignment, MatrixTextOfOtherThanSixteenPartsKeepsTheTransformButRewritesBothFiles) {
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += (i ? " " : "") + std::string("2.0");
  WriteAtlasFile("<Template Version=\"2\"/><Texture Version=\"2\"><MX Value=\"" + fifteen +
                 "\"/></Texture>");
  folder.WriteFile(std::string("Viewer/Zodu/SaveFiles/Alignment.") + kCacheKey + ".xml",
                   "<Alignment Version=\"1\"><TX Value=\"6.5\"/></Alignment>");
  const glm::dmat4 before = glm::scale(glm::dmat4(1.0), glm::dvec3(2, 3, 4));
  set->SetTransform(before);
  LoadAlignment(area, current);
  EXPECT_EQ(set->GetTransform(), before);
  EXPECT_DOUBLE_EQ(volume->translation.x, 6.5);  // the per-volume file was still read
  EXPECT_EQ(StoredValue("Texture", "MX"), MatrixToString(&before[0][0]));
  EXPECT_NE(ReadWholeFile(VolumeFile()).find("WindowMinimum"), std::string::npos);

  // Sixteen parts with one that is no number: that element keeps its identity value.
  WriteAtlasFile(
      "<Template/><Texture Version=\"2\"><MX Value=\"x 0 0 0 0 2 0 0 0 0 2 0 0 0 0 "
      "1\"/></Texture>");
  LoadAlignment(area, current);
  EXPECT_EQ(set->GetTransform(), glm::scale(glm::dmat4(1.0), glm::dvec3(1, 2, 2)));
}

TEST_F(AtlasAlignment, OlderFileIsConvertedWithZNegatedAndDeletedOnceTheNewOneIsWritten) {
  folder.WriteFile("Viewer/Zodu/SaveFiles/Alignment." + Sha1Hex("") + ".xml",
                   "<Alignment><TX Value=\"1\"/><TY Value=\"2\"/><TZ Value=\"3\"/>"
                   "<RZ Value=\"90\"/><SX Value=\"2\"/><SY Value=\"0\"/><SZ Value=\"4\"/>"
                   "</Alignment>");
  LoadAlignment(area, current);
  const double length = area.ExtentLength();  // 1300
  // T = (E / S) T / (E / |E|) = T |E| / S; a scale of 0 keeps the value as read.
  EXPECT_NEAR(area.AlignTranslate[0], 1 * length / 2, 1e-3);
  EXPECT_NEAR(area.AlignTranslate[1], 2, 1e-9);
  EXPECT_NEAR(area.AlignTranslate[2], -3 * length / 4, 1e-3);
  for (double value : area.AlignTranslate) EXPECT_TRUE(std::isfinite(value));
  const glm::dmat4 expected = glm::rotate(glm::dmat4(1.0), glm::radians(90.0), glm::dvec3(0, 0, 1));
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(set->GetTransform()[i / 4][i % 4], expected[i / 4][i % 4], 1e-5) << i;
  EXPECT_FALSE(Exists(OlderAtlasAlignmentPath()));
  EXPECT_EQ(StoredVersion("Template"), "2");
  EXPECT_EQ(StoredValue("Template", "TZ"), "-975.00000");
}

TEST_F(AtlasAlignment, OlderFileIsKeptWhileTheNewOneCannotBeWritten) {
  const std::string older = "<Alignment><TX Value=\"1\"/></Alignment>";
  folder.WriteFile("Viewer/Zodu/SaveFiles/Alignment." + Sha1Hex("") + ".xml", older);
  // A folder in the way of the new file: the write fails, so the older values must survive.
  folder.MakeFolder("Viewer/Zodu/SaveFiles/Alignment." + Sha1Hex(kCacheKey) + ".xml");
  LoadAlignment(area, current);
  EXPECT_EQ(ReadWholeFile(OlderAtlasAlignmentPath()), older);

  // An older file without "Alignment" is deleted once the current values are saved.
  std::filesystem::remove(AtlasFile());
  folder.WriteFile("Viewer/Zodu/SaveFiles/Alignment." + Sha1Hex("") + ".xml", "<Other/>");
  area.AlignScale[0] = 3;
  LoadAlignment(area, current);
  EXPECT_FALSE(Exists(OlderAtlasAlignmentPath()));
  EXPECT_EQ(StoredValue("Template", "SX"), "3.00000");
}

TEST_F(AtlasAlignment, NoScanMeansNoFile) {
  const auto files = [&] {
    return std::distance(std::filesystem::directory_iterator(folder / "Viewer/Zodu/SaveFiles"),
                         std::filesystem::directory_iterator());
  };
  current.reset();
  EXPECT_FALSE(SaveAlignment(area, current));
  LoadAlignment(area, current);
  current = VolumeTexture::Create();  // an empty set
  EXPECT_FALSE(SaveAlignment(area, current));
  volume->cache_key.clear();
  std::shared_ptr<VolumeTexture> keyless = VolumeTexture::Create();
  keyless->AddVolume(volume);
  current = keyless;
  EXPECT_FALSE(SaveAlignment(area, current));
  EXPECT_EQ(files(), 0);
}

// Sets the scene owner's body area for the slice-state test.
class SceneWithArea : public Scene {
 public:
  explicit SceneWithArea(BodyArea* area) { bodyArea = area; }
  ~SceneWithArea() override { bodyArea = nullptr; }
};

TEST(BodyAreaSliceState, SliceNumberThatDoesNotReadOrIsMissingGoesToSliceZero) {
  BodyArea area;
  area.SliceStart = -4;
  area.SliceThickness = 2;
  area.PlacementMatrix[10] = 1.5;
  area.PlacementMatrix[14] = 10;
  SceneWithArea scene(&area);
  const double slice_zero = 1.5 * ((0 - -4) * 2 + 1) + 10;
  for (const char* text : {static_cast<const char*>("abc"), static_cast<const char*>(nullptr)}) {
    TiXmlElement root("Work");
    auto* dazo = new TiXmlElement("Dazo");
    root.LinkEndChild(dazo);
    dazo->LinkEndChild(new TiXmlElement("VisibilityList"));
    if (text != nullptr) {
      auto* element = new TiXmlElement("BodyArea");
      element->SetAttribute("SliceNumber", text);
      dazo->LinkEndChild(element);
    }
    area.Cursor[2] = -99;
    ASSERT_TRUE(scene.SaveOrLoadState(false, 0, &root));
    EXPECT_DOUBLE_EQ(area.Cursor[2], slice_zero) << (text ? text : "missing");
  }
}

}  // namespace
