/*
 * Builds three tables of DICOM UIDs, each once on the first call, and hands out references that
 * stay valid until the program ends.
 */
#include "dicom/AcceptedSyntaxes.h"

#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcxfer.h>

const std::vector<const char*>& AcceptedTransferSyntaxes() {
  static const std::vector<const char*> syntaxes = [] {
    // DCMTK's gLocalByteOrder decides only which of the two explicit VR syntaxes leads; the rest
    // of the order is fixed.
    const bool little_endian = gLocalByteOrder == EBO_LittleEndian;
    return std::vector<const char*>{
        little_endian ? UID_LittleEndianExplicitTransferSyntax
                      : UID_BigEndianExplicitTransferSyntax,
        little_endian ? UID_BigEndianExplicitTransferSyntax
                      : UID_LittleEndianExplicitTransferSyntax,
        UID_JPEG2000TransferSyntax,
        UID_JPEG2000LosslessOnlyTransferSyntax,
        UID_JPEGProcess2_4TransferSyntax,
        UID_JPEGProcess1TransferSyntax,
        UID_JPEGProcess14SV1TransferSyntax,
        UID_JPEGLSLossyTransferSyntax,
        UID_JPEGLSLosslessTransferSyntax,
        UID_RLELosslessTransferSyntax,
        UID_DeflatedExplicitVRLittleEndianTransferSyntax,
        UID_LittleEndianImplicitTransferSyntax,
    };
  }();
  return syntaxes;
}

const std::vector<const char*>& VerificationSOPClasses() {
  static const std::vector<const char*> classes{UID_VerificationSOPClass};
  return classes;
}

const std::vector<const char*>& StorageSOPClasses() {
  // Copies DCMTK's pointers, not the UID texts; the range runs from the array's start to start
  // plus count.
  static const std::vector<const char*> classes(
      dcmAllStorageSOPClassUIDs, dcmAllStorageSOPClassUIDs + numberOfDcmAllStorageSOPClassUIDs);
  return classes;
}
