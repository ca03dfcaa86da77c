// volume/DecodeOnlyCodec.h
// The common part of the program's own entries in the DICOM library's codec list: they decode
// only, so both encode calls refuse, and they find the dataset that holds the pixel data on the
// stack the library hands them. Stateless; any thread.
#pragma once

#include <dcmtk/dcmdata/dccodec.h>

class DecodeOnlyCodec : public DcmCodec {
 public:
  OFCondition encode(const Uint16*, const Uint32, const DcmRepresentationParameter*, DcmPixelSequence*&,
                     const DcmCodecParameter*, DcmStack&, OFBool&) const override;
  OFCondition encode(const E_TransferSyntax, const DcmRepresentationParameter*, DcmPixelSequence*,
                     const DcmRepresentationParameter*, DcmPixelSequence*&, const DcmCodecParameter*, DcmStack&,
                     OFBool&) const override;

 protected:
  // The data set or item holding the pixel data on top of the stack; nullptr when there is none.
  static DcmItem* DatasetOf(const DcmStack& pixel_stack);
};
