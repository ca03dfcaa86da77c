/*
 * Rewrites the compressed pixel data of a one-frame DICOM dataset so that all its fragments become
 * one. JoinFragmentsOfSingleFrame first rules out images it must leave alone, then gathers the
 * bytes with AppendFragmentBytes, builds a new sequence and swaps it in as the last step. Each
 * failure before that returns false with the old pixel data still in place.
 */
#include "volume/SingleFrameFragments.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <memory>
#include <vector>

bool AppendFragmentBytes(DcmObject& fragment, std::vector<Uint8>& bytes) {
  auto* item = dynamic_cast<DcmPixelItem*>(&fragment);
  if (item == nullptr) return false;
  Uint8* data = nullptr;
  const Uint32 length = item->getLength();
  // An empty fragment is valid and adds nothing; it is answered before the null check below, which
  // would count missing data as a failure.
  if (length == 0) return true;
  if (item->getUint8Array(data).bad() || data == nullptr) return false;
  bytes.insert(bytes.end(), data, data + length);
  return true;
}

bool JoinFragmentsOfSingleFrame(DcmDataset& dataset) {
  Sint32 frames = 1;
  if (dataset.findAndGetSint32(DCM_NumberOfFrames, frames).bad()) frames = 1;  // absent: one frame
  DcmElement* element = nullptr;
  if (frames != 1 || dataset.findAndGetElement(DCM_PixelData, element).bad()) return false;
  auto* pixels = dynamic_cast<DcmPixelData*>(element);
  if (pixels == nullptr) return false;
  E_TransferSyntax syntax = EXS_Unknown;
  const DcmRepresentationParameter* parameter = nullptr;
  pixels->getOriginalRepresentationKey(syntax, parameter);
  DcmPixelSequence* sequence = nullptr;
  // The count includes the offset table, so 2 means a table and a single fragment, with nothing to
  // join.
  if (!DcmXfer(syntax).isEncapsulated() || syntax == EXS_RLELossless ||
      pixels->getEncapsulatedRepresentation(syntax, parameter, sequence).bad() || sequence == nullptr ||
      sequence->card() <= 2)
    return false;

  std::vector<Uint8> bytes;
  DcmObject* item = sequence->nextInContainer(nullptr);  // the offset table
  // Steps on before the first append, so the table's bytes never enter the codestream.
  while (item != nullptr && (item = sequence->nextInContainer(item)) != nullptr)
    if (!AppendFragmentBytes(*item, bytes)) return false;
  if (bytes.size() % 2 != 0) bytes.push_back(0);  // an item's length is even

  auto joined = std::make_unique<DcmPixelSequence>(DCM_PixelSequenceTag);
  // Left empty, which DICOM allows; the old offsets would no longer match the joined fragment.
  auto table = std::make_unique<DcmPixelItem>(DCM_PixelItemTag);
  auto fragment = std::make_unique<DcmPixelItem>(DCM_PixelItemTag);
  // When all fragments were empty, the new one stays empty too.
  if (!bytes.empty() && fragment->putUint8Array(bytes.data(), static_cast<unsigned long>(bytes.size())).bad())
    return false;
  // The sequence owns the items once inserted, hence release; the table goes first because readers
  // expect it as the first item.
  if (joined->insert(table.release()).bad() || joined->insert(fragment.release()).bad()) return false;
  // The parameter lives in the representation being replaced.
  const std::unique_ptr<DcmRepresentationParameter> kept(parameter != nullptr ? parameter->clone() : nullptr);
  pixels->putOriginalRepresentation(syntax, kept.get(), joined.release());
  return true;
}
