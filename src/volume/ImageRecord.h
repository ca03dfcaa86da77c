// volume/ImageRecord.h
// One filed file's dataset, detached from the file object that read it. Values longer than the
// read limit stay in the file and DCMTK reads them on first use, so every use of the dataset goes
// through this record's lock. Shared by its ImportDicomImage and whoever asked for it; any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <dcmtk/dcmdata/dcxfer.h>

#include "volume/SharedHolder.h"

class DcmDataset;
class DcmTagKey;
class DicomImage;
struct FunctionalGroupFrames;

// The first item of an image's Modality LUT Sequence, read as the decoder reads it: each
// descriptor value as a 16-bit word (a signed one taken as its bits), LUT Data as 16-bit words.
struct ModalityLutItem {
  std::string descriptor;                // the LUT Descriptor as the file holds it
  unsigned long descriptor_values = 0;   // 0 when absent or unreadable
  uint16_t entries = 0, first_mapped = 0, bits_per_entry = 0;  // as stated; 0 entries means 65536
  unsigned long held_words = 0;          // LUT Data's length in 16-bit words; 0 when unreadable
  std::vector<uint16_t> words;           // LUT Data, read only when held_words <= 65536
};

class ImageRecord : public SharedHolder<DcmDataset> {
 public:
  // source names where the dataset came from (its file), for messages; "" when unknown.
  explicit ImageRecord(std::shared_ptr<DcmDataset> dataset, std::string source = "")
      : SharedHolder(std::move(dataset)), source_(std::move(source)) {}

  const std::string& Source() const { return source_; }  // set once at creation

  // Lets go of the dataset, read again from the source file when next used (as the import reads
  // it, values longer than the read length left in the file) and held from then on: a record kept
  // for long holds little until its image is used. Not while a decoder points into the dataset;
  // the file must stay in place.
  void KeepInFileUntilUsed(uint32_t maximum_read_length);

  // Every value of the tag on the dataset's top level, joined with backslashes; "" when absent.
  std::string GetString(const DcmTagKey& tag);
  uint16_t GetUint16(const DcmTagKey& tag);  // first value; 0 when absent
  long GetLongInt(const DcmTagKey& tag);     // first value; 0 when absent
  // The value at that index read as a number and narrowed to float; 0 when absent or not a number.
  float GetFloat(const DcmTagKey& tag, unsigned long index);
  // Whether the tag is on the dataset's top level.
  bool HasElement(const DcmTagKey& tag);
  // What each frame's functional groups state; false for an object without them.
  bool GetFunctionalGroupFrames(FunctionalGroupFrames& frames);
  // Whether a Modality LUT Sequence holds an item: the decoder applies it then, and nothing else.
  bool HasModalityLut();
  // The Modality LUT Sequence's first item; false when the sequence holds none.
  bool GetModalityLut(ModalityLutItem& lut);
  // How the pixel data was stored in the file (EXS_Unknown without a dataset).
  E_TransferSyntax GetTransferSyntax();
  // The stored length of the Pixel Data element in bytes as its header states it, without
  // reading the value; 0 when absent, 0xFFFFFFFF when encapsulated.
  uint32_t GetPixelDataLength();
  // The stored lengths of the fragments of compressed pixel data, the offset table left out, as
  // their headers state them (no value is read); false when the pixel data is not compressed.
  bool GetFragmentLengths(std::vector<uint32_t>& lengths);
  // Reads the pixel data into memory and decompresses it in place, as a decoder made next would,
  // so that memory running out is told apart from damage (the decoder reports both alike). Data
  // that cannot be decompressed for another reason is left for the decoder to report.
  enum class PixelDataLoad { kDone, kDamaged, kOutOfMemory };
  PixelDataLoad LoadPixelData();
  // Writes plain 16-bit greyscale pixel data (uncompressed little-endian OW words, 9 to 16 bits
  // stored, no Modality LUT Sequence) into the planes as floats, frame k into planes[k], each
  // sample as the decoder would give it mapped by slope and intercept: without the decoder's copy
  // of the whole image. False, with nothing written, for any other pixel data, or too little of
  // it: the decoder's to read or refuse. Call LoadPixelData first.
  bool CopyPlainSamples(const std::vector<float*>& planes, size_t plane_size, double slope, double intercept);
  // A decoder over the dataset (every frame, transfer syntax detected); empty without a dataset.
  // Its samples are the stored values, unless a Modality LUT Sequence is present, which it applies
  // (the rescale is StoredValueMapping's). The decoder points into the dataset, so the record must
  // outlive it.
  std::shared_ptr<DicomImage> CreateDicomImage();
  // Drops decoded copies of the pixel data, keeping the representation the file had, and lets go
  // of pixel data read from the file on demand (read again when needed), except from a big-endian
  // file, whose bytes the library would not swap again.
  void RemoveDecodedRepresentations();

 private:
  const std::string source_;
};

// The texts of a tag as ImageRecord::GetString gives them, on a dataset not yet shared.
std::string DatasetString(DcmDataset& dataset, const DcmTagKey& tag);
