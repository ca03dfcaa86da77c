// The body area's draw files and the freehand-stroke operations over all its slices.
// File form: int32 L (the XML text's length, little-endian), then one zlib stream of the text and
// a zero byte. Older forms still read: the XML text alone, and the binary records of DrawMode.
#include <tinyxml.h>

#include <cstring>
#include <vector>

#include <zlib.h>

#include "atlas/AtlasServices.h"
#include "atlas/BodyArea.h"
#include "core/CompressedBuffer.h"
#include "core/File.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "core/XmlFile.h"

namespace {

// A stated length of 100 times the file's size or more is not believed.
constexpr int64_t kMaxInflationRatio = 100;

// The inflated XML text of the deflated form, or "" (logged) when the stated length is refused or
// the stream does not inflate.
std::string InflateDrawText(const File& file) {
  int32_t length = 0;
  std::memcpy(&length, file.Data(), sizeof length);
  if (length < 0 || static_cast<int64_t>(length) >= kMaxInflationRatio * file.Size()) {
    Log(FormatString("Draw file: stated text length %d refused for a file of %u bytes", length,
                     file.Size()));
    return "";
  }
  std::vector<uint8_t> text(static_cast<size_t>(length) + 10);
  uint32_t produced = static_cast<uint32_t>(text.size());
  if (!InflateBuffer(file.Data() + 4, file.Size() - 4, text.data(), produced)) return "";
  return std::string(reinterpret_cast<const char*>(text.data()),
                     strnlen(reinterpret_cast<const char*>(text.data()), produced));
}

}  // namespace

bool BodyArea::SaveDrawFile(const std::string& path, std::string* problem) {
  TiXmlDocument document;
  document.InsertEndChild(TiXmlDeclaration("1.0", "", ""));
  TiXmlElement slices("Slices");
  slices.SetAttribute("Created", LogTimeStamp());
  for (const auto& record : SliceRecords) {
    TiXmlElement slice("Slice");
    slice.SetAttribute("SliceNumber", FormatString("%ld", static_cast<long>(record->SliceNumber)));
    if (settings_) record->FreehandStrokes.SaveXml(slice, ScaleX, ScaleY);
    slices.InsertEndChild(slice);
  }
  document.InsertEndChild(slices);
  TiXmlPrinter printer;
  printer.SetIndent("");
  printer.SetLineBreak("");
  document.Accept(&printer);
  const std::string text = printer.Str();

  const int32_t length = static_cast<int32_t>(text.size());
  std::vector<uint8_t> compressed(compressBound(static_cast<uLong>(text.size() + 1)));
  uint32_t produced = static_cast<uint32_t>(compressed.size());
  if (!DeflateBuffer(reinterpret_cast<const uint8_t*>(text.c_str()),
                     static_cast<uint32_t>(text.size() + 1), compressed.data(), produced))
    return false;
  File file;
  if (file.Put(&length, sizeof length) != BufferResult::Success ||
      file.Put(compressed.data(), produced) != BufferResult::Success)
    return false;
  // A failed or cut-short write never replaces the file there was.
  std::string reason;
  if (file.Save(path, &reason) != BufferResult::Success) {
    Log("Draw file: could not write " + path + ": " + reason);
    if (problem != nullptr) *problem = reason;
    return false;
  }
  return true;
}

void BodyArea::LoadDrawFile(const std::string& path) {
  File file;
  const BufferResult loaded = file.Load(path);
  if (loaded == BufferResult::NoData) return Log("File size was 0");
  // Draw files come with a body area being opened: the progress moves on once for the file.
  if (loaded == BufferResult::Success) TheAtlasServices().StepProgress();
  ReadDrawFile(file);
}

void BodyArea::ReadDrawFile(File& file) {
  if (file.Size() == 0) {
    for (auto& record : SliceRecords) record->FreehandStrokes.Clear();
    return;
  }
  CurrentDrawSettings* settings = settings_.get();  // the strokes' line width; none: nothing read
  std::string text = file.Size() > 4 ? InflateDrawText(file) : "";
  if (text.empty())
    text.assign(reinterpret_cast<const char*>(file.Data()), file.Size());  // plain XML

  TiXmlDocument document;
  ParseXmlText(document, text);
  const TiXmlElement* slices = document.Error() ? nullptr : document.FirstChildElement("Slices");
  const TiXmlElement* first = slices != nullptr ? slices->FirstChildElement("Slice") : nullptr;
  if (first != nullptr) {
    for (const TiXmlElement* slice = first; slice != nullptr; slice = slice->NextSiblingElement()) {
      int number = 0;
      if (slice->Attribute("SliceNumber") != nullptr &&
          slice->QueryIntAttribute("SliceNumber", &number) != TIXML_SUCCESS)
        Log(FormatString("Draw file: SliceNumber \"%s\" is not a number",
                         slice->Attribute("SliceNumber")));
      const int32_t index = SlicePosition(number);
      if (index >= 0)
        SliceRecords[static_cast<size_t>(index)]->FreehandStrokes.LoadXml(slice, ScaleX, ScaleY,
                                                                          settings);
    }
    return;
  }

  // The legacy binary form: records of a slice number and that slice's points, in slice order.
  for (auto& record : SliceRecords) record->FreehandStrokes.Clear();
  file.Rewind();
  int32_t previous = 0;
  for (;;) {
    int32_t number = 0;
    if (file.Get(sizeof number, &number) != BufferResult::Success) break;
    const int32_t index = SlicePosition(number);
    Log(FormatString("Slice index %d, slice number %d", index, number));
    if (index < 0 || index < previous) break;
    previous = index;
    if (!SliceRecords[static_cast<size_t>(index)]->FreehandStrokes.LoadBinary(file, settings))
      break;
  }
}

void BodyArea::ResetDrawing(bool current_slice_only) {
  LogBegin("Reset Draw");
  if (current_slice_only) {
    if (SliceRecord* record = CurrentSliceRecord()) record->FreehandStrokes.Clear();
  } else {
    for (auto& record : SliceRecords) record->FreehandStrokes.Clear();
  }
  LogEnd("Reset Draw");
}

void BodyArea::SetDrawColor(const Rgba& color) {
  for (auto& record : SliceRecords) record->FreehandStrokes.Color = color;
}
