// dicom/AcceptedSyntaxes.h
// What the DICOM receiver accepts in association negotiation: the verification class and every
// storage SOP class DCMTK knows, each with the first transfer syntax of the preference list below
// that the peer also proposed. Constant tables; any thread.
#pragma once

#include <vector>

// Transfer syntaxes in order of preference: explicit VR in this machine's byte order, then in the
// other, JPEG 2000, JPEG 2000 lossless, JPEG extended, JPEG baseline, JPEG lossless (first-order
// prediction), JPEG-LS near-lossless, JPEG-LS lossless, RLE, deflated explicit VR little endian,
// implicit VR little endian: only what the import can decode into an image series (no video), so
// a context offering nothing else is answered "transfer syntaxes not supported".
const std::vector<const char*>& AcceptedTransferSyntaxes();
// The verification SOP class alone.
const std::vector<const char*>& VerificationSOPClasses();
// DCMTK's list of all storage SOP classes (retired ones included).
const std::vector<const char*>& StorageSOPClasses();
