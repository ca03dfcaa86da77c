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

#include <cstring>
#include <exception>

#include "core/DicomLibraryLog.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/StringHelpers.h"
#include "dicom/AcceptedSyntaxes.h"
#include "dicom/DeleteDirectoryTree.h"
#include "dicom/ReceivedFile.h"
#include "platform/SocketOptions.h"

namespace {
constexpr long kMaximumReceivePDU = 16384;
// Receiving threads beyond the association limit: they take new connections while the limit is
// reached (to reject them) and while silent connections wait out their time-out.
constexpr int32_t kSpareReceivingThreads = 4;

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

bool Contains(const std::vector<std::string>& titles, const std::string& title) {
  for (const std::string& allowed : titles)
    if (allowed == title) return true;
  return false;
}
}  // namespace

struct StoreSCP::StoreContext {
  StoreSCP* receiver;
  DcmFileFormat* file;
  T_ASC_Association* association;
  bool refused = false;  // the arriving bytes are no dataset; the association was aborted
};

namespace {
// A dataset that begins in the command group (0000) is no DICOM dataset: a stream of zeros
// parses as element (0000,0000) again and again, each one a library warning.
bool BeginsInCommandGroup(DcmDataset& dataset) {
  DcmObject* first = dataset.nextInContainer(nullptr);
  return first != nullptr && first->getGTag() == 0x0000;
}
}  // namespace

StoreSCP::StoreSCP() { RouteDicomLibraryMessages(); }  // the console stays quiet

StoreSCP::~StoreSCP() {
  Stop();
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
bool StoreSCP::SetPort(int32_t port) {
  if (!IsInRange(settings::kDicomPort, port)) return false;
  port_.Set(port);
  return true;
}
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
  if (!IsInRange(settings::kDicomMaxAssociations, count)) return false;
  max_associations_.Set(count);
  return true;
}
int32_t StoreSCP::GetAcseTimeout() { return acse_timeout_.Get(); }
bool StoreSCP::SetAcseTimeout(int32_t seconds) {
  if (!IsInRange(settings::kDicomAcseTimeout, seconds)) return false;
  acse_timeout_.Set(seconds);
  return true;
}
int32_t StoreSCP::GetDimseTimeout() { return dimse_timeout_.Get(); }
bool StoreSCP::SetDimseTimeout(int32_t seconds) {
  if (!IsInRange(settings::kDicomDimseTimeout, seconds)) return false;
  dimse_timeout_.Set(seconds);
  return true;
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

  const int32_t limit = GetMaxAssociations();
  association_limit_ = limit;
  for (int32_t i = 0; i < limit + kSpareReceivingThreads; ++i)
    threads_.emplace_back([this] { RunReceiver(); });
  return true;
}

bool StoreSCP::OpenNetwork() {
  const int32_t port = GetPort();
  OFCondition condition = ASC_initializeNetwork(NET_ACCEPTOR, port, GetAcseTimeout(), &network_);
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
    auto layer = std::make_unique<DcmTLSTransportLayer>(NET_ACCEPTOR, nullptr, OFTrue);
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
    tls_layer_ = std::move(layer);
  }
  bound_port_ = platform::LocalPortOf(DUL_networkSocket(network_->network));
  return true;
}

void StoreSCP::Stop() {
  if (network_ == nullptr) return;
  stopping_ = true;
  platform::ShutdownSocket(DUL_networkSocket(network_->network));
  {
    ScopedLock hold(sockets_lock_);
    for (const int socket : open_sockets_) platform::ShutdownSocket(socket);
  }
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  const OFCondition dropped = ASC_dropNetwork(&network_);
  if (dropped.bad()) OFLOG_ERROR(ReceiverLog(), dropped.text());
  network_ = nullptr;
  tls_layer_.reset();
  bound_port_ = -1;
  stopping_ = false;
}

void StoreSCP::RunReceiver() {
  while (!stopping_.load()) {
    T_ASC_Association* association = nullptr;
    // Waits for a connection and reads its request; both are bounded by the ACSE time-out.
    const OFCondition received =
        ASC_receiveAssociation(network_, &association, kMaximumReceivePDU, nullptr, nullptr,
                               secure_, DUL_NOBLOCK, GetAcseTimeout());
    // Served also while stopping: its socket is then cut at once, so that dropping it does not
    // wait for a peer that still expects an answer.
    if (received.good())
      ServeAssociation(association);
    else if (received != DUL_NOASSOCIATIONREQUEST && !stopping_.load())
      OFLOG_ERROR(ReceiverLog(), "Receiving Association failed: " << received.text());
    DropAssociation(association);
  }
}

