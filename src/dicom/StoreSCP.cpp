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
#include <cstring>
#include <exception>
#include <tuple>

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
#include "dicom/DeleteDirectoryTree.h"
#include "dicom/ReceivedFile.h"
#include "dicom/ReceiverLog.h"
#include "dicom/SlotAdmission.h"
#include "platform/FileSystem.h"
#include "platform/SocketOptions.h"
#include "platform/WaitingConnections.h"

namespace {
constexpr long kMaximumReceivePDU = 16384;
// Receiving threads beyond the association limit: they answer requests past the limit (with a
// rejection) while the others serve. Silent connections wait in the request gate, not here.
constexpr int32_t kSpareReceivingThreads = 16;
// The receiving threads parse what peers send with DCMTK's recursive reader, some 1.5 KB of stack
// a nested sequence: about 100 KB for the 64 that a received data set, or a command set within
// its bound, can hold. Their stacks hold that some twenty times over, beside the receiver's own
// frames (larger in sanitizer builds), whatever stack limit the process was started with.
constexpr std::size_t kReceivingThreadStack = 2 << 20;
// How often the watchdog looks for associations past their deadline.
constexpr auto kWatchdogTurn = std::chrono::milliseconds(250);
// Released associations waiting for their peers to close at once, each holding a descriptor.
constexpr std::size_t kMostReleasedWaiting = 256;
// How long past the give-way stretch a new association waits for a slot.
constexpr auto kFreeSlotWait = std::chrono::seconds(5);
// A holder that has brought nothing at all this long since it took its slot may give way before
// the stretch is over: a sender sends its first message at once.
constexpr auto kSilentGrace = std::chrono::seconds(3);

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

// DCMTK keeps a connection's socket to itself; its own descendants may read it, and this is one.
struct SocketOfConnection : DcmTransportConnection {
  static int Of(DcmTransportConnection& connection) {
    return static_cast<int>((connection.*(&SocketOfConnection::getSocket))());
  }
};

int SocketOf(T_ASC_Association* association) {
  DcmTransportConnection* connection = DUL_getTransportConnection(association->DULassociation);
  return connection != nullptr ? SocketOfConnection::Of(*connection) : -1;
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
  bool too_large = false;
  bool handed_over = false;  // the placer owns the temporary file
};

StoreSCP::StoreSCP()
    : placer_([this](const std::string& path, bool placed) { Announce(path, placed); }) {
  RouteDicomLibraryMessages();  // the console stays quiet
  RouteReceiverMessages();
}

StoreSCP::~StoreSCP() {
  // The storage folder goes next: syncing the files waiting would be wasted.
  StopServing(ReceivedFilePlacer::Waiting::kDiscard);
  DeleteDirectoryTree(GetStorageDirectory());
  sockets_lock_.Destroy();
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
bool StoreSCP::GetCheckCalledAETitle() { return check_called_title_.Get(); }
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
  CreateDirectoryPath(WithSeparator(folder));
  if (!OpenNetwork()) return false;

  placer_.Start(folder);
  gate_.Start(DUL_networkSocket(network_->network), std::chrono::seconds(GetRequestTimeout()), secure_);
  const int32_t limit = GetMaxAssociations();
  association_limit_ = limit;
  for (int32_t i = 0; i < limit + kSpareReceivingThreads; ++i)
    threads_.emplace_back(kReceivingThreadStack, [this] { RunReceiver(); });
  watchdog_ = std::thread([this] { RunWatchdog(); });
  return true;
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
  {
    ScopedLock hold(sockets_lock_);
    for (const auto& open : open_sockets_) platform::ShutdownSocket(open.first);
  }
  {
    std::lock_guard<std::mutex> hold(watchdog_mutex_);
  }
  watchdog_wake_.notify_all();
  {
    std::lock_guard<std::mutex> hold(slot_mutex_);
  }
  slot_freed_.notify_all();
  for (platform::SizedThread& thread : threads_) thread.join();
  threads_.clear();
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
  while (gate_.Next(connection)) ServeConnection(connection);
}

void StoreSCP::ServeConnection(RequestGate::Connection& connection) {
  const int socket = connection.socket;
  const std::string peer = DescribePeer(connection.peer);
  const ReceiverPeerScope scope(peer);  // DCMTK's complaints about the request name the peer
  // Tracked before DCMTK reads the rest of a request (under TLS), so that the request time-out
  // and Stop reach it there too.
  TrackSocket(socket, peer, connection.since + std::chrono::seconds(GetRequestTimeout()));
  T_ASC_Association* association = nullptr;
  bool taken = false;
  const OFCondition received = ReceiveHandedOverAssociation(network_, socket, std::move(connection.request),
                                                            kMaximumReceivePDU, secure_, &association, taken);
  if (!taken) {
    ForgetSocket(socket);
    platform::CloseConnection(socket);
  }
  bool released = false;
  // Served also while stopping: its socket is then cut at once, so that dropping it does not
  // wait for a peer that still expects an answer.
  if (received.good())
    released = ServeAssociation(association, socket);
  else if (!stopping_.load() && !WasCut(socket))
    LogPeerEvent(std::string("Association Refused: its association request cannot be read: ") + received.text() +
                 " (" + peer + ")");
  DropAssociation(association, taken ? socket : -1, released);
}

void StoreSCP::DropAssociation(T_ASC_Association*& association, int socket, bool released) {
  if (socket >= 0) ForgetSocket(socket);
  if (association == nullptr) return;
  if (released && socket >= 0 && !stopping_.load()) {
    // Waiting here held the thread, and with it every connection queued for one, for as long as
    // the peer took to close: a crowd that releases without closing held every sender up.
    std::lock_guard<std::mutex> hold(released_mutex_);
    released_.push_back(
        {association, socket,
         std::chrono::steady_clock::now() + std::chrono::seconds(GetAcseTimeout())});
    // Bounded, as the threads bounded them before: past it the oldest waits no more.
    if (released_.size() <= kMostReleasedWaiting) {
      association = nullptr;
      return;
    }
    association = released_.front().association;
    released_.erase(released_.begin());
  }
  // Nothing more to wait for: the peer that released has closed, had its time, or is the oldest
  // of too many.
  OFCondition condition = ASC_dropSCPAssociation(association, 0);
  if (condition.bad()) OFLOG_FATAL(ReceiverLog(), condition.text());
  condition = ASC_destroyAssociation(&association);
  if (condition.bad()) OFLOG_FATAL(ReceiverLog(), condition.text());
  association = nullptr;
}

void StoreSCP::DropReleased(bool all) {
  std::vector<Released> dropped;
  {
    std::lock_guard<std::mutex> hold(released_mutex_);
    const auto now = std::chrono::steady_clock::now();
    const auto done = [&](const Released& waiting) {
      return all || now >= waiting.until || !platform::WaitForActivity({waiting.socket}, 0).empty();
    };
    const auto kept_end = std::stable_partition(released_.begin(), released_.end(),
                                         [&](const Released& waiting) { return !done(waiting); });
    dropped.assign(kept_end, released_.end());
    released_.erase(kept_end, released_.end());
  }
  for (Released& waiting : dropped) {
    OFCondition condition = ASC_dropSCPAssociation(waiting.association, 0);
    if (condition.bad()) OFLOG_FATAL(ReceiverLog(), condition.text());
    condition = ASC_destroyAssociation(&waiting.association);
    if (condition.bad()) OFLOG_FATAL(ReceiverLog(), condition.text());
  }
}

void StoreSCP::TrackSocket(int socket, const std::string& peer,
                           std::chrono::steady_clock::time_point request_deadline) {
  ScopedLock hold(sockets_lock_);
  Tracked& tracked = open_sockets_[socket];
  tracked = Tracked{};
  tracked.owner = std::this_thread::get_id();
  tracked.deadline = request_deadline;
  tracked.peer = peer;
  if (stopping_.load()) platform::ShutdownSocket(socket);
}

StoreSCP::Tracked* StoreSCP::OwnTracked(int socket) {
  const auto found = open_sockets_.find(socket);
  return found != open_sockets_.end() && found->second.owner == std::this_thread::get_id()
             ? &found->second
             : nullptr;
}

void StoreSCP::TrackAssociation(int socket, const std::string& peer) {
  ScopedLock hold(sockets_lock_);
  Tracked* tracked = OwnTracked(socket);
  if (tracked == nullptr) return;
  tracked->requesting = false;
  tracked->deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(GetAssociationDeadline());
  tracked->peer = peer;
}

void StoreSCP::ForgetSocket(int socket) {
  ScopedLock hold(sockets_lock_);
  if (OwnTracked(socket) != nullptr) open_sockets_.erase(socket);
}

bool StoreSCP::WasCut(int socket) {
  ScopedLock hold(sockets_lock_);
  const Tracked* tracked = OwnTracked(socket);
  return tracked != nullptr && tracked->cut;
}

void StoreSCP::RememberAcceptance(int socket, const std::string& line) {
  ScopedLock hold(sockets_lock_);
  if (Tracked* tracked = OwnTracked(socket)) tracked->acceptance_left_out = line;
}

std::string StoreSCP::TakeAcceptanceLeftOut(int socket) {
  ScopedLock hold(sockets_lock_);
  Tracked* tracked = OwnTracked(socket);
  return tracked != nullptr ? std::move(tracked->acceptance_left_out) : std::string();
}

void StoreSCP::MarkObjectArriving(int socket, bool arriving) {
  ScopedLock hold(sockets_lock_);
  Tracked* tracked = OwnTracked(socket);
  if (tracked == nullptr) return;
  tracked->object_arriving = arriving;
  tracked->stretch_start = std::chrono::steady_clock::now();
  tracked->stretch_start_bytes = platform::BytesReceived(socket);
}

bool StoreSCP::BelowLeastRate(Tracked& tracked, int socket, std::chrono::steady_clock::time_point now) {
  const int32_t least_bytes = GetMinTransferBytes();
  const auto stretch = std::chrono::seconds(GetMinTransferSeconds());
  if (!tracked.object_arriving || least_bytes == 0 || now - tracked.stretch_start < stretch) return false;
  const int64_t received = platform::BytesReceived(socket);
  if (received < 0 || tracked.stretch_start_bytes < 0) return false;  // the system cannot tell
  const int64_t came = received - tracked.stretch_start_bytes;
  if (came < least_bytes) {
    LogPeerEvent("Association Aborted: " + std::to_string(came) + " bytes of an object came in " +
                 std::to_string(stretch.count()) + " s, fewer than the least " + std::to_string(least_bytes) +
                 " (" + tracked.peer + ")");
    return true;
  }
  tracked.stretch_start = now;
  tracked.stretch_start_bytes = received;
  return false;
}

void StoreSCP::RunWatchdog() {
  std::unique_lock<std::mutex> wait(watchdog_mutex_);
  while (!stopping_.load()) {
    watchdog_wake_.wait_for(wait, kWatchdogTurn);
    DropReleased(false);
    const auto now = std::chrono::steady_clock::now();
    const auto give_way_stretch = std::chrono::seconds(GetGiveWaySeconds());
    ScopedLock hold(sockets_lock_);
    for (auto& open : open_sockets_) {
      Tracked& tracked = open.second;
      if (tracked.cut) continue;
      if (tracked.in_slot) {
        tracked.received.emplace_back(now, platform::BytesReceived(open.first));
        while (tracked.received.size() > 1 && tracked.received[1].first <= now - give_way_stretch)
          tracked.received.pop_front();
      }
      if (tracked.deadline <= now && tracked.requesting) {
        LogPeerEvent("Association Refused: no usable association request within " +
                     std::to_string(GetRequestTimeout()) + " s (" + tracked.peer + ")");
        tracked.cut = true;
      } else if (tracked.deadline <= now) {
        LogPeerEvent("Association Aborted: it outlived its deadline of " + std::to_string(GetAssociationDeadline()) +
                     " s (" + tracked.peer + ")");
        tracked.cut = true;
      } else {
        tracked.cut = BelowLeastRate(tracked, open.first, now);
      }
      if (tracked.cut) platform::ShutdownSocket(open.first);
    }
  }
}

bool StoreSCP::TakePeerSlot(const std::string& peer) {
  ScopedLock hold(sockets_lock_);
  int32_t& count = peer_associations_[peer];
  if (count >= GetMaxAssociationsPerPeer()) {
    if (count == 0) peer_associations_.erase(peer);
    return false;
  }
  ++count;
  return true;
}

void StoreSCP::ReleasePeerSlot(const std::string& peer) {
  ScopedLock hold(sockets_lock_);
  const auto found = peer_associations_.find(peer);
  if (found != peer_associations_.end() && --found->second <= 0) peer_associations_.erase(found);
}

void StoreSCP::ReleaseAssociationSlot(int socket) {
  {
    ScopedLock hold(sockets_lock_);
    if (Tracked* tracked = OwnTracked(socket)) tracked->in_slot = false;
  }
  {
    std::lock_guard<std::mutex> hold(slot_mutex_);
    const auto cut = cut_for_.find(std::this_thread::get_id());
    const uint64_t claim = cut != cut_for_.end() ? cut->second : 0;
    if (cut != cut_for_.end()) cut_for_.erase(cut);
    const auto waiting = std::find_if(line_.begin(), line_.end(),
                                      [&](const Waiting& entry) { return entry.claim == claim; });
    if (claim != 0 && waiting != line_.end() && waiting->state == Waiting::kPassedOn)
      waiting->state = Waiting::kGranted;  // passed on: the count of slots taken stays
    else
      --active_associations_;
    AdmitWaiting();
  }
  slot_freed_.notify_all();
}

int64_t StoreSCP::BroughtWithin(const Tracked& tracked, int socket) {
  // The watchdog keeps first the newest sample that is a stretch old, or the one from the slot's start.
  const int64_t received = platform::BytesReceived(socket);
  if (received < 0 || tracked.received.empty() || tracked.received.front().second < 0) return -1;
  return received - tracked.received.front().second;
}

bool StoreSCP::TakeSlot(const std::string& newcomer, const std::string& address, int socket) {
  const auto now = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> wait(slot_mutex_);
  const uint64_t claim = ++last_claim_;
  line_.push_back({claim, address, newcomer});
  // Long enough for a holder that took its slot just now to become one that may give way.
  const auto until = now + std::chrono::seconds(GetGiveWaySeconds()) + kFreeSlotWait;
  for (;;) {
    AdmitWaiting();
    const auto own = std::find_if(line_.begin(), line_.end(),
                                  [&](const Waiting& entry) { return entry.claim == claim; });
    const Waiting::State state = own->state;
    const bool over = stopping_.load() || std::chrono::steady_clock::now() >= until;
    if (state == Waiting::kPassedOn)  // its victim gives the slot back once its thread sees the cut
      slot_freed_.wait(wait, [&] { return stopping_.load() || own->state == Waiting::kGranted; });
    if (own->state == Waiting::kGranted || state == Waiting::kRefused || state == Waiting::kPassedOn ||
        (over && state == Waiting::kWaiting)) {
      const bool granted = own->state == Waiting::kGranted;
      if (granted) EnterSlot(socket, address);  // a holder from now on, where its entry counted till now
      line_.erase(own);
      return granted;
    }
    // Holders come to be able to give way as time passes: judged again each watchdog turn.
    slot_freed_.wait_until(wait, std::min(until, std::chrono::steady_clock::now() + kWatchdogTurn));
  }
}

void StoreSCP::EnterSlot(int socket, const std::string& address) {
  ScopedLock hold(sockets_lock_);
  Tracked* tracked = OwnTracked(socket);
  if (tracked == nullptr) return;
  tracked->in_slot = true;
  tracked->address = address;
  tracked->slot_since = std::chrono::steady_clock::now();
  tracked->slot_start_bytes = platform::BytesReceived(socket);
  tracked->received = {{tracked->slot_since, tracked->slot_start_bytes}};
}

void StoreSCP::AdmitWaiting() {
  std::vector<SlotNewcomer> newcomers;
  std::vector<Waiting*> judged;
  const auto now = std::chrono::steady_clock::now();
  const auto stretch = std::chrono::seconds(GetGiveWaySeconds());
  for (Waiting& entry : line_) {
    if (entry.state != Waiting::kWaiting) continue;
    const auto gave_way = gave_way_at_.find(entry.address);
    newcomers.push_back({entry.address, gave_way != gave_way_at_.end() && now - gave_way->second < stretch});
    judged.push_back(&entry);
  }
  if (judged.empty()) return;
  const int32_t least = GetGiveWayBytes();
  const auto silent_grace = std::min<std::chrono::steady_clock::duration>(kSilentGrace, stretch);
  ScopedLock hold(sockets_lock_);
  std::vector<SlotHolder> holders;
  std::vector<std::map<int, Tracked>::iterator> held;
  // With giving way switched off no holder is told of: a newcomer takes a free slot or is refused.
  for (auto open = open_sockets_.begin(); least > 0 && open != open_sockets_.end(); ++open) {
    const Tracked& tracked = open->second;
    if (!tracked.in_slot || tracked.cut) continue;
    const int64_t brought = BroughtWithin(tracked, open->first);
    const int64_t since_slot = platform::BytesReceived(open->first) - tracked.slot_start_bytes;
    const bool settled_and_little = now - tracked.slot_since >= stretch && brought >= 0 && brought < least;
    const bool silent = now - tracked.slot_since >= silent_grace && tracked.slot_start_bytes >= 0 && since_slot == 0;
    holders.push_back({tracked.address, tracked.stored > 0, settled_and_little || silent, tracked.slot_since});
    held.push_back(open);
  }
  // Those given a slot that have not yet taken it hold it already, young and without an object.
  for (const Waiting& entry : line_)
    if (least > 0 && (entry.state == Waiting::kPassedOn || entry.state == Waiting::kGranted))
      holders.push_back({entry.address, false, false, now});
  const int32_t limit = std::min(GetMaxAssociations(), association_limit_.load());
  const int32_t active = active_associations_.load();
  const int in_transit = std::max<int>(0, active - static_cast<int>(holders.size()));
  const std::vector<SlotVerdict> verdicts =
      SlotAdmission::Judge(holders, std::max(0, limit - active), newcomers, least > 0 ? in_transit : 0);
  for (std::size_t i = 0; i < verdicts.size(); ++i) {
    Waiting& entry = *judged[i];
    switch (verdicts[i].kind) {
      case SlotVerdict::kTakeFreeSlot:
        ++active_associations_;
        entry.state = Waiting::kGranted;
        break;
      case SlotVerdict::kTakeSlotOf: {  // never one of those given a slot: none of them may give way
        const auto victim = held.at(verdicts[i].holder);
        GiveWay(victim->first, victim->second, entry, holders);
        entry.state = Waiting::kPassedOn;
        break;
      }
      case SlotVerdict::kWait: break;
      case SlotVerdict::kRefuse: entry.state = Waiting::kRefused; break;
    }
  }
  slot_freed_.notify_all();  // the others waiting look at their verdicts
}

void StoreSCP::GiveWay(int socket, Tracked& victim, const Waiting& newcomer, const std::vector<SlotHolder>& holders) {
  const auto slots = std::count_if(holders.begin(), holders.end(),
                                   [&](const SlotHolder& holder) { return holder.address == victim.address; });
  const int64_t brought = BroughtWithin(victim, socket);
  LogPeerEvent("Association Aborted: every slot is taken; it stored " + std::to_string(victim.stored) +
               " objects, its address holds " + std::to_string(slots) + " slots, and it brought " +
               std::to_string(brought) + " bytes in the last " + std::to_string(GetGiveWaySeconds()) +
               " s, fewer than " + std::to_string(GetGiveWayBytes()) + ": it gives way to a new association (" +
               victim.peer + "; the new one: " + newcomer.newcomer + ")");
  victim.cut = true;
  cut_for_[victim.owner] = newcomer.claim;
  const auto now = std::chrono::steady_clock::now();
  for (auto old = gave_way_at_.begin(); old != gave_way_at_.end();)  // only the last stretch counts
    old = now - old->second >= std::chrono::seconds(GetGiveWaySeconds()) ? gave_way_at_.erase(old) : std::next(old);
  gave_way_at_[victim.address] = now;
  platform::ShutdownSocket(socket);
}

bool StoreSCP::ServeAssociation(T_ASC_Association* association, int socket) {
  const std::string peer = association->params->DULparams.callingPresentationAddress;
  const std::string calling = Trim(association->params->DULparams.callingAPTitle);
  const std::string called = Trim(association->params->DULparams.calledAPTitle);
  const ReceiverPeerScope scope(DescribePeer(peer, calling, called));
  // DCMTK leaves Nagle's algorithm on, which stalls each small response behind the peer's
  // delayed acknowledgement: a stream of images slows down many times over.
  platform::DisableNagle(socket);
  TrackAssociation(socket, ReceiverPeerScope::Current());
  bool released = false;
  if (!TakePeerSlot(peer)) {
    LogPeerEvent("Association Rejected: " + std::to_string(GetMaxAssociationsPerPeer()) +
                 " associations at once from peer " + peer + " already (calling AE title " + calling +
                 ", called AE title " + called + ")");
    Reject(association, ASC_RESULT_REJECTEDTRANSIENT, ASC_REASON_SU_NOREASON);
  } else if (!TakeSlot(ReceiverPeerScope::Current(), peer, socket)) {
    LogPeerEvent("Association Rejected: " + std::to_string(GetMaxAssociations()) + " associations at once already (" +
                 ReceiverPeerScope::Current() + ")");
    Reject(association, ASC_RESULT_REJECTEDTRANSIENT, ASC_REASON_SU_NOREASON);
    ReleasePeerSlot(peer);
  } else {
    // DCMTK may allocate what a peer declares; running out of memory ends that association, not
    // the program.
    try {
      released = AcceptAssociation(association, socket);
    } catch (const std::exception& failure) {
      OFLOG_ERROR(ReceiverLog(), "Association ended: " << failure.what());
      ASC_abortAssociation(association);
    }
    ReleasePeerSlot(peer);
    ReleaseAssociationSlot(socket);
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
                   accepted.text() + " (" + ReceiverPeerScope::Current() + ")");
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
                 ReceiverPeerScope::Current() + ")");
    Reject(association, ASC_RESULT_REJECTEDPERMANENT, ASC_REASON_SU_APPCONTEXTNAMENOTSUPPORTED);
    return false;
  }
  // Any called AE title is accepted unless the check is asked for: modalities and archives are
  // often set up with another title for this receiver.
  if (GetCheckCalledAETitle() && called != Trim(own_title)) {
    LogPeerEvent("Association Rejected: Bad Called AE Title: " + called + " (peer " + peer + ", calling AE title " +
                 calling + ", this receiver is " + own_title + ")");
    Reject(association, ASC_RESULT_REJECTEDPERMANENT, ASC_REASON_SU_CALLEDAETITLENOTRECOGNIZED);
    return false;
  }
  const std::vector<std::string> allowed = GetAllowedCallingAETitles();
  if (!allowed.empty() && !Contains(allowed, calling)) {
    LogPeerEvent("Association Rejected: Calling AE Title Not Allowed: " + calling + " (peer " + peer +
                 ", called AE title " + called + ")");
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
  if (!LogPeerEvent(accepted)) RememberAcceptance(socket, accepted);
  if (ASC_countAcceptedPresentationContexts(parameters) == 0)
    OFLOG_INFO(log, "    (but no valid presentation contexts)");
  OFLOG_INFO(log, ASC_dumpParameters(dump, parameters, ASC_ASSOC_AC));

  condition = ProcessCommands(association);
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
                 ReceiverPeerScope::Current() + ")");
    ASC_abortAssociation(association);
  } else if (WasCut(socket) || stopping_.load()) {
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

OFCondition StoreSCP::ProcessCommands(T_ASC_Association* association) {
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
        condition = HandleStoreSCP(association, message, presentation_id);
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
                                     T_ASC_PresentationContextID presentation_id) {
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
  StoreContext context{this,
                       WithSeparator(GetStorageDirectory()) + "incoming." +
                           std::to_string(++temporary_counter_) + ".part",
                       SocketOf(association), GetMaxObjectBytes()};
  MarkObjectArriving(context.socket, true);
  const OFCondition condition = DIMSE_storeProvider(
      association, presentation_id, &request, context.temporary_path.c_str(), OFTrue, nullptr,
      &StoreSCP::StoreCallback, &context, DIMSE_NONBLOCKING, GetDimseTimeout());
  MarkObjectArriving(context.socket, false);
  if (condition.bad()) {
    if (context.too_large)
      OFLOG_ERROR(log, "Store SCP Failed: the object grew past the limit of "
                           << (context.max_bytes >> 20) << " MiB; the association is cut");
    else if (!WasCut(context.socket))  // a cut's own line says why
      OFLOG_ERROR(log, "Store SCP Failed: " << condition.text());
  }
  if (!context.handed_over) platform::RemoveFile(context.temporary_path);
  return condition;
}

void StoreSCP::StoreCallback(void* data, T_DIMSE_StoreProgress* progress,
                             T_DIMSE_C_StoreRQ* request, char*, DcmDataset**,
                             T_DIMSE_C_StoreRSP* response, DcmDataset** status_detail) {
  StoreContext& context = *static_cast<StoreContext*>(data);
  if (progress->state == DIMSE_StoreProgressing) {
    // Cutting the connection ends the transfer at the next read.
    if (static_cast<int64_t>(progress->progressBytes) > context.max_bytes && !context.too_large) {
      context.too_large = true;
      context.receiver->Cut(context.socket);
    }
    return;
  }
  if (progress->state != DIMSE_StoreEnd) return;
  *status_detail = nullptr;
  if (response->DimseStatus != STATUS_Success || context.too_large) return;

  // Everything but the long values (pixel data): the UIDs are all the checks and the name need.
  constexpr Uint32 kLongestValueRead = 4096;
  // A data set of zeros is refused from its first bytes, and one whose element headers would cost
  // unbounded parsing from those headers, as the import refuses such files.
  if (!DicomFileStartProblem(context.temporary_path).empty()) {
    OFLOG_WARN(ReceiverLog(), "Store Request Refused (0xC000): the data set is not a DICOM data set");
    response->DimseStatus = STATUS_STORE_Error_CannotUnderstand;
    return;
  }
  if (const std::string problem = DicomFileStructureProblem(context.temporary_path); !problem.empty()) {
    OFLOG_WARN(ReceiverLog(), "Store Request Refused (0xC000): " << problem.c_str());
    response->DimseStatus = STATUS_STORE_Error_CannotUnderstand;
    return;
  }
  DicomMessageScope library_messages("a received object (" + context.temporary_path + ")");
  DcmFileFormat header;
  DIC_UI sop_class = {};
  DIC_UI sop_instance = {};
  if (ReadCheckedDicomFile(header, context.temporary_path, kLongestValueRead).bad() ||
      !DU_findSOPClassAndInstanceInDataSet(header.getDataset(), sop_class, sizeof sop_class, sop_instance,
                                           sizeof sop_instance, OFTrue)) {
    OFLOG_WARN(ReceiverLog(),
               "Store Request Refused (0xC000): the dataset has no SOP Class or SOP Instance UID");
    response->DimseStatus = STATUS_STORE_Error_CannotUnderstand;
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
  context.receiver->HandOver(context, ReceivedFileName(*header.getDataset()), sop_instance);
}

void StoreSCP::HandOver(StoreContext& context, const std::string& name, const std::string& sop_instance) {
  const std::string file = name + GetFileExtension();
  placer_.Add(context.temporary_path, WithSeparator(GetStorageDirectory()) + file);
  context.handed_over = true;
  // Every stored object is in the log, with the acceptance of its association when the budget
  // left that out: a flood of other lines hides no real sender.
  {
    ScopedLock hold(sockets_lock_);
    if (Tracked* tracked = OwnTracked(context.socket)) ++tracked->stored;
  }
  const std::string acceptance = TakeAcceptanceLeftOut(context.socket);
  if (!acceptance.empty()) LogStoreEvent(acceptance);
  LogStoreEvent("Stored " + file + " (SOP Instance UID " + sop_instance + ") (" + ReceiverPeerScope::Current() + ")");
}

void StoreSCP::Cut(int socket) {
  ScopedLock hold(sockets_lock_);
  if (Tracked* tracked = OwnTracked(socket)) tracked->cut = true;
  if (socket >= 0) platform::ShutdownSocket(socket);
}

void StoreSCP::Announce(const std::string& path, bool placed) {
  if (!placed) {
    // The sender was answered before the sync; the file is not announced, so nothing reads it.
    OFLOG_ERROR(ReceiverLog(), "Stored object lost: cannot write " << path);
    LOG_FAILURE("StoreSCP", "a received object could not be written to " + path);
    return;
  }
  if (std::shared_ptr<StoreSCP> self = weak_from_this().lock()) FileReceived(self, path);
}
