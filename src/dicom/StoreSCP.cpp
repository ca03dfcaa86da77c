#include "dicom/StoreSCP.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dcmtrans.h>
#include <dcmtk/dcmnet/dimse.h>
#include <dcmtk/dcmnet/diutil.h>
#include <dcmtk/dcmnet/dul.h>
#include <dcmtk/dcmtls/tlslayer.h>
#include <dcmtk/oflog/oflog.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <new>

#include "core/DicomFileStart.h"
#include "core/DicomFileStructure.h"
#include "core/DicomLibraryLog.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/ProgramSettingsFile.h"
#include "core/StringHelpers.h"
#include "dicom/AcceptedSyntaxes.h"
#include "dicom/ConnectionHandOver.h"
#include "dicom/DataSetComparison.h"
#include "dicom/DeleteDirectoryTree.h"
#include "dicom/ReceivedFile.h"
#include "dicom/ReceiverLog.h"
#include "platform/FileSystem.h"
#include "platform/MemoryAdvice.h"
#include "platform/OwnerOnlyFiles.h"
#include "platform/SocketOptions.h"
#include "platform/WaitingConnections.h"

namespace {
constexpr long kMaximumReceivePDU = 16384;
// Receiving threads beyond the association limit: those waiting in line for a slot, and a few
// more that answer requests past the limit (with a rejection) while the others serve. Silent
// connections wait in the request gate, not here.
constexpr int32_t kSpareReceivingThreads = static_cast<int32_t>(kMostWaiting) + 8;
// Receiving threads that stay while nothing comes: a sender is served at once, and under a tight
// thread limit the receiver keeps what it needs to receive at all. The others are started as
// connections come and end after kIdleReceivingThreadEnd without one.
constexpr int32_t kRestingReceivingThreads = 2;
constexpr auto kIdleReceivingThreadEnd = std::chrono::seconds(3);
// The receiving threads parse what peers send with DCMTK's recursive reader, some 1.5 KB of stack
// a nested sequence: about 100 KB for the 64 that a received data set, or a command set within
// its bound, can hold. Their stacks hold that some twenty times over, beside the receiver's own
// frames (larger in sanitizer builds), whatever stack limit the process was started with.
constexpr std::size_t kReceivingThreadStack = 2 << 20;
// Reading an object's structure (the receiver's check, the import's) takes memory in proportion to
// its elements and fragments for a moment; past this many bytes of object, that memory is handed
// back to the system after it, or the heap keeps what the largest took, grown by every such object.
constexpr uint64_t kLargeObjectBytes = 1 << 20;

OFLogger& ReceiverLog() {
  static OFLogger logger = OFLog::getLogger("dcmtk.apps.storescp");
  return logger;
}

std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

void Reject(T_ASC_Association* association, T_ASC_RejectParametersResult result,
            T_ASC_RejectParametersReason reason) {
  T_ASC_RejectParameters parameters = {result, ASC_SOURCE_SERVICEUSER, reason};
  const OFCondition rejected = ASC_rejectAssociation(association, &parameters);
  if (rejected.bad()) OFLOG_DEBUG(ReceiverLog(), rejected.text());
}

// Drops the association, which closes its connection, and frees it.
void DestroyAssociation(T_ASC_Association*& association) {
  OFCondition condition = ASC_dropSCPAssociation(association, 0);
  if (condition.bad()) OFLOG_FATAL(ReceiverLog(), condition.text());
  condition = ASC_destroyAssociation(&association);
  if (condition.bad()) OFLOG_FATAL(ReceiverLog(), condition.text());
}

// The folder as the operator reads it: without the trailing separator.
std::string WithoutSeparator(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Makes the storage folder, with every missing parent, for the running account alone whatever the
// umask (received objects are patient data); what keeps the receiver from storing into it, "" when
// nothing does.
std::string MakeStorageFolder(const std::string& folder) {
  const std::string path = WithoutSeparator(folder);
  CreateDirectoryPath(path);  // its parents
  const std::string unmade = platform::MakeOwnerOnlyFolder(path);
  if (!unmade.empty()) return "cannot make the storage folder " + path + ": " + unmade;
  const std::string reason = platform::FolderWriteProblem(path, "write-check.part");
  return reason.empty() ? "" : "cannot write into the storage folder " + path + ": " + reason;
}

bool Contains(const std::vector<std::string>& titles, const std::string& title) {
  for (const std::string& allowed : titles)
    if (allowed == title) return true;
  return false;
}
}  // namespace

struct StoreSCP::StoreContext {
  StoreSCP* receiver;
  std::string temporary_path;  // where DCMTK streams the object
  int socket;                  // cut when the object grows past max_bytes
  int64_t max_bytes;
  uint64_t bytes = 0;  // of the object, so far
  bool too_large = false;
  bool handed_over = false;  // the placer owns the temporary file
  // Why DCMTK could not create or write the file, as the system said it, "" when it did not say.
  std::string system_reason{};
  // The object refused for want of a resource, and why, for the refusal's line; "" when not.
  std::string resource_refusal{};
};

StoreSCP::StoreSCP()
    : threads_(kReceivingThreadStack, [this] { RunReceiver(); }),
      placer_([this](const std::string& path, bool placed) { Announce(path, placed); }) {
  RouteDicomLibraryMessages();  // the console stays quiet
  RouteReceiverMessages();
}

StoreSCP::~StoreSCP() {
  // The storage folder goes next: syncing the files waiting would be wasted.
  StopServing(ReceivedFilePlacer::Waiting::kDiscard);
  DeleteDirectoryTree(GetStorageDirectory());
}

// ---- Settings
// -------------------------------------------------------------------------------------

std::string StoreSCP::GetAETitle() { return ae_title_.Get(); }
bool StoreSCP::SetAETitle(const std::string& title) {
  if (!IsValidAETitle(settings::kDicomAETitle.name, title)) return false;
  ae_title_.Set(title);
  return true;
}
int32_t StoreSCP::GetPort() { return port_.Get(); }
bool StoreSCP::SetPort(int32_t port) { return SetInRange(port_, settings::kDicomPort, port); }
std::string StoreSCP::GetFileExtension() { return file_extension_.Get(); }
std::string StoreSCP::GetStorageDirectory() { return storage_directory_.Get(); }
void StoreSCP::SetStorageDirectory(const std::string& folder) { storage_directory_.Set(folder); }
bool StoreSCP::GetUseTLS() { return use_tls_.Get(); }
void StoreSCP::SetUseTLS(bool use) { use_tls_.Set(use); }
std::string StoreSCP::GetTLSFolder() { return tls_folder_.Get(); }
void StoreSCP::SetTLSFolder(const std::string& folder) { tls_folder_.Set(folder); }
std::vector<std::string> StoreSCP::GetAllowedCallingAETitles() {
  return allowed_calling_titles_.Get();
}
bool StoreSCP::SetAllowedCallingAETitles(const std::string& list) {
  const std::vector<std::string> titles = SplitAETitleList(list);
  for (const std::string& title : titles)
    if (!IsValidAETitle(settings::kDicomAllowedCallingAETitles.name, title)) return false;
  allowed_calling_titles_.Set(titles);
  return true;
}
int32_t StoreSCP::GetMaxAssociations() { return max_associations_.Get(); }
bool StoreSCP::SetMaxAssociations(int32_t count) {
  return SetInRange(max_associations_, settings::kDicomMaxAssociations, count);
}
int32_t StoreSCP::GetAcseTimeout() { return acse_timeout_.Get(); }
bool StoreSCP::SetAcseTimeout(int32_t seconds) {
  return SetInRange(acse_timeout_, settings::kDicomAcseTimeout, seconds);
}
int32_t StoreSCP::GetDimseTimeout() { return dimse_timeout_.Get(); }
bool StoreSCP::SetDimseTimeout(int32_t seconds) {
  return SetInRange(dimse_timeout_, settings::kDicomDimseTimeout, seconds);
}
int32_t StoreSCP::GetMaxAssociationsPerPeer() { return max_per_peer_.Get(); }
bool StoreSCP::SetMaxAssociationsPerPeer(int32_t count) {
  return SetInRange(max_per_peer_, settings::kDicomMaxAssociationsPerPeer, count);
}
int32_t StoreSCP::GetRequestTimeout() { return request_timeout_.Get(); }
bool StoreSCP::SetRequestTimeout(int32_t seconds) {
  return SetInRange(request_timeout_, settings::kDicomRequestTimeout, seconds);
}
int32_t StoreSCP::GetAssociationDeadline() { return deadline_.Get(); }
bool StoreSCP::SetAssociationDeadline(int32_t seconds) {
  return SetInRange(deadline_, settings::kDicomAssociationDeadline, seconds);
}
int32_t StoreSCP::GetMinTransferBytes() { return min_transfer_bytes_.Get(); }
bool StoreSCP::SetMinTransferBytes(int32_t bytes) {
  return SetInRange(min_transfer_bytes_, settings::kDicomMinTransferBytes, bytes);
}
int32_t StoreSCP::GetMinTransferSeconds() { return min_transfer_seconds_.Get(); }
bool StoreSCP::SetMinTransferSeconds(int32_t seconds) {
  return SetInRange(min_transfer_seconds_, settings::kDicomMinTransferSeconds, seconds);
}
int64_t StoreSCP::GetMaxObjectBytes() { return max_object_bytes_.Get(); }
bool StoreSCP::SetMaxObjectMB(int32_t mebibytes) {
  if (!IsInRange(settings::kDicomMaxObjectMB, mebibytes)) return false;
  max_object_bytes_.Set(int64_t{mebibytes} << 20);
  return true;
}
int32_t StoreSCP::GetGiveWayBytes() { return give_way_bytes_.Get(); }
bool StoreSCP::SetGiveWayBytes(int32_t bytes) {
  return SetInRange(give_way_bytes_, settings::kDicomGiveWayBytes, bytes);
}
int32_t StoreSCP::GetGiveWaySeconds() { return give_way_seconds_.Get(); }
bool StoreSCP::SetGiveWaySeconds(int32_t seconds) {
  return SetInRange(give_way_seconds_, settings::kDicomGiveWaySeconds, seconds);
}
int32_t StoreSCP::GetMaxStoredObjects() { return max_stored_objects_.Get(); }
bool StoreSCP::SetMaxStoredObjects(int32_t count) {
  return SetInRange(max_stored_objects_, settings::kDicomMaxStoredObjects, count);
}
bool StoreSCP::GetCheckCalledAETitle() { return check_called_title_.Get(); }
std::string StoreSCP::GetStorageProblem() { return storage_problem_.Get(); }
void StoreSCP::SetCheckCalledAETitle(bool check) { check_called_title_.Set(check); }

void StoreSCP::ApplyProgramSettings() {
  using namespace settings;
  const auto integer = [](const SettingRow& row) { return static_cast<int32_t>(SettingInteger(row)); };
  // Each value was checked against its row when the file was read, so no setter refuses it.
  SetAETitle(SettingText(kDicomAETitle));
  SetAllowedCallingAETitles(SettingText(kDicomAllowedCallingAETitles));
  SetCheckCalledAETitle(integer(kDicomCheckCalledAETitle) != 0);
  SetMaxAssociations(integer(kDicomMaxAssociations));
  SetMaxAssociationsPerPeer(integer(kDicomMaxAssociationsPerPeer));
  SetAcseTimeout(integer(kDicomAcseTimeout));
  SetDimseTimeout(integer(kDicomDimseTimeout));
  SetRequestTimeout(integer(kDicomRequestTimeout));
  SetAssociationDeadline(integer(kDicomAssociationDeadline));
  SetMaxObjectMB(integer(kDicomMaxObjectMB));
  SetMinTransferBytes(integer(kDicomMinTransferBytes));
  SetMinTransferSeconds(integer(kDicomMinTransferSeconds));
  SetGiveWayBytes(integer(kDicomGiveWayBytes));
  SetGiveWaySeconds(integer(kDicomGiveWaySeconds));
  SetMaxStoredObjects(integer(kDicomMaxStoredObjects));
  SetUseTLS(integer(kDicomUseTLS) != 0);
  SetTLSFolder(SettingText(kDicomTLSFolder));
}

// ---- Server
// ---------------------------------------------------------------------------------------

bool StoreSCP::Start() {
  Stop();
  if (!dcmDataDict.isDictionaryLoaded())
    Log("Warning: no data dictionary loaded, check environment variable: DCMDICTPATH");
  // Peers are recorded by their numeric address, never looked up by name.
  dcmDisableGethostbyaddr.set(OFTrue);

  const std::string folder = GetStorageDirectory();
  if (!IsDeletableStorageFolder(folder, BaseFolder())) {
    LOG_FAILURE(
        "StoreSCP::Start",
        "no storage folder (an absolute path inside the base folder ending in Scratch) is set ('" +
            folder + "'); not listening");
    return false;
  }
  DeleteDirectoryTree(folder);
  // The receiver listens all the same: each object is refused with the reason, and stored again
  // as soon as the folder can be written.
  storage_problem_.Set(MakeStorageFolder(folder));
  if (!GetStorageProblem().empty())
    LOG_FAILURE("StoreSCP::Start", GetStorageProblem() + "; every object sent is refused until it can store");
  {
    std::lock_guard<std::mutex> hold(stored_mutex_);
    stored_names_.clear();
  }
  RestartReceiverLog();
  if (!OpenNetwork()) return false;

  const int32_t limit = GetMaxAssociations();
  slots_.Start(limit);
  try {
    placer_.Start(folder);
    gate_.Start(DUL_networkSocket(network_->network), std::chrono::seconds(GetRequestTimeout()), secure_,
                [this, limit] { AddReceivingThread(limit); });
    watchdog_ = std::thread([this] { RunWatchdog(); });
  } catch (const std::exception& failure) {
    LOG_FAILURE("StoreSCP::Start", std::string("a thread of the receiver cannot be started (") + failure.what() +
                                       "); not listening");
    StopServing(ReceivedFilePlacer::Waiting::kDiscard);
    return false;
  }
  return StartReceivingThreads(limit);
}

bool StoreSCP::StartReceivingThreads(int32_t limit) {
  const int32_t wanted = limit + kSpareReceivingThreads;
  std::string failure;
  const int32_t resting = std::min(kRestingReceivingThreads, wanted);
  const int32_t started = threads_.Start(resting, wanted, failure);
  if (started == resting) return true;
  if (started == 0) {
    LOG_FAILURE("StoreSCP::Start", "no receiving thread can be started (" + failure + "); not listening");
    StopServing(ReceivedFilePlacer::Waiting::kDiscard);
    return false;
  }
  ServeFewer(started, limit, failure);
  return true;
}

void StoreSCP::AddReceivingThread(int32_t limit) {
  int32_t alive = 0;
  std::string failure;
  if (threads_.Add(alive, failure) == ReceivingThreads::Added::kRefused) ServeFewer(alive, limit, failure);
}

void StoreSCP::ServeFewer(int32_t alive, int32_t limit, const std::string& failure) {
  // The system gave fewer threads (its address space or its thread limit reached): the receiver
  // serves fewer associations at once, keeping its spare threads in proportion.
  const int32_t wanted = limit + kSpareReceivingThreads;
  const int32_t served = std::max<int32_t>(1, static_cast<int32_t>(int64_t{alive} * limit / wanted));
  slots_.Lower(served);
  Log(FormatString("StoreSCP: %d of %d receiving threads started (", alive, wanted) + failure +
      FormatString("); at most %d associations at once, not %d", served, limit));
}

bool StoreSCP::OpenNetwork() {
  const int32_t port = GetPort();
  // The network's ACSE time-out bounds the read of the rest of an association request after the
  // request gate hands its connection on: the request time-out.
  OFCondition condition = ASC_initializeNetwork(NET_ACCEPTOR, port, GetRequestTimeout(), &network_);
  if (condition.bad()) {
    const std::string message =
        FormatString("cannot create network on port %d: %s", port, condition.text());
    OFLOG_ERROR(ReceiverLog(), message);
    LOG_FAILURE("StoreSCP::Start", message);
    network_ = nullptr;
    return false;
  }
  secure_ = GetUseTLS();
  if (secure_) {
    // The certificate files lie under the base folder; the peer must show a certificate that one
    // of the trusted ones signed.
    const std::string tls_folder = WithSeparator(BaseFolder() + "/" + GetTLSFolder());
    auto layer = std::make_unique<HandOverLayer<DcmTLSTransportLayer>>(NET_ACCEPTOR, nullptr, OFTrue);
    const std::string trusted = tls_folder + "certs";
    const std::string key = tls_folder + "key.pem";
    const std::string certificate = tls_folder + "cert.pem";
    std::string failure;
    if (layer->setTLSProfile(TSP_Profile_BCP195).bad())
      failure = "unable to select the BCP 195 profile";
    else if (layer->addTrustedCertificateDir(trusted.c_str(), DCF_Filetype_PEM).bad())
      failure = "unable to load certificates from directory '" + trusted + "'";
    else if (layer->setPrivateKeyFile(key.c_str(), DCF_Filetype_PEM).bad())
      failure = "unable to load private TLS key from '" + key + "'";
    else if (layer->setCertificateFile(certificate.c_str(), DCF_Filetype_PEM).bad())
      failure = "unable to load certificate from '" + certificate + "'";
    else if (!layer->checkPrivateKeyMatchesCertificate())
      failure = "private key '" + key + "' and certificate '" + certificate + "' do not match";
    else if (layer->activateCipherSuites().bad())
      failure = "unable to set selected cipher suites";
    if (failure.empty()) {
      layer->setCertificateVerification(DCV_requireCertificate);
      condition = ASC_setTransportLayer(network_, layer.get(), 0);
      if (condition.bad()) failure = condition.text();
    }
    if (!failure.empty()) {
      OFLOG_ERROR(ReceiverLog(), failure);
      LOG_FAILURE("StoreSCP::Start", "TLS: " + failure + "; not listening");
      ASC_dropNetwork(&network_);
      network_ = nullptr;
      return false;
    }
    transport_layer_ = std::move(layer);
  } else {
    transport_layer_ = std::make_unique<HandOverLayer<DcmTransportLayer>>();
    condition = ASC_setTransportLayer(network_, transport_layer_.get(), 0);
    if (condition.bad()) {
      LOG_FAILURE("StoreSCP::Start", std::string(condition.text()) + "; not listening");
      ASC_dropNetwork(&network_);
      network_ = nullptr;
      transport_layer_.reset();
      return false;
    }
  }
  bound_port_ = platform::LocalPortOf(DUL_networkSocket(network_->network));
  const std::string listening =
      FormatString("Listening on 0.0.0.0:%d (setting %d) as AE title ", bound_port_.load(), port) +
      GetAETitle() + (secure_ ? " with TLS" : "");
  OFLOG_INFO(ReceiverLog(), listening);
  Log("StoreSCP: " + listening);
  return true;
}

void StoreSCP::Stop() { StopServing(ReceivedFilePlacer::Waiting::kPlace); }

void StoreSCP::StopServing(ReceivedFilePlacer::Waiting waiting) {
  if (network_ == nullptr) return;
  stopping_ = true;
  platform::ShutdownSocket(DUL_networkSocket(network_->network));
  gate_.Stop();  // the receiving threads waiting for a connection return
  slots_.Stop();
  {
    std::lock_guard<std::mutex> hold(watchdog_mutex_);
  }
  watchdog_wake_.notify_all();
  threads_.Stop();
  if (watchdog_.joinable()) watchdog_.join();
  DropReleased(true);
  placer_.Stop(waiting);  // no receiving thread hands over any more
  const OFCondition dropped = ASC_dropNetwork(&network_);
  if (dropped.bad()) OFLOG_ERROR(ReceiverLog(), dropped.text());
  network_ = nullptr;
  transport_layer_.reset();
  bound_port_ = -1;
  stopping_ = false;
}

void StoreSCP::RunReceiver() {
  RequestGate::Connection connection;
  for (;;) {
    const RequestGate::Waited waited = gate_.Next(connection, kIdleReceivingThreadEnd);
    if (waited == RequestGate::Waited::kStopping) return;
    if (waited == RequestGate::Waited::kIdle) {
      if (threads_.Retire()) return;
      continue;
    }
    const int socket = connection.socket;
    try {
      ServeConnection(connection);
    } catch (const std::bad_alloc&) {
      // Before its association was read: the connection is closed, the thread serves the next.
      OFLOG_ERROR(ReceiverLog(), "Connection closed: memory ran out while its association request was read");
      slots_.Forget(socket);
      platform::CloseConnection(socket);
    }
  }
}

void StoreSCP::ServeConnection(RequestGate::Connection& connection) {
  const int socket = connection.socket;
  const std::string peer = DescribePeer(connection.peer);
  const ReceiverPeerScope scope(peer);  // DCMTK's complaints about the request name the peer
  // Tracked before DCMTK reads the rest of a request (under TLS), so that the request time-out
  // and Stop reach it there too.
  slots_.Track(socket, peer, connection.since + std::chrono::seconds(GetRequestTimeout()));
  T_ASC_Association* association = nullptr;
  bool taken = false;
  const OFCondition received = ReceiveHandedOverAssociation(network_, socket, std::move(connection.request),
                                                            kMaximumReceivePDU, secure_, &association, taken);
  if (!taken) {
    slots_.Forget(socket);
    platform::CloseConnection(socket);
  }
  bool released = false;
  try {
    // Served also while stopping: its socket is then cut at once, so that dropping it does not
    // wait for a peer that still expects an answer.
    if (received.good())
      released = ServeAssociation(association, socket);
    else if (!stopping_.load() && !slots_.WasCut(socket))
      LogPeerEvent(std::string("Association Refused: its association request cannot be read: ") + received.text() +
                       " (" + peer + ")",
                   connection.peer);
  } catch (const std::bad_alloc&) {
    // Memory that ran out ends this association; the thread serves the next one.
    OFLOG_ERROR(ReceiverLog(), "Association ended: memory ran out");
    if (association != nullptr) ASC_abortAssociation(association);
  }
  DropAssociation(association, taken ? socket : -1, released);
}

void StoreSCP::DropAssociation(T_ASC_Association*& association, int socket, bool released) {
  if (socket >= 0) slots_.Forget(socket);
  if (association == nullptr) return;
  if (released && socket >= 0 && !stopping_.load()) {
    association = released_.Keep(association, socket,
                                 std::chrono::steady_clock::now() + std::chrono::seconds(GetAcseTimeout()));
    if (association == nullptr) return;
  }
  // Nothing more to wait for: the peer that released has closed, had its time, or is the oldest
  // of too many.
  DestroyAssociation(association);
}

void StoreSCP::DropReleased(bool all) {
  for (T_ASC_Association* association : released_.TakeDone(all)) DestroyAssociation(association);
}

void StoreSCP::RunWatchdog() {
  std::unique_lock<std::mutex> wait(watchdog_mutex_);
  while (!stopping_.load()) {
    watchdog_wake_.wait_for(wait, kWatchdogTurn);
    try {
      DropReleased(false);
      slots_.Watch(std::chrono::steady_clock::now());
    } catch (const std::bad_alloc&) {
      OFLOG_ERROR(ReceiverLog(), "Watchdog: memory ran out; its turn is tried again");
    }
  }
}

SlotRules StoreSCP::Rules() {
  SlotRules rules;
  rules.max_associations = GetMaxAssociations();
  rules.max_per_peer = GetMaxAssociationsPerPeer();
  rules.request_timeout = GetRequestTimeout();
  rules.association_deadline = GetAssociationDeadline();
  rules.min_transfer_bytes = GetMinTransferBytes();
  rules.min_transfer_seconds = GetMinTransferSeconds();
  rules.give_way_bytes = GetGiveWayBytes();
  rules.give_way_seconds = GetGiveWaySeconds();
  return rules;
}

bool StoreSCP::ServeAssociation(T_ASC_Association* association, int socket) {
  const std::string peer = association->params->DULparams.callingPresentationAddress;
  const std::string calling = Trim(association->params->DULparams.callingAPTitle);
  const std::string called = Trim(association->params->DULparams.calledAPTitle);
  const ReceiverPeerScope scope(DescribePeer(peer, calling, called));
  // DCMTK leaves Nagle's algorithm on, which stalls each small response behind the peer's
  // delayed acknowledgement: a stream of images slows down many times over.
  platform::DisableNagle(socket);
  slots_.TrackAssociation(socket, ReceiverPeerScope::Current());
  bool released = false;
  if (!slots_.TakePeerSlot(peer)) {
    LogPeerEvent("Association Rejected: " + std::to_string(GetMaxAssociationsPerPeer()) +
                     " associations at once from peer " + peer + " already (calling AE title " + calling +
                     ", called AE title " + called + ")",
                 peer);
    Reject(association, ASC_RESULT_REJECTEDTRANSIENT, ASC_REASON_SU_NOREASON);
  } else if (!slots_.TakeSlot(ReceiverPeerScope::Current(), peer, socket)) {
    LogPeerEvent("Association Rejected: " + std::to_string(GetMaxAssociations()) + " associations at once already (" +
                     ReceiverPeerScope::Current() + ")",
                 peer);
    Reject(association, ASC_RESULT_REJECTEDTRANSIENT, ASC_REASON_SU_NOREASON);
    slots_.ReleasePeerSlot(peer);
  } else {
    // DCMTK may allocate what a peer declares; running out of memory ends that association, not
    // the program.
    try {
      released = AcceptAssociation(association, socket);
    } catch (const std::exception& failure) {
      // Written whatever the budget: a sender shut out for want of memory.
      const bool memory = dynamic_cast<const std::bad_alloc*>(&failure) != nullptr;
      LogStoreEvent("Association Aborted: " + std::string(memory ? "the receiver ran out of memory" : failure.what()) +
                        " (" + ReceiverPeerScope::Current() + ")",
                    slots_.TakeAcceptance(socket));
      ASC_abortAssociation(association);
    }
    slots_.ReleasePeerSlot(peer);
    slots_.ReleaseSlot(socket);
  }
  return released;
}

// ---- Association
// ----------------------------------------------------------------------------------

bool StoreSCP::AcceptAssociation(T_ASC_Association* association, int socket) {
  OFLogger& log = ReceiverLog();
  T_ASC_Parameters* parameters = association->params;
  OFString dump;
  OFLOG_INFO(log, "Association Received");
  OFLOG_INFO(log, "Parameters:" << OFendl << ASC_dumpParameters(dump, parameters, ASC_ASSOC_RQ));

  const std::vector<const char*>& syntaxes = AcceptedTransferSyntaxes();
  for (const std::vector<const char*>* classes :
       {&VerificationSOPClasses(), &StorageSOPClasses()}) {
    const OFCondition accepted = ASC_acceptContextsWithPreferredTransferSyntaxes(
        parameters, const_cast<const char**>(classes->data()), static_cast<int>(classes->size()),
        const_cast<const char**>(syntaxes.data()), static_cast<int>(syntaxes.size()));
    if (accepted.bad()) {
      LogPeerEvent(std::string("Association Refused: its presentation contexts cannot be answered: ") +
                       accepted.text() + " (" + ReceiverPeerScope::Current() + ")",
                   parameters->DULparams.callingPresentationAddress);
      return false;
    }
  }
  const std::string own_title = GetAETitle();
  ASC_setAPTitles(parameters, nullptr, nullptr, own_title.c_str());

  const std::string calling = Trim(parameters->DULparams.callingAPTitle);
  const std::string called = Trim(parameters->DULparams.calledAPTitle);
  const std::string peer = parameters->DULparams.callingPresentationAddress;
  char context_name[DUL_LEN_NAME + 1] = {};
  const OFCondition read =
      ASC_getApplicationContextName(parameters, context_name, sizeof context_name);
  if (read.bad() || std::strcmp(context_name, UID_StandardApplicationContext) != 0) {
    LogPeerEvent(std::string("Association Rejected: Bad Application Context Name: ") + context_name + " (" +
                     ReceiverPeerScope::Current() + ")",
                 peer);
    Reject(association, ASC_RESULT_REJECTEDPERMANENT, ASC_REASON_SU_APPCONTEXTNAMENOTSUPPORTED);
    return false;
  }
  // Any called AE title is accepted unless the check is asked for: modalities and archives are
  // often set up with another title for this receiver.
  if (GetCheckCalledAETitle() && called != Trim(own_title)) {
    LogPeerEvent("Association Rejected: Bad Called AE Title: " + called + " (peer " + peer + ", calling AE title " +
                     calling + ", this receiver is " + own_title + ")",
                 peer);
    Reject(association, ASC_RESULT_REJECTEDPERMANENT, ASC_REASON_SU_CALLEDAETITLENOTRECOGNIZED);
    return false;
  }
  const std::vector<std::string> allowed = GetAllowedCallingAETitles();
  if (!allowed.empty() && !Contains(allowed, calling)) {
    LogPeerEvent("Association Rejected: Calling AE Title Not Allowed: " + calling + " (peer " + peer +
                     ", called AE title " + called + ")",
                 peer);
    Reject(association, ASC_RESULT_REJECTEDPERMANENT, ASC_REASON_SU_CALLINGAETITLENOTRECOGNIZED);
    return false;
  }

  OFCondition condition = ASC_acknowledgeAssociation(association);
  if (condition.bad()) {
    OFLOG_ERROR(log, condition.text());
    return false;
  }
  OFLOG_INFO(log, "Association Acknowledged (Max Send PDV: " << association->sendPDVLength << ")");
  const std::string accepted = "Association Accepted from peer " + peer + " (calling AE title " + calling +
                               ", called AE title " + called + ")";
  if (!LogPeerEvent(accepted)) slots_.RememberAcceptance(socket, {accepted, Now64()});
  if (ASC_countAcceptedPresentationContexts(parameters) == 0)
    OFLOG_INFO(log, "    (but no valid presentation contexts)");
  OFLOG_INFO(log, ASC_dumpParameters(dump, parameters, ASC_ASSOC_AC));

  condition = ProcessCommands(association, socket);
  if (condition == DUL_PEERREQUESTEDRELEASE) {
    OFLOG_INFO(log, "Association Release");
    condition = ASC_acknowledgeRelease(association);
    if (condition.bad()) OFLOG_ERROR(log, condition.text());
    return condition.good();
  }
  uint64_t command_bytes = 0;
  if (CommandSetRefused(association, command_bytes)) {
    LogPeerEvent("Association Aborted: a command set of at least " + std::to_string(command_bytes) +
                     " bytes, more than the " + std::to_string(kMostCommandSetBytes) + " a command set may have (" +
                     ReceiverPeerScope::Current() + ")",
                 peer);
    ASC_abortAssociation(association);
  } else if (slots_.WasCut(socket) || stopping_.load()) {
    // The receiver ended it, and said why: the peer is not to blame for what follows.
    OFLOG_DEBUG(log, "Association ended by the receiver: " << condition.text());
    ASC_abortAssociation(association);
  } else if (condition == DUL_PEERABORTEDASSOCIATION) {
    LogPeerEvent("Association Aborted by the peer (" + ReceiverPeerScope::Current() + ")");
  } else {
    OFLOG_ERROR(log, "DIMSE failure (aborting association): " << condition.text());
    ASC_abortAssociation(association);
  }
  return false;
}

// ---- Messages
// -------------------------------------------------------------------------------------

OFCondition StoreSCP::ProcessCommands(T_ASC_Association* association, int socket) {
  OFCondition condition = EC_Normal;
  // A message that does not come within the DIMSE time-out (DIMSE_NODATAAVAILABLE) ends the
  // association, so that an idle peer cannot hold a receiving thread.
  while (condition.good() || condition == DIMSE_OUTOFRESOURCES) {
    T_ASC_PresentationContextID presentation_id = 0;
    T_DIMSE_Message message = {};
    DcmDataset* status_detail = nullptr;
    condition = DIMSE_receiveCommand(association, DIMSE_NONBLOCKING, GetDimseTimeout(),
                                     &presentation_id, &message, &status_detail);
    if (status_detail != nullptr) {
      OFLOG_DEBUG(ReceiverLog(),
                  "Status Detail:" << OFendl << DcmObject::PrintHelper(*status_detail));
      delete status_detail;
    }
    if (condition.bad()) break;
    switch (message.CommandField) {
      case DIMSE_C_ECHO_RQ: condition = HandleEchoSCP(association, message, presentation_id); break;
      case DIMSE_C_STORE_RQ:
        condition = HandleStoreSCP(association, message, presentation_id, socket);
        break;
      default: {
        condition = DIMSE_BADCOMMANDTYPE;
        OFString dump;
        OFLOG_ERROR(ReceiverLog(),
                    "Expected C-ECHO or C-STORE request but received DIMSE command 0x"
                        << FormatString("%04x", static_cast<unsigned>(message.CommandField)));
        OFLOG_DEBUG(ReceiverLog(),
                    DIMSE_dumpMessage(dump, message, DIMSE_INCOMING, nullptr, presentation_id));
        break;
      }
    }
  }
  return condition;
}

OFCondition StoreSCP::HandleEchoSCP(T_ASC_Association* association, T_DIMSE_Message& message,
                                    T_ASC_PresentationContextID presentation_id) {
  OFLogger& log = ReceiverLog();
  if (log.isEnabledFor(OFLogger::DEBUG_LOG_LEVEL)) {
    OFString dump;
    OFLOG_INFO(log, "Received Echo Request");
    OFLOG_DEBUG(log, DIMSE_dumpMessage(dump, message.msg.CEchoRQ, DIMSE_INCOMING, nullptr,
                                       presentation_id));
  } else {
    OFLOG_INFO(log, "Received Echo Request (MsgID " << message.msg.CEchoRQ.MessageID << ")");
  }
  const OFCondition condition = DIMSE_sendEchoResponse(
      association, presentation_id, &message.msg.CEchoRQ, STATUS_Success, nullptr);
  if (condition.bad()) OFLOG_ERROR(log, "Echo SCP Failed: " << condition.text());
  return condition;
}

OFCondition StoreSCP::HandleStoreSCP(T_ASC_Association* association, T_DIMSE_Message& message,
                                     T_ASC_PresentationContextID presentation_id, int socket) {
  OFLogger& log = ReceiverLog();
  T_DIMSE_C_StoreRQ& request = message.msg.CStoreRQ;
  if (log.isEnabledFor(OFLogger::DEBUG_LOG_LEVEL)) {
    OFString dump;
    OFLOG_INFO(log, "Received Store Request");
    OFLOG_DEBUG(log, DIMSE_dumpMessage(dump, request, DIMSE_INCOMING, nullptr, presentation_id));
  } else {
    OFLOG_INFO(log, "Received Store Request (MsgID "
                        << request.MessageID << ", "
                        << dcmSOPClassUIDToModality(request.AffectedSOPClassUID, "UNK") << ")");
  }
  // Streamed into a temporary file of the storage folder as it arrives, so that an object of any
  // declared size costs disk up to the size limit, never memory; only a complete, checked object
  // is given its name.
  const std::string folder = GetStorageDirectory();
  StoreContext context{this, WithSeparator(folder) + "incoming." + std::to_string(++temporary_counter_) + ".part",
                       socket, GetMaxObjectBytes()};
  // A folder that could not be made at start, or was removed since, is made before the object is
  // refused for its absence: once there is room, the next object is stored.
  if (platform::ExaminePath(folder).kind != platform::PathKind::kFolder) MakeStorageFolder(folder);
  slots_.MarkObjectArriving(context.socket, true);
  platform::ForgetSystemError();  // DCMTK keeps the reason of a file it cannot create or write
  const OFCondition condition = DIMSE_storeProvider(
      association, presentation_id, &request, context.temporary_path.c_str(), OFTrue, nullptr,
      &StoreSCP::StoreCallback, &context, DIMSE_NONBLOCKING, GetDimseTimeout());
  slots_.MarkObjectArriving(context.socket, false);
  if (condition == DIMSE_OUTOFRESOURCES && !context.too_large) {
    // DCMTK could not create or write the file and answered Out of Resources.
    context.resource_refusal = "cannot write the object into the storage folder " + WithoutSeparator(folder) + ": " +
                               (context.system_reason.empty() ? std::string(condition.text()) : context.system_reason);
  }
  if (!context.resource_refusal.empty()) {
    LogStoreEvent("Store Request Refused (0xA700): " + context.resource_refusal + " (" + ReceiverPeerScope::Current() +
                      ")",
                  slots_.TakeAcceptance(context.socket));
  } else if (condition.bad()) {
    if (context.too_large)
      OFLOG_ERROR(log, "Store SCP Failed: the object grew past the limit of "
                           << (context.max_bytes >> 20) << " MiB; the association is cut");
    else if (!slots_.WasCut(context.socket))  // a cut's own line says why
      OFLOG_ERROR(log, "Store SCP Failed: " << condition.text());
  }
  if (!context.handed_over) platform::RemoveFile(context.temporary_path);
  if (context.bytes >= kLargeObjectBytes) platform::GiveBackFreedMemory();
  return condition;
}

void StoreSCP::StoreCallback(void* data, T_DIMSE_StoreProgress* progress,
                             T_DIMSE_C_StoreRQ* request, char*, DcmDataset**,
                             T_DIMSE_C_StoreRSP* response, DcmDataset** status_detail) {
  StoreContext& context = *static_cast<StoreContext*>(data);
  context.bytes = static_cast<uint64_t>(std::max(0L, progress->progressBytes));
  if (progress->state == DIMSE_StoreProgressing) {
    // Cutting the connection ends the transfer at the next read.
    if (static_cast<int64_t>(progress->progressBytes) > context.max_bytes && !context.too_large) {
      context.too_large = true;
      context.receiver->slots_.Cut(context.socket);
    }
    return;
  }
  if (progress->state != DIMSE_StoreEnd) return;
  *status_detail = nullptr;
  // Taken before any other call may replace it: DCMTK answers Out of Resources for a file it
  // could not create or write, and keeps the system's reason to itself.
  if (response->DimseStatus == STATUS_STORE_Refused_OutOfResources) context.system_reason = platform::LastSystemError();
  if (response->DimseStatus != STATUS_Success || context.too_large) return;
  try {
    CheckAndHandOver(context, request, response);
  } catch (const std::bad_alloc&) {
    // Said as every refusal for want of resources is, naming the peer, whatever the log's budget.
    context.resource_refusal = "memory ran out while the object was checked";
    response->DimseStatus = STATUS_STORE_Refused_OutOfResources;
  }
}

void StoreSCP::CheckAndHandOver(StoreContext& context, T_DIMSE_C_StoreRQ* request, T_DIMSE_C_StoreRSP* response) {
  // A check that fails because the file cannot be opened again (the process out of descriptors,
  // say) is no fault of the sender's: the object is refused Out of Resources with the reason.
  const auto refuse = [&](Uint16 status, const std::string& line) {
    const std::string unreadable = platform::FileOpenProblem(context.temporary_path);
    if (!unreadable.empty()) {
      context.resource_refusal = "cannot read the object back from " + context.temporary_path + ": " + unreadable;
      response->DimseStatus = STATUS_STORE_Refused_OutOfResources;
      return;
    }
    OFLOG_WARN(ReceiverLog(), line);
    response->DimseStatus = status;
  };
  // Everything but the long values (pixel data): the UIDs are all the checks and the name need.
  constexpr Uint32 kLongestValueRead = 4096;
  // A data set of zeros is refused from its first bytes, and one whose element headers would cost
  // unbounded parsing from those headers, as the import refuses such files.
  if (!DicomFileStartProblem(context.temporary_path).empty()) {
    refuse(STATUS_STORE_Error_CannotUnderstand, "Store Request Refused (0xC000): the data set is not a DICOM data set");
    return;
  }
  if (const std::string problem = DicomFileStructureProblem(context.temporary_path); !problem.empty()) {
    refuse(STATUS_STORE_Error_CannotUnderstand, "Store Request Refused (0xC000): " + problem);
    return;
  }
  DicomMessageScope library_messages("a received object (" + context.temporary_path + ")");
  DcmFileFormat header;
  DIC_UI sop_class = {};
  DIC_UI sop_instance = {};
  if (ReadCheckedDicomFile(header, context.temporary_path, kLongestValueRead).bad() ||
      !DU_findSOPClassAndInstanceInDataSet(header.getDataset(), sop_class, sizeof sop_class, sop_instance,
                                           sizeof sop_instance, OFTrue)) {
    refuse(STATUS_STORE_Error_CannotUnderstand,
           "Store Request Refused (0xC000): the dataset has no SOP Class or SOP Instance UID");
    return;
  }
  if (std::strcmp(sop_class, request->AffectedSOPClassUID) != 0 ||
      std::strcmp(sop_instance, request->AffectedSOPInstanceUID) != 0) {
    OFLOG_WARN(ReceiverLog(),
               "Store Request Refused (0xA900): the dataset's SOP Class or SOP Instance UID ("
                   << sop_class << ", " << sop_instance << ") differs from the request's");
    response->DimseStatus = STATUS_STORE_Error_DataSetDoesNotMatchSOPClass;
    return;
  }
  const std::string name = ReceivedFileName(*header.getDataset());
  bool stored_before = false;
  if (!context.receiver->TakeRoomFor(name, stored_before)) {
    OFLOG_WARN(ReceiverLog(), "Store Request Refused (0xA700): " << context.receiver->GetMaxStoredObjects()
                                  << " objects stored in this run already, the most " << settings::kDicomMaxStoredObjects.name
                                  << " lets the receiver keep");
    response->DimseStatus = STATUS_STORE_Refused_OutOfResources;
    return;
  }
  context.receiver->HandOver(context, name, sop_instance, stored_before);
}

bool StoreSCP::TakeRoomFor(const std::string& name, bool& stored_before) {
  const std::size_t most = static_cast<std::size_t>(GetMaxStoredObjects());
  std::lock_guard<std::mutex> hold(stored_mutex_);
  stored_before = stored_names_.count(name) != 0;
  if (stored_before) return true;
  if (stored_names_.size() >= most) return false;
  stored_names_.insert(name);
  return true;
}

void StoreSCP::HandOver(StoreContext& context, const std::string& name, const std::string& sop_instance,
                        bool stored_before) {
  const std::string file = name + GetFileExtension();
  const std::string path = WithSeparator(GetStorageDirectory()) + file;
  // An object sent again with other content (a corrected patient name, other pixels) takes the
  // place of the earlier file, which the operator must hear of; sent again as it was, by whichever
  // device, it is simply stored again.
  const bool replaced = stored_before && HoldsOtherDataSet(context.temporary_path, EarlierFile(path));
  // For the running account alone, whatever the umask made of it; until now only the folder's own
  // mode kept others out. (Made so beforehand instead, the file is reopened truncated by DCMTK,
  // which slowed every object down on ext4.)
  platform::MakeOwnerOnlyFile(context.temporary_path);
  placer_.Add(context.temporary_path, path);
  context.handed_over = true;
  // Every stored object is in the log, with the acceptance of its association when the budget
  // left that out: a flood of other lines hides no real sender.
  LogStoreEvent((replaced ? "Replaced " : "Stored ") + file + " (SOP Instance UID " + sop_instance + ")" +
                    (replaced ? ": the earlier file of this object held other content" : "") + " (" +
                    ReceiverPeerScope::Current() + ")",
                slots_.CountStored(context.socket));
}

std::string StoreSCP::EarlierFile(const std::string& path) {
  const std::string latest = placer_.Latest(path);
  // Placed under that name meanwhile.
  return platform::ExaminePath(latest).kind == platform::PathKind::kFile ? latest : path;
}

void StoreSCP::Announce(const std::string& path, bool placed) {
  if (!placed) {
    // The sender was answered before the sync; the file is not announced, so nothing reads it.
    OFLOG_ERROR(ReceiverLog(), "Stored object lost: cannot write " << path);
    LOG_FAILURE("StoreSCP", "a received object could not be written to " + path);
    return;
  }
  try {
    if (std::shared_ptr<StoreSCP> self = weak_from_this().lock()) FileReceived(self, path);
  } catch (const std::bad_alloc&) {
    // The file stays in the storage folder; the placer goes on with the next.
    LOG_FAILURE("StoreSCP", "memory ran out while a received object was taken in: " + path);
  }
  if (platform::ExaminePath(path).size >= kLargeObjectBytes) platform::GiveBackFreedMemory();  // after its import
}
