/*
 * Drives DCMTK's association and DIMSE calls as a client whose request the test chooses freely.
 * The constructor does the whole negotiation and leaves the outcome in accepted_ and rejection_;
 * Echo, Store and SendFind then use the association, and give their failure value when it was not
 * accepted. WaitForPeerAbort records in ended_ that the association is over, which decides how the
 * destructor closes it.
 */
#include "TestAssociation.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmnet/dimse.h>

#include <string>

namespace {
constexpr int kTimeoutSeconds = 30;
}

TestAssociation::TestAssociation(int port, const AssociationRequest& request) {
  if (ASC_initializeNetwork(NET_REQUESTOR, 0, kTimeoutSeconds, &network_).bad()) return;
  T_ASC_Parameters* parameters = nullptr;
  ASC_createAssociationParameters(&parameters, ASC_DEFAULTMAXPDU);
  ASC_setAPTitles(parameters, request.calling.c_str(), request.called.c_str(), nullptr);
  OFStandard::strlcpy(parameters->DULparams.applicationContextName,
                      request.application_context.c_str(),
                      sizeof parameters->DULparams.applicationContextName);
  const std::string peer = "127.0.0.1:" + std::to_string(port);
  ASC_setPresentationAddresses(parameters, "localhost", peer.c_str());
  // Presentation context IDs must be odd, so three proposals get 1, 3 and 5, in the order of the
  // request.
  T_ASC_PresentationContextID id = 1;
  for (const Proposal& proposal : request.proposals) {
    std::vector<const char*> syntaxes;
    for (const std::string& syntax : proposal.transfer_syntaxes) syntaxes.push_back(syntax.c_str());
    ASC_addPresentationContext(parameters, id, proposal.abstract_syntax.c_str(), syntaxes.data(),
                               static_cast<int>(syntaxes.size()));
    id += 2;
  }
  // Once an association object exists it owns the parameters and the destructor frees both
  // together; they are destroyed here only when no object was made.
  const OFCondition requested = ASC_requestAssociation(network_, parameters, &association_);
  if (requested.good()) {
    accepted_ = true;
  } else if (requested == DUL_ASSOCIATIONREJECTED) {
    ASC_getRejectParameters(parameters, &rejection_);
  } else if (association_ == nullptr) {
    ASC_destroyAssociationParameters(&parameters);
  }
}

TestAssociation::~TestAssociation() {
  if (association_ != nullptr) {
    // A release is a handshake with the peer, so it is tried only on an association that was
    // accepted and has not ended. Dropping and destroying follow in either case.
    if (accepted_ && !ended_) ASC_releaseAssociation(association_);
    ASC_dropAssociation(association_);
    ASC_destroyAssociation(&association_);
  }
  if (network_ != nullptr) ASC_dropNetwork(&network_);
}

int TestAssociation::AcceptedContextCount() {
  return accepted_ ? ASC_countAcceptedPresentationContexts(association_->params) : 0;
}

std::string TestAssociation::AcceptedTransferSyntax(const std::string& abstract_syntax) {
  if (!accepted_) return "";
  const T_ASC_PresentationContextID id =
      ASC_findAcceptedPresentationContextID(association_, abstract_syntax.c_str());
  T_ASC_PresentationContext context;
  // An ID of 0 means that no context was accepted for this abstract syntax.
  if (id == 0 || ASC_findAcceptedPresentationContext(association_->params, id, &context).bad())
    return "";
  return context.acceptedTransferSyntax;
}

// A status of 0 is success, and any other status comes back as the peer sent it. In blocking mode
// the timeout of 0 is not used, so the call waits until the peer answers or the connection fails.
int TestAssociation::Echo() {
  if (!accepted_) return -1;
  DIC_US status = 0;
  DcmDataset* detail = nullptr;
  const OFCondition echoed =
      DIMSE_echoUser(association_, association_->nextMsgID++, DIMSE_BLOCKING, 0, &status, &detail);
  delete detail;
  return echoed.good() ? status : -1;
}

// The UIDs in the request come from the arguments and are never compared with the dataset, which
// is how a test makes the two disagree. The context is looked up by the request's class as well,
// so that class must have been proposed and accepted, or the result is -1 with nothing sent.
int TestAssociation::Store(DcmDataset& dataset, const std::string& request_sop_class,
                           const std::string& request_sop_instance) {
  if (!accepted_) return -1;
  const T_ASC_PresentationContextID id =
      ASC_findAcceptedPresentationContextID(association_, request_sop_class.c_str());
  if (id == 0) return -1;
  T_DIMSE_C_StoreRQ request{};
  request.MessageID = association_->nextMsgID++;
  OFStandard::strlcpy(request.AffectedSOPClassUID, request_sop_class.c_str(),
                      sizeof request.AffectedSOPClassUID);
  OFStandard::strlcpy(request.AffectedSOPInstanceUID, request_sop_instance.c_str(),
                      sizeof request.AffectedSOPInstanceUID);
  request.DataSetType = DIMSE_DATASET_PRESENT;
  request.Priority = DIMSE_PRIORITY_MEDIUM;
  T_DIMSE_C_StoreRSP response{};
  DcmDataset* detail = nullptr;
  DcmDataset* sent = &dataset;
  const OFCondition stored = DIMSE_storeUser(association_, id, &request, nullptr, sent, nullptr,
                                             nullptr, DIMSE_BLOCKING, 0, &response, &detail);
  delete detail;
  return stored.good() ? response.DimseStatus : -1;
}

// Returns as soon as the request and its identifiers are sent, without reading a response;
// WaitForPeerAbort can then tell how the receiver took it.
bool TestAssociation::SendFind(const std::string& abstract_syntax) {
  if (!accepted_) return false;
  const T_ASC_PresentationContextID id =
      ASC_findAcceptedPresentationContextID(association_, abstract_syntax.c_str());
  if (id == 0) return false;
  T_DIMSE_Message message{};
  message.CommandField = DIMSE_C_FIND_RQ;
  T_DIMSE_C_FindRQ& find = message.msg.CFindRQ;
  find.MessageID = association_->nextMsgID++;
  OFStandard::strlcpy(find.AffectedSOPClassUID, abstract_syntax.c_str(),
                      sizeof find.AffectedSOPClassUID);
  find.Priority = DIMSE_PRIORITY_MEDIUM;
  find.DataSetType = DIMSE_DATASET_PRESENT;
  DcmDataset identifiers;
  identifiers.putAndInsertString(DCM_QueryRetrieveLevel, "STUDY");
  return DIMSE_sendMessageUsingMemoryData(association_, id, &message, nullptr, &identifiers,
                                          nullptr, nullptr)
      .good();
}

// Call it only on an accepted association. It tries to read one command for up to 30 seconds: an
// abort gives true, while a command that arrives, a release or a timeout gives false. Any failed
// read sets ended_, so after a timeout too the destructor drops the connection without a release.
bool TestAssociation::WaitForPeerAbort() {
  T_ASC_PresentationContextID id = 0;
  T_DIMSE_Message message{};
  const OFCondition received = DIMSE_receiveCommand(association_, DIMSE_NONBLOCKING,
                                                    kTimeoutSeconds, &id, &message, nullptr);
  ended_ = received.bad();
  return received == DUL_PEERABORTEDASSOCIATION;
}
