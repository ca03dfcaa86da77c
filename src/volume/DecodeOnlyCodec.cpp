/*
 * Answers both of DCMTK's encode calls with an error condition, and finds the item around a pixel
 * data element from the element stack.
 */
#include "volume/DecodeOnlyCodec.h"

#include <dcmtk/dcmdata/dcerror.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcstack.h>

OFCondition DecodeOnlyCodec::encode(const Uint16*, const Uint32, const DcmRepresentationParameter*,
                                    DcmPixelSequence*&, const DcmCodecParameter*, DcmStack&, OFBool&) const {
  return EC_IllegalCall;
}

OFCondition DecodeOnlyCodec::encode(const E_TransferSyntax, const DcmRepresentationParameter*, DcmPixelSequence*,
                                    const DcmRepresentationParameter*, DcmPixelSequence*&, const DcmCodecParameter*,
                                    DcmStack&, OFBool&) const {
  return EC_IllegalCall;
}

// Pops from a copy, so the caller's stack stays intact.
DcmItem* DecodeOnlyCodec::DatasetOf(const DcmStack& pixel_stack) {
  DcmStack stack(pixel_stack);
  stack.pop();  // the pixel data element
  DcmObject* holder = stack.pop();
  // The type check is what makes the downcast valid: DcmDataset derives from DcmItem.
  if (holder == nullptr || (holder->ident() != EVR_dataset && holder->ident() != EVR_item)) return nullptr;
  return static_cast<DcmItem*>(holder);
}