void StoreSCP::DropAssociation(T_ASC_Association*& association) {
  if (association == nullptr) return;
  OFCondition condition = ASC_dropSCPAssociation(association, GetAcseTimeout());
  if (condition.bad()) OFLOG_FATAL(ReceiverLog(), condition.text());
  condition = ASC_destroyAssociation(&association);
  if (condition.bad()) OFLOG_FATAL(ReceiverLog(), condition.text());
  association = nullptr;
}

void StoreSCP::TrackSocket(int socket, bool open) {
  ScopedLock hold(sockets_lock_);
  if (!open) {
    open_sockets_.erase(socket);
    return;
  }
  open_sockets_.insert(socket);
  if (stopping_.load()) platform::ShutdownSocket(socket);
}

bool StoreSCP::TakeAssociationSlot() {
  const int32_t limit = std::min(GetMaxAssociations(), association_limit_.load());
  int32_t active = active_associations_.load();
  while (active < limit)
    if (active_associations_.compare_exchange_weak(active, active + 1)) return true;
  return false;
}

void StoreSCP::ServeAssociation(T_ASC_Association* association) {
  DcmTransportConnection* connection = DUL_getTransportConnection(association->DULassociation);
  const int socket = connection != nullptr ? SocketOfConnection::Of(*connection) : -1;
  if (socket >= 0) {
    // DCMTK leaves Nagle's algorithm on, which stalls each small response behind the peer's
    // delayed acknowledgement: a stream of images slows down many times over.
    platform::DisableNagle(socket);
    TrackSocket(socket, true);
  }
  if (TakeAssociationSlot()) {
    // A peer can make DCMTK allocate an element at any declared length; running out of memory
    // ends that association, not the program.
    try {
      AcceptAssociation(association);
    } catch (const std::exception& failure) {
      OFLOG_ERROR(ReceiverLog(), "Association ended: " << failure.what());
      ASC_abortAssociation(association);
    }
    --active_associations_;
  } else {
    OFLOG_INFO(ReceiverLog(),
               "Association Rejected: " << GetMaxAssociations()
                                        << " associations at once already (calling AE title "
                                        << association->params->DULparams.callingAPTitle << ")");
    Reject(association, ASC_RESULT_REJECTEDTRANSIENT, ASC_REASON_SU_NOREASON);
  }
  if (socket >= 0) TrackSocket(socket, false);
}

// ---- Association
// ----------------------------------------------------------------------------------

