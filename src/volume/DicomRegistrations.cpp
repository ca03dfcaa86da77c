#include "volume/DicomRegistrations.h"

#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcdicent.h>
#include <dcmtk/dcmdata/dcvr.h>
// Registers the colour image classes with the greyscale module as the process starts. Its object
// also keeps the library linked: nothing else names it, and a linker that drops unused libraries
// (the optimised build's) would leave colour images to fail as if their pixel data were damaged.
#include <dcmtk/dcmimage/diregist.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>

#include <cstdlib>
#include <mutex>

#include "core/DicomLibraryLog.h"
#include "volume/FrameByFrameDecoder.h"
#include "volume/Jpeg2000Decoder.h"
#include "volume/RleDecoder.h"

namespace {
struct PrivateEntry {
  Uint16 group;
  Uint16 element;
  DcmEVR vr;
  const char* name;
};

// Names as the makers' files are known by; "Seimens" is the name the entry has always had.
constexpr PrivateEntry kPrivateEntries[] = {
    {0x0018, 0x9087, EVR_FD, "Diffusion b-value"},
    {0x0018, 0x9089, EVR_FD, "Diffusion Gradient Orientation"},
    {0x0043, 0x1039, EVR_FL, "Diffusion b-value"},
    {0x0019, 0x10BB, EVR_DS, "Diffusion Gradient Orientation X"},
    {0x0019, 0x10BC, EVR_DS, "Diffusion Gradient Orientation Y"},
    {0x0019, 0x10BD, EVR_DS, "Diffusion Gradient Orientation Z"},
    {0x0019, 0x10D9, EVR_DS, "Diffusion Gradient Direction"},
    {0x0019, 0x100C, EVR_IS, "Diffusion b-value"},
    {0x0019, 0x100E, EVR_FD, "Diffusion Gradient Orientation"},
    {0x0029, 0x1010, EVR_DS, "Seimens Shadow Info"},
    {0x2001, 0x1003, EVR_FL, "Diffusion b-value"},
    {0x2001, 0x1004, EVR_DS, "Diffusion Gradient Orientation"},
    {0x2005, 0x10B0, EVR_FL, "Diffusion Gradient Orientation X"},
    {0x2005, 0x10B1, EVR_FL, "Diffusion Gradient Orientation Y"},
    {0x2005, 0x10B2, EVR_FL, "Diffusion Gradient Orientation Z"},
};

void AddPrivateDictionaryEntries() {
  DcmDataDictionary& dictionary = dcmDataDict.wrlock();
  for (const PrivateEntry& entry : kPrivateEntries)
    dictionary.addEntry(new DcmDictEntry(entry.group, entry.element, DcmVR(entry.vr), entry.name, 1, 1, "private",
                                         OFTrue, ""));
  dcmDataDict.wrunlock();
}
}  // namespace

void RegisterDicomExtensions() {
  static std::once_flag once;
  std::call_once(once, [] {
    RouteDicomLibraryMessages();
    AddPrivateDictionaryEntries();
    // Standard attributes that an archive forwarded with the VR UN are read by their dictionary
    // VR, so a Series Instance UID or a Pixel Spacing stored that way keeps its meaning.
    dcmEnableUnknownVRConversion.set(OFTrue);
    DJDecoderRegistration::registerCodecs();
    // Ahead of the library's JPEG-LS decoders: the codec list takes the first that fits.
    RegisterFrameByFrameDecoders();
    DJLSDecoderRegistration::registerCodecs();
    RegisterRleDecoder();
    RegisterJpeg2000Decoder();
    // The codec list's entries would outlive the list itself at exit (a leak to the sanitizers).
    std::atexit([] {
      UnregisterJpeg2000Decoder();
      UnregisterFrameByFrameDecoders();
      UnregisterRleDecoder();
      DJLSDecoderRegistration::cleanup();
      DJDecoderRegistration::cleanup();
    });
  });
}
