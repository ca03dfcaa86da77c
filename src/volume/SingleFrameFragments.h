// volume/SingleFrameFragments.h
// The compressed pixel data of a single-frame image held as one fragment: every fragment after
// the offset table belongs to that frame, and the frame's codestream is theirs end to end, so
// joining them changes nothing a decoder reads. The library's decoders fetch fragments by their
// number, and the sequence finds each from its first item on: a frame in many small fragments
// took time growing with the square of their count (a 2 MB file of 262,000 empty fragments held
// the import for minutes). RLE is left as it is: its frame is one fragment by definition, whose
// header counts offsets within it.
// Called with the pixel data in memory, before the decoder runs; the dataset's lock held.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/ofstd/oftypes.h>

#include <vector>

class DcmDataset;
class DcmObject;

// Adds the bytes of one fragment (a pixel item) to `bytes`; false when it is none or its bytes
// cannot be read. The JPEG 2000 decoder gathers a frame's codestream with it too.
bool AppendFragmentBytes(DcmObject& fragment, std::vector<Uint8>& bytes);

// Joins the fragments when the image has one frame, its pixel data is encapsulated (not RLE) and
// it holds more than one fragment; true when it did.
bool JoinFragmentsOfSingleFrame(DcmDataset& dataset);