void StoreSCP::AcceptAssociation(T_ASC_Association* association) {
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
      OFLOG_DEBUG(log, accepted.text());
      return;
    }
  }
  const std::string own_title = GetAETitle();
  ASC_setAPTitles(parameters, nullptr, nullptr, own_title.c_str());

  char context_name[DUL_LEN_NAME + 1] = {};
  const OFCondition read =
      ASC_getApplicationContextName(parameters, context_name, sizeof context_name);
  if (read.bad() || std::strcmp(context_name, UID_StandardApplicationContext) != 0) {
    OFLOG_INFO(log, "Association Rejected: Bad Application Context Name: " << context_name);
    Reject(association, ASC_RESULT_REJECTEDPERMANENT, ASC_REASON_SU_APPCONTEXTNAMENOTSUPPORTED);
    return;
  }

  const std::string calling = Trim(parameters->DULparams.callingAPTitle);
  const std::string called = Trim(parameters->DULparams.calledAPTitle);
  if (called != Trim(own_title)) {
    OFLOG_INFO(log, "Association Rejected: Bad Called AE Title: "
                        << called << " (calling AE title " << calling << ", this receiver is "
                        << own_title << ")");
    Reject(association, ASC_RESULT_REJECTEDPERMANENT, ASC_REASON_SU_CALLEDAETITLENOTRECOGNIZED);
    return;
  }
  const std::vector<std::string> allowed = GetAllowedCallingAETitles();
  if (!allowed.empty() && !Contains(allowed, calling)) {
    OFLOG_INFO(log, "Association Rejected: Calling AE Title Not Allowed: "
                        << calling << " (called AE title " << called << ")");
    Reject(association, ASC_RESULT_REJECTEDPERMANENT, ASC_REASON_SU_CALLINGAETITLENOTRECOGNIZED);
    return;
  }

  OFCondition condition = ASC_acknowledgeAssociation(association);
  if (condition.bad()) {
    OFLOG_ERROR(log, condition.text());
    return;
  }
  OFLOG_INFO(log, "Association Acknowledged (Max Send PDV: " << association->sendPDVLength << ")");
  if (ASC_countAcceptedPresentationContexts(parameters) == 0)
    OFLOG_INFO(log, "    (but no valid presentation contexts)");
  OFLOG_INFO(log, ASC_dumpParameters(dump, parameters, ASC_ASSOC_AC));

  condition = ProcessCommands(association);
  if (condition == DUL_PEERREQUESTEDRELEASE) {
    OFLOG_INFO(log, "Association Release");
    condition = ASC_acknowledgeRelease(association);
    if (condition.bad()) OFLOG_ERROR(log, condition.text());
  } else if (condition == DUL_PEERABORTEDASSOCIATION) {
    OFLOG_INFO(log, "Association Aborted");
  } else {
    OFLOG_ERROR(log, "DIMSE failure (aborting association): " << condition.text());
    ASC_abortAssociation(association);
  }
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
  DcmFileFormat file;
  if (association->params != nullptr)
    file.getMetaInfo()->putAndInsertString(DCM_SourceApplicationEntityTitle,
                                           association->params->DULparams.callingAPTitle);
  StoreContext context{this, &file, association};
  // Received whole into memory; only a complete, checked object is written to disk. What the
  // DICOM library says while parsing it is one line of the program's log.
  DcmDataset* dataset = file.getDataset();
  DicomMessageScope library_messages(std::string("a C-STORE from ") +
                                     (association->params != nullptr
                                          ? association->params->DULparams.callingAPTitle
                                          : "an unknown peer"));
  const OFCondition condition =
      DIMSE_storeProvider(association, presentation_id, &request, nullptr, OFTrue, &dataset,
                          &StoreSCP::StoreCallback, &context, DIMSE_NONBLOCKING, GetDimseTimeout());
  if (condition.bad()) OFLOG_ERROR(log, "Store SCP Failed: " << condition.text());
  return condition;
}

void StoreSCP::StoreCallback(void* data, T_DIMSE_StoreProgress* progress,
                             T_DIMSE_C_StoreRQ* request, char*, DcmDataset** dataset,
                             T_DIMSE_C_StoreRSP* response, DcmDataset** status_detail) {
  StoreContext& store = *static_cast<StoreContext*>(data);
  if (progress->state == DIMSE_StoreProgressing && !store.refused && dataset != nullptr &&
      *dataset != nullptr && BeginsInCommandGroup(**dataset)) {
    // Refused at the first fragment instead of parsing the rest, as a file of zeros is.
    OFLOG_WARN(ReceiverLog(), "Store Request Refused: the data set is not a DICOM data set");
    store.refused = true;
    ASC_abortAssociation(store.association);
    return;
  }
  if (progress->state != DIMSE_StoreEnd || store.refused) return;
  *status_detail = nullptr;
  if (dataset == nullptr || *dataset == nullptr || response->DimseStatus != STATUS_Success) return;

  DIC_UI sop_class = {};
  DIC_UI sop_instance = {};
  if (!DU_findSOPClassAndInstanceInDataSet(*dataset, sop_class, sizeof sop_class, sop_instance,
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
  StoreContext& context = *static_cast<StoreContext*>(data);
  context.receiver->SaveAndAnnounce(context, *response);
}

void StoreSCP::SaveAndAnnounce(StoreContext& context, T_DIMSE_C_StoreRSP& response) {
  const std::string folder = WithSeparator(GetStorageDirectory());
  const std::string name = ReceivedFileName(*context.file->getDataset());
  const std::string path = folder + name + GetFileExtension();
  const std::string temporary =
      folder + name + "." + std::to_string(++temporary_counter_) + ".part";
  if (!SaveReceivedFile(*context.file, path, temporary)) {
    OFLOG_ERROR(ReceiverLog(), "Store Request Refused (0xA700): cannot write " << path);
    response.DimseStatus = STATUS_STORE_Refused_OutOfResources;
    return;
  }
  if (std::shared_ptr<StoreSCP> self = weak_from_this().lock()) FileReceived(self, path);
}
