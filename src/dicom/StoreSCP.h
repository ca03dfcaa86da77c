// dicom/StoreSCP.h
// The DICOM storage receiver: accepts associations on its port under its AE title, answers
// C-ECHO, and stores every C-STORE object in its storage folder under its SHA-256 name (see
// ReceivedFile.h), raising FileReceived with the file's path. Layered on DCMTK's association and
// message layers; its lines go to DCMTK's logger "dcmtk.apps.storescp" and its acceptances,
// refusals and aborts to the program's log (ReceiverLog.h).
//
// Threads: Start listens on the caller's thread and returns. The request gate's thread
// (RequestGate.h) takes every connection and holds it until its association request has come;
// receiving threads each take one such connection at a time: two rest, and more are started as
// connections find none free (ReceivingThreads.h), up to the association limit, those waiting in
// line for a slot and a few spare ones, which answer requests past the limit; those idle a few
// seconds end. One watchdog thread cuts every request (under TLS) not read by the request
// time-out and every association that outlives its deadline or, while an object arrives, falls
// below the least transfer rate. An association past the limit, or past the limit of its peer
// address, is rejected, unless, every slot being taken, one that brings little gives way to it, or
// it waits in line (AssociationSlots.h keeps the connections, the slots and the line). An object is streamed into a temporary file in
// the storage folder as it arrives (never held whole in memory), cut off at the size limit and
// checked; the C-STORE is answered and the file handed to the placer thread
// (ReceivedFilePlacer.h), which writes it through to the disk with the others waiting and renames
// it into place. Stop closes the port, cuts every connection (whatever its peer is halfway
// through, so that it waits for no peer), places the files waiting and joins every thread; the
// destructor deletes the waiting files instead.
//
// Always held by a std::shared_ptr (the signal hands the receiver to its slots); the last
// reference must not be dropped inside a FileReceived slot. Settings may be read and set from any
// thread, each under its own lock; the port, the association limit and TLS take effect at the
// next Start. FileReceived is raised on the placer thread, one file at a time, once the file is in
// place (its C-STORE response has gone before); its slots must take the locks of whatever they
// change.
#pragma once

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "dicom/AssociationSlots.h"
#include "dicom/ReceivedFilePlacer.h"
#include "dicom/ReceivingThreads.h"
#include "dicom/ReleasedAssociations.h"
#include "dicom/RequestGate.h"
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
  int32_t GetMaxAssociationsPerPeer();
  bool SetMaxAssociationsPerPeer(int32_t count);
  int32_t GetRequestTimeout();  // seconds from the connection to its association request
  bool SetRequestTimeout(int32_t seconds);
  int32_t GetAssociationDeadline();  // seconds one association may last
  bool SetAssociationDeadline(int32_t seconds);
  int64_t GetMaxObjectBytes();
  bool SetMaxObjectMB(int32_t mebibytes);
  // While an object arrives, at least this many bytes must come in each stretch of the seconds
  // below, or the association is aborted; 0 bytes switches the check off.
  int32_t GetMinTransferBytes();
  bool SetMinTransferBytes(int32_t bytes);
  int32_t GetMinTransferSeconds();
  bool SetMinTransferSeconds(int32_t seconds);
  // When every association slot is taken, a new association may take the place of one that has
  // held its slot for the whole stretch of the seconds below and brought fewer than these bytes
  // in it (it is aborted; see SlotAdmission.h); 0 bytes: never.
  int32_t GetGiveWayBytes();
  bool SetGiveWayBytes(int32_t bytes);
  int32_t GetGiveWaySeconds();
  bool SetGiveWaySeconds(int32_t seconds);
  // The most objects stored in one run (Start begins the count again); past it a C-STORE of an
  // object not stored yet is answered Out of Resources (0xA700), one stored before is taken again.
  int32_t GetMaxStoredObjects();
  bool SetMaxStoredObjects(int32_t count);
  bool GetCheckCalledAETitle();  // refuse a called AE title other than the own one
  void SetCheckCalledAETitle(bool check);
  // Every setting above from the program's settings file (core/ProgramSettingsFile.h), except
  // the port, which start-up passes on from the command line or the file, and the storage folder.
  void ApplyProgramSettings();

  // Logs "Warning: no data dictionary loaded, check environment variable: DCMDICTPATH" when DCMTK
  // has none; empties the storage folder (absolute, inside the base folder, named "Scratch")
  // and makes it again, for the running account alone (0700; each object in it 0600); opens the
  // port and starts the resting receiving threads. False, with a log line,
  // when the folder is not set or the port cannot be opened. A running receiver is stopped first.
  bool Start();
  // What kept the last Start from making the storage folder or writing into it, with the
  // system's reason ("cannot write into the storage folder <folder>: no space left on device"),
  // logged; "" when nothing did. The receiver listens all the same and refuses each object Out of
  // Resources (0xA700) with the reason, until it can store.
  std::string GetStorageProblem();
  // The port being listened on (the one chosen when the setting is 0); -1 while not listening.
  int32_t BoundPort() const { return bound_port_.load(); }
  // Associations being served at this moment.
  int32_t ActiveAssociations() const { return slots_.Active(); }
  // Closes the port, cuts open associations and joins the threads. Idle when not running.
  void Stop();

  FileReceivedSignal FileReceived;

 private:
  struct StoreContext;
  bool OpenNetwork();
  // Starts the resting receiving threads, the others to come as limit associations at once need
  // them; when the system gives fewer, serves fewer at once (ServeFewer). False, logged, when none
  // can be started.
  bool StartReceivingThreads(int32_t limit);
  // On the request gate's thread: one more receiving thread for a connection that found none free.
  void AddReceivingThread(int32_t limit);
  // With only alive receiving threads to be had: lowers the associations served at once for the
  // rest of the run, in proportion, said in the log with the system's reason.
  void ServeFewer(int32_t alive, int32_t limit, const std::string& failure);
  void RunReceiver();
  void ServeConnection(RequestGate::Connection& connection);
  // Whether the peer released the association.
  bool ServeAssociation(T_ASC_Association* association, int socket);
  bool AcceptAssociation(T_ASC_Association* association, int socket);
  // socket: the association's connection (whose object grows past the limit is cut).
  OFCondition ProcessCommands(T_ASC_Association* association, int socket);
  OFCondition HandleEchoSCP(T_ASC_Association* association, T_DIMSE_Message& message,
                            unsigned char presentation_id);
  OFCondition HandleStoreSCP(T_ASC_Association* association, T_DIMSE_Message& message,
                             unsigned char presentation_id, int socket);
  static void StoreCallback(void* context, T_DIMSE_StoreProgress* progress,
                            T_DIMSE_C_StoreRQ* request, char* file_name, DcmDataset** dataset,
                            T_DIMSE_C_StoreRSP* response, DcmDataset** status_detail);
  // The checks of a whole object, then its hand-over; sets the response's status when it is refused.
  static void CheckAndHandOver(StoreContext& context, T_DIMSE_C_StoreRQ* request, T_DIMSE_C_StoreRSP* response);
  // Hands the checked temporary file to the placer under its name, and logs it (as replacing the
  // earlier file when one of that name, stored before in this run, held another data set).
  void HandOver(StoreContext& context, const std::string& name, const std::string& sop_instance,
                bool stored_before);
  // Whether the object of that name may be stored: it was stored before in this run (stored_before),
  // or fewer than the most are; counts it when new.
  bool TakeRoomFor(const std::string& name, bool& stored_before);
  // The file holding the latest object stored under the path: waiting for its name, or in place.
  std::string EarlierFile(const std::string& path);
  // Runs on the placer thread for each handed-over file.
  void Announce(const std::string& path, bool placed);
  void StopServing(ReceivedFilePlacer::Waiting waiting);
  // Forgets the socket and drops the association, which closes it; after a release the peer is
  // given the ACSE time-out to close first, the association then waiting among the released ones
  // (ReleasedAssociations.h), not on its receiving thread.
  void DropAssociation(T_ASC_Association*& association, int socket, bool released);
  // Drops the released associations whose peer closed or whose time is over; all of them with all.
  // The watchdog's thread, then Stop's.
  void DropReleased(bool all);
  // Each turn until Stop: drops the released associations that are done, and lets the slots cut
  // what is overdue or too slow (AssociationSlots::Watch).
  void RunWatchdog();
  // The settings the slots follow, as they are now.
  SlotRules Rules();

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
  LockedSetting<int32_t> max_per_peer_{static_cast<int32_t>(settings::kDicomMaxAssociationsPerPeer.defaultInteger)};
  LockedSetting<int32_t> request_timeout_{static_cast<int32_t>(settings::kDicomRequestTimeout.defaultInteger)};
  LockedSetting<int32_t> deadline_{static_cast<int32_t>(settings::kDicomAssociationDeadline.defaultInteger)};
  LockedSetting<int64_t> max_object_bytes_{settings::kDicomMaxObjectMB.defaultInteger << 20};
  LockedSetting<int32_t> min_transfer_bytes_{static_cast<int32_t>(settings::kDicomMinTransferBytes.defaultInteger)};
  LockedSetting<int32_t> min_transfer_seconds_{static_cast<int32_t>(settings::kDicomMinTransferSeconds.defaultInteger)};
  LockedSetting<int32_t> give_way_bytes_{static_cast<int32_t>(settings::kDicomGiveWayBytes.defaultInteger)};
  LockedSetting<int32_t> give_way_seconds_{static_cast<int32_t>(settings::kDicomGiveWaySeconds.defaultInteger)};
  LockedSetting<bool> check_called_title_{settings::kDicomCheckCalledAETitle.defaultInteger != 0};
  LockedSetting<int32_t> max_stored_objects_{static_cast<int32_t>(settings::kDicomMaxStoredObjects.defaultInteger)};
  LockedSetting<std::string> storage_problem_{""};

  // Set by Start and Stop on the owner's thread while no receiving thread runs.
  T_ASC_Network* network_ = nullptr;
  std::unique_ptr<DcmTransportLayer> transport_layer_;
  bool secure_ = false;
  ReceivingThreads threads_;
  RequestGate gate_;

  std::atomic<bool> stopping_{false};
  std::atomic<int32_t> bound_port_{-1};
  std::atomic<uint64_t> temporary_counter_{0};
  std::thread watchdog_;
  AssociationSlots slots_{[this] { return Rules(); }};
  std::mutex watchdog_mutex_;
  std::condition_variable watchdog_wake_;  // Stop wakes the watchdog
  ReleasedAssociations released_;  // the watchdog's thread drops them, then Stop
  ReceivedFilePlacer placer_;  // runs while the receiving threads do, and stops after them
  std::mutex stored_mutex_;
  std::unordered_set<std::string> stored_names_;  // of this run
};
