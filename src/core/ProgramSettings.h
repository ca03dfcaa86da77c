// core/ProgramSettings.h
// Every bounded setting of the program, one row each (see core/SettingsTable.h). Whoever reads,
// checks, defaults or writes one of these values uses its row here, never its own copy of the
// numbers. A subsystem adds its settings as a block of rows below, under its name, and lists each
// new row in ProgramSettingRows(). Constants; any thread.
#pragma once

#include <string>
#include <vector>

#include "core/SettingsTable.h"

namespace settings {

// The main window: client size (the command line's "--width" and "--height", config.cfg and the
// window-size form) and the opacity of the GUI elements ("--initial-opacity").
inline constexpr SettingRow kWidth = IntegerSetting("Width", 908, 50, 3840);
inline constexpr SettingRow kHeight = IntegerSetting("Height", 512, 50, 2400);
inline constexpr SettingRow kGuiAlpha = IntegerSetting("GuiAlpha", 255, 75, 255);

// DICOM receiver: the port listened on (0 takes any free port, which the receiver reports),
// associations served at once (one more is rejected) and from one peer address, the seconds to
// wait for an association request after a connection opens, for a release and for each message on
// an open association, the seconds one association may last in all, the largest object it takes
// (MiB), its own AE title, whether a called AE title other than its own is refused (1) or any is
// accepted (0), the calling AE titles allowed ("\"-separated; empty allows any), TLS on (1) or off
// (0) and the folder of its certificate files under the base folder; the bytes an object must
// bring in within each stretch of the given seconds while it arrives (a slower peer is aborted; 0
// bytes switches the check off); when every association slot is taken, the bytes below which an
// association brought in the last stretch of the given seconds makes it give way to a new one (0
// bytes: never). Port, limits and TLS take effect at the next start.
inline constexpr SettingRow kDicomPort = IntegerSetting("DicomPort", 104, 0, 65535);
inline constexpr SettingRow kDicomMaxAssociations = IntegerSetting("DicomMaxAssociations", 200, 1, 1024);
inline constexpr SettingRow kDicomAcseTimeout = IntegerSetting("DicomAcseTimeout", 30, 1, 3600);
inline constexpr SettingRow kDicomDimseTimeout = IntegerSetting("DicomDimseTimeout", 60, 1, 3600);
inline constexpr SettingRow kDicomMaxAssociationsPerPeer = IntegerSetting("DicomMaxAssociationsPerPeer", 8, 1, 256);
inline constexpr SettingRow kDicomRequestTimeout = IntegerSetting("DicomRequestTimeout", 5, 1, 600);
inline constexpr SettingRow kDicomAssociationDeadline = IntegerSetting("DicomAssociationDeadline", 1800, 1, 86400);
inline constexpr SettingRow kDicomMaxObjectMB = IntegerSetting("DicomMaxObjectMB", 2048, 1, 65536);
inline constexpr SettingRow kDicomMinTransferBytes = IntegerSetting("DicomMinTransferBytes", 1024, 0, 1 << 30);
inline constexpr SettingRow kDicomMinTransferSeconds = IntegerSetting("DicomMinTransferSeconds", 30, 1, 3600);
inline constexpr SettingRow kDicomGiveWayBytes = IntegerSetting("DicomGiveWayBytes", 65536, 0, 1 << 30);
inline constexpr SettingRow kDicomGiveWaySeconds = IntegerSetting("DicomGiveWaySeconds", 10, 1, 3600);
inline constexpr SettingRow kDicomCheckCalledAETitle = IntegerSetting("DicomCheckCalledAETitle", 0, 0, 1);
inline constexpr SettingRow kDicomAETitle = TextSetting("DicomAETitle", "RODUVAZUVOR", 1, 16);
inline constexpr SettingRow kDicomAllowedCallingAETitles =
    TextSetting("DicomAllowedCallingAETitles", "", 0, 1024);
inline constexpr SettingRow kDicomUseTLS = IntegerSetting("DicomUseTLS", 0, 0, 1);
inline constexpr SettingRow kDicomTLSFolder = TextSetting("DicomTLSFolder", "Viewer/TLS", 1, 4096);
// The most objects the DICOM receiver stores in one run: the program keeps a record of each until it
// quits, so past it a C-STORE of an object not stored yet is answered Out of Resources (0xA700).
inline constexpr SettingRow kDicomMaxStoredObjects = IntegerSetting("DicomMaxStoredObjects", 100000, 1, 10000000);

// Server link
// Largest text packet accepted from a peer; a longer announced length fails the read unallocated.
// The longest is a structure's page, of which the text viewer shows at most 256 KiB.
inline constexpr SettingRow kMaxTextPacketBytes =
    IntegerSetting("MaxTextPacketBytes", 1ll << 20, 1ll << 16, 1ll << 30);
// Send and receive time-out of every link socket (0 would wait for ever; not accepted).
inline constexpr SettingRow kSocketTimeoutMs = IntegerSetting("SocketTimeoutMs", 30000, 1, 3600000);
// Reconnects that one operation may start from inside its own repair before it gives up.
inline constexpr SettingRow kMaxNestedReconnects = IntegerSetting("MaxNestedReconnects", 3, 0, 100);
// The updater: whether it sends the program's log files to the update service (1) or not (0),
// and the public Ed25519 key (64 hexadecimal digits) whose signature an update's manifest must
// carry to be installed; with none set, no update is installed.
inline constexpr SettingRow kUploadLogs = IntegerSetting("UploadLogs", 0, 0, 1);
inline constexpr SettingRow kUpdatePublicKey = TextSetting("UpdatePublicKey", "", 0, 64);

// The atlas scene: the most path tubes one structure path may make (one per combination of the
// outlines of its steps, so the count multiplies up quickly).
inline constexpr SettingRow kMaxPathTubes = IntegerSetting("MaxPathTubes", 256, 1, 100000);
// The hosts of the structure menu's three web searches (images, literature, the web); the paths
// and query parameters are fixed.
inline constexpr SettingRow kImageSearchHost = TextSetting("ImageSearchHost", "www.yottalook.com", 1, 253);
inline constexpr SettingRow kLiteratureSearchHost = TextSetting("LiteratureSearchHost", "www.ncbi.nlm.nih.gov", 1, 253);
inline constexpr SettingRow kWebSearchHost = TextSetting("WebSearchHost", "www.google.com", 1, 253);

// Scan volumes: the work units of each registration metric; 0 takes 2 x processors - 1. A fixed
// count makes two runs on different machines sample and sum alike (tests pin it).
inline constexpr SettingRow kRegistrationThreads = IntegerSetting("RegistrationThreads", 0, 0, 256);

}  // namespace settings

// Every row above, in the order declared; names are unique.
const std::vector<const SettingRow*>& ProgramSettingRows();
// The row of that name, nullptr when there is none.
const SettingRow* FindProgramSetting(const std::string& name);
