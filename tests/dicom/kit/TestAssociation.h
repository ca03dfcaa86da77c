// dicom/kit/TestAssociation.h
// A DICOM client of the tests' own on DCMTK, for what DCMTK's tools cannot send: a chosen set of
// proposed contexts, a wrong application context name, a C-STORE whose request does not match
// its dataset, a C-FIND on a storage context. Talks to 127.0.0.1. One thread per object.
#pragma once

#include <dcmtk/dcmnet/assoc.h>

#include <cstdint>
#include <string>
#include <vector>

class DcmDataset;

struct Proposal {
  std::string abstract_syntax;
  std::vector<std::string> transfer_syntaxes;
};

struct AssociationRequest {
  std::vector<Proposal> proposals;
  std::string called = "RODUVAZUVOR";
  std::string calling = "TESTCLIENT";
  std::string application_context = UID_StandardApplicationContext;
};

class TestAssociation {
 public:
  TestAssociation(int port, const AssociationRequest& request);
  ~TestAssociation();  // releases an accepted association
  TestAssociation(const TestAssociation&) = delete;
  TestAssociation& operator=(const TestAssociation&) = delete;

  bool Accepted() const { return accepted_; }
  // The rejection's result, source and reason (zeros when it was not rejected).
  T_ASC_RejectParameters Rejection() const { return rejection_; }
  int AcceptedContextCount();
  // The transfer syntax accepted for the abstract syntax, "" when none.
  std::string AcceptedTransferSyntax(const std::string& abstract_syntax);

  // The response status of a C-ECHO, -1 when the exchange failed.
  int Echo();
  // Sends the dataset as a C-STORE with the request's own SOP class and instance UIDs; the
  // response status, -1 when the exchange failed.
  int Store(DcmDataset& dataset, const std::string& request_sop_class,
            const std::string& request_sop_instance);
  // Sends a C-FIND request on the context of the abstract syntax; true when it was sent.
  bool SendFind(const std::string& abstract_syntax);
  // Waits for the receiver to end the association; true when it aborted it.
  bool WaitForPeerAbort();

 private:
  T_ASC_Network* network_ = nullptr;
  T_ASC_Association* association_ = nullptr;
  bool accepted_ = false;
  bool ended_ = false;
  T_ASC_RejectParameters rejection_{};
};
