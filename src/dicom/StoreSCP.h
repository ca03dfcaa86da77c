// dicom/StoreSCP.h
// The DICOM storage receiver: accepts associations on its port under its AE title, answers
// C-ECHO, and stores every C-STORE object in its storage folder under its SHA-256 name (see
// ReceivedFile.h), raising FileReceived with the file's path. Layered on DCMTK's association and
// message layers; its log lines go to DCMTK's logger "dcmtk.apps.storescp".
//
// Threads: Start listens on the caller's thread and returns; a fixed set of receiving threads
// (the association limit plus a few spare ones, so that silent or half-open connections, which
// DCMTK's time-outs end, do not keep others waiting) each take one association at a time. An
// association past the limit is rejected. Stop (and the destructor) closes the port, cuts the
// open connections and joins every thread.
//
// Always held by a std::shared_ptr (the signal hands the receiver to its slots); the last
// reference must not be dropped inside a FileReceived slot. Settings may be read and set from any
// thread, each under its own lock; the port, the association limit and TLS take effect at the
// next Start. FileReceived is raised on the association's thread, several at once, before the
// C-STORE response is sent; its slots must take the locks of whatever they change.
#pragma once

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/LazyLock.h"
#include "dicom/StoreSCPSettings.h"

struct T_ASC_Association;
struct T_ASC_Network;
struct T_DIMSE_C_StoreRQ;
struct T_DIMSE_C_StoreRSP;
struct T_DIMSE_Message;
struct T_DIMSE_StoreProgress;
class DcmDataset;
class DcmTransportLayer;
class OFCondition;

class StoreSCP : public std::enable_shared_from_this<StoreSCP> {
 public:
  // Arguments: the receiver, the path of the stored file.
  using FileReceivedSignal = boost::signals2::signal<void(std::shared_ptr<StoreSCP>, std::string)>;

  StoreSCP();  // settings at their defaults; storage folder "." (not set)
  // Stops, then deletes the storage folder with its contents (DeleteDirectoryTree).
  ~StoreSCP();
  StoreSCP(const StoreSCP&) = delete;
  StoreSCP& operator=(const StoreSCP&) = delete;

  // Settings (rows in StoreSCPSettings.h). A setter refuses, logs and returns false for a value
  // outside its row's bounds.
  std::string GetAETitle();
  bool SetAETitle(const std::string& title);
  int32_t GetPort();
  bool SetPort(int32_t port);
  std::string GetFileExtension();
  std::string GetStorageDirectory();
  void SetStorageDirectory(const std::string& folder);
  bool GetUseTLS();
  void SetUseTLS(bool use);
  std::string GetTLSFolder();  // relative to the base folder
  void SetTLSFolder(const std::string& folder);
  std::vector<std::string> GetAllowedCallingAETitles();
  bool SetAllowedCallingAETitles(const std::string& list);  // "\"-separated; "" allows any
  int32_t GetMaxAssociations();
  bool SetMaxAssociations(int32_t count);
  int32_t GetAcseTimeout();  // seconds
  bool SetAcseTimeout(int32_t seconds);
  int32_t GetDimseTimeout();  // seconds
  bool SetDimseTimeout(int32_t seconds);

  // Logs "Warning: no data dictionary loaded, check environment variable: DCMDICTPATH" when DCMTK
  // has none; empties the storage folder (absolute, inside the base folder, named "Scratch")
  // and makes it again; opens the port and starts the receiving threads. False, with a log line,
  // when the folder is not set or the port cannot be opened. A running receiver is stopped first.
  bool Start();
  // The port being listened on (the one chosen when the setting is 0); -1 while not listening.
  int32_t BoundPort() const { return bound_port_.load(); }
  // Associations being served at this moment.
  int32_t ActiveAssociations() const { return active_associations_.load(); }
  // Closes the port, cuts open associations and joins the threads. Idle when not running.
  void Stop();

  FileReceivedSignal FileReceived;

 private:
  struct StoreContext;

  bool OpenNetwork();
  void RunReceiver();
  void ServeAssociation(T_ASC_Association* association);
  void AcceptAssociation(T_ASC_Association* association);
  bool TakeAssociationSlot();
  OFCondition ProcessCommands(T_ASC_Association* association);
  OFCondition HandleEchoSCP(T_ASC_Association* association, T_DIMSE_Message& message,
                            unsigned char presentation_id);
  OFCondition HandleStoreSCP(T_ASC_Association* association, T_DIMSE_Message& message,
                             unsigned char presentation_id);
  static void StoreCallback(void* context, T_DIMSE_StoreProgress* progress,
                            T_DIMSE_C_StoreRQ* request, char* file_name, DcmDataset** dataset,
                            T_DIMSE_C_StoreRSP* response, DcmDataset** status_detail);
  void SaveAndAnnounce(StoreContext& context, T_DIMSE_C_StoreRSP& response);
  void DropAssociation(T_ASC_Association*& association);
  void TrackSocket(int socket, bool open);

  LockedSetting<std::string> ae_title_{settings::kDicomAETitle.defaultText};
  LockedSetting<int32_t> port_{static_cast<int32_t>(settings::kDicomPort.defaultInteger)};
  LockedSetting<std::string> file_extension_{".dcm"};
  LockedSetting<std::string> storage_directory_{"."};
  LockedSetting<bool> use_tls_{settings::kDicomUseTLS.defaultInteger != 0};
  LockedSetting<std::string> tls_folder_{settings::kDicomTLSFolder.defaultText};
  LockedSetting<std::vector<std::string>> allowed_calling_titles_{
      SplitAETitleList(settings::kDicomAllowedCallingAETitles.defaultText)};
  LockedSetting<int32_t> max_associations_{static_cast<int32_t>(settings::kDicomMaxAssociations.defaultInteger)};
  LockedSetting<int32_t> acse_timeout_{static_cast<int32_t>(settings::kDicomAcseTimeout.defaultInteger)};
  LockedSetting<int32_t> dimse_timeout_{static_cast<int32_t>(settings::kDicomDimseTimeout.defaultInteger)};

  // Set by Start and Stop on the owner's thread while no receiving thread runs.
  T_ASC_Network* network_ = nullptr;
  std::unique_ptr<DcmTransportLayer> tls_layer_;
  bool secure_ = false;
  std::vector<std::thread> threads_;

  std::atomic<bool> stopping_{false};
  std::atomic<int32_t> bound_port_{-1};
  std::atomic<int32_t> active_associations_{0};
  std::atomic<int32_t> association_limit_{0};
  std::atomic<uint64_t> temporary_counter_{0};
  LazyLock sockets_lock_;  // guards open_sockets_
  std::set<int> open_sockets_;
};
