/*
 * Gathers the addresses of the setting rows into one list and looks a row up in it by name. The
 * settings file loader finds its rows through this lookup, so a row left out of the list is
 * reported there as an unknown name and keeps its default.
 */
#include "core/ProgramSettings.h"

const std::vector<const SettingRow*>& ProgramSettingRows() {
  // Built once, on the first call. The rows are inline constants with one address program-wide, so
  // the pointers stay valid until exit.
  static const std::vector<const SettingRow*> rows = {
      &settings::kWidth,
      &settings::kHeight,
      &settings::kGuiAlpha,
      &settings::kDicomPort,
      &settings::kDicomMaxAssociations,
      &settings::kDicomAcseTimeout,
      &settings::kDicomDimseTimeout,
      &settings::kDicomMaxAssociationsPerPeer,
      &settings::kDicomRequestTimeout,
      &settings::kDicomAssociationDeadline,
      &settings::kDicomMaxObjectMB,
      &settings::kDicomMinTransferBytes,
      &settings::kDicomMinTransferSeconds,
      &settings::kDicomGiveWayBytes,
      &settings::kDicomGiveWaySeconds,
      &settings::kDicomCheckCalledAETitle,
      &settings::kDicomAETitle,
      &settings::kDicomAllowedCallingAETitles,
      &settings::kDicomUseTLS,
      &settings::kDicomTLSFolder,
      &settings::kDicomMaxStoredObjects,
      &settings::kMaxTextPacketBytes,
      &settings::kSocketTimeoutMs,
      &settings::kMaxNestedReconnects,
      &settings::kUploadLogs,
      &settings::kUpdatePublicKey,
      &settings::kMaxPathTubes,
      &settings::kImageSearchHost,
      &settings::kLiteratureSearchHost,
      &settings::kWebSearchHost,
      &settings::kRegistrationThreads,
  };
  return rows;
}

const SettingRow* FindProgramSetting(const std::string& name) {
  return FindSetting(ProgramSettingRows(), name);
}
