// The DICOM receiver against real peers: DCMTK's echoscu, storescu and dcmsend, and the tests'
// own DCMTK client for what those tools cannot send.
#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackSocket.h"
#include "RawPdus.h"
#include "ReceiverLogLines.h"
#include "ReceiverUnderTest.h"
#include "TestAssociation.h"
#include "StandardErrorCapture.h"
#include "TestObjects.h"
#include "gui/log_tail.h"
#include "platform/ChildProcess.h"
#include "support/ScopedBaseFolder.h"
#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"
#include "core/Paths.h"
#include "core/StringHelpers.h"
#include "dicom/ReceiverLog.h"

namespace store_scp_test {

namespace {
int RunTool(std::vector<std::string> argv) {
  const platform::ChildResult result = platform::RunChild(argv);
  return result.started ? result.exit_status : -1;
}

int Echo(int port, const std::string& called = "RODUVAZUVOR",
         const std::string& calling = "ECHOSCU") {
  return RunTool({"echoscu", "-aet", calling, "-aec", called, "127.0.0.1", std::to_string(port)});
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

std::string ExpectedName(const TestObject& object) {
  return OpenSslSha256Hex(object.study_uid + object.series_uid + object.sop_uid) + ".dcm";
}

const std::vector<std::string> kUncompressed = {UID_LittleEndianExplicitTransferSyntax,
                                                UID_LittleEndianImplicitTransferSyntax};

// Waits at most 30 s until the receiver serves that many associations; whether it does.
bool WaitForActive(StoreSCP& receiver, int32_t count) {
  for (int i = 0; i < 300 && receiver.ActiveAssociations() != count; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return receiver.ActiveAssociations() == count;
}

}  // namespace

TEST(StoreSCP, EchoscuGetsAnAnswerOnTheBoundPort) {
  ReceiverUnderTest receiver;
  ReceiverLogLines& log = receiver.Log();
  ASSERT_TRUE(receiver.Start());
  ASSERT_GT(receiver.Port(), 0)
      << "port 0 asks for any free port, and the receiver reports the one it bound";
  EXPECT_EQ(Echo(receiver.Port()), 0);
  EXPECT_TRUE(log.WaitFor("Received Echo Request (MsgID "));
  EXPECT_TRUE(log.WaitFor("Association Release"));
}

TEST(StoreSCP, StartNeedsAStorageFolderAndAPortItCanOpen) {
  ReceiverUnderTest first;
  ASSERT_TRUE(first.Start());

  ReceiverUnderTest second;
  ReceiverLogLines& log = second.Log();
  second.Receiver().SetPort(first.Port());
  EXPECT_FALSE(second.Start()) << "the port is taken";
  EXPECT_TRUE(log.Contains("cannot create network on port " + std::to_string(first.Port())));
  EXPECT_EQ(second.Port(), -1);

  for (const std::string& folder :
       {std::string("."), std::string(""), std::string("Scratch/"), second.Base().Path()}) {
    second.Receiver().SetStorageDirectory(folder);
    second.Receiver().SetPort(0);
    EXPECT_FALSE(second.Start()) << "'" << folder
                                 << "' is not a storage folder inside the base folder";
  }
  EXPECT_TRUE(Exists(second.Base().Path())) << "the base folder itself is never emptied";
}

// Each transfer syntax arrives through storescu or dcmsend and is kept as it came: the file holds
// the same dataset under the SHA-256 of its three UIDs, with the sender's AE title in its header.
TEST(StoreSCP, StoredFilesKeepTheirDatasetTransferSyntaxAndSender) {
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Start());
  // The receiver prefers explicit VR to implicit and deflated: those two arrive only when the
  // sender proposes nothing better, and storescu proposes a compressed syntax only when asked:
  // hence the options.
  const struct {
    const char* conversion;  // "" keeps explicit VR little endian
    std::vector<std::string> tool;
    bool mr;
    uint16_t size = 64;  // 256 spans several PDUs, so the file is written in pieces
  } cases[] = {
      {"", {"storescu"}, false, 256},
      {"", {"dcmsend"}, true},
      {"implicit", {"storescu", "-xi"}, false, 256},
      {"deflated", {"dcmsend", "-dn"}, false},
      {"jpeg-baseline", {"dcmsend"}, true},
      {"jpeg-lossless", {"storescu", "-xs"}, false},
      {"jpeg-ls", {"dcmsend", "-dn"}, false},
      {"rle", {"storescu", "-xr"}, true},
  };
  std::size_t stored = 0;
  uint32_t seed = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.conversion) + " with " + c.tool[0]);
    TestObject object = c.mr ? MakeMR(seed++) : MakeCT(seed++);
    object.rows = object.columns = c.size;
    const std::string plain = receiver.Base() / ("plain" + std::to_string(seed) + ".dcm");
    const std::string sent = receiver.Base() / ("sent" + std::to_string(seed) + ".dcm");
    ASSERT_TRUE(WriteTestObject(object, plain));
    if (*c.conversion == '\0')
      std::filesystem::copy_file(plain, sent);
    else
      ASSERT_TRUE(ConvertWithTool(c.conversion, plain, sent));

    const std::string sender = c.tool[0] == "storescu" ? "STORESCU1" : "DCMSEND1";
    std::vector<std::string> argv = c.tool;
    argv.insert(argv.end(), {"-aet", sender, "-aec", "RODUVAZUVOR", "127.0.0.1",
                             std::to_string(receiver.Port()), sent});
    EXPECT_EQ(RunTool(argv), 0);
    const std::vector<std::string> signalled = receiver.WaitForFiles(++stored);
    ASSERT_EQ(signalled.size(), stored);
    const std::string path = receiver.Storage() + ExpectedName(object);
    EXPECT_EQ(signalled.back(), path);

    DcmFileFormat original, received;
    ASSERT_TRUE(original.loadFile(sent.c_str()).good());
    ASSERT_TRUE(received.loadFile(path.c_str()).good()) << path;
    const E_TransferSyntax syntax = original.getDataset()->getOriginalXfer();
    EXPECT_EQ(received.getDataset()->getOriginalXfer(), syntax)
        << "kept in the syntax it arrived in";
    const E_TransferSyntax compared =
        syntax == EXS_DeflatedLittleEndianExplicit ? EXS_LittleEndianExplicit : syntax;
    EXPECT_TRUE(DatasetBytes(*received.getDataset(), compared) ==
                DatasetBytes(*original.getDataset(), compared))
        << "the dataset arrives byte for byte";
    // A sender deflates the data set anew, so only the other syntaxes travel as the file holds them.
    if (syntax != EXS_DeflatedLittleEndianExplicit) {
      const std::string sent_bytes = BytesAfterMetaHeader(sent);
      ASSERT_FALSE(sent_bytes.empty());
      EXPECT_TRUE(BytesAfterMetaHeader(path) == sent_bytes)
          << "the file holds the data set's bytes as they came, re-encoded in nothing";
    }
    OFString source;
    received.getMetaInfo()->findAndGetOFString(DCM_SourceApplicationEntityTitle, source);
    EXPECT_EQ(source, sender.c_str());
  }
  std::vector<std::string> names = receiver.StoredNames();
  EXPECT_EQ(names.size(), stored) << "no temporary file is left beside the stored ones";
}

// A modality or archive set up with another called AE title than the receiver's own was refused.
// Now any called AE title is answered, unless the called-title check is switched on.
TEST(StoreSCP, AnyCalledAETitleIsAnsweredUnlessTheCheckIsOnAndCallingTitlesFollowTheirList) {
  // check, called, calling -> answered (echoscu; storescu with the same titles)
  const struct {
    bool check;
    const char* called;
    const char* calling;
    bool answered;
  } cases[] = {
      {false, "RODUVAZUVOR", "GOODSENDER", true}, {false, "SOMEONEELSE", "GOODSENDER", true},
      {false, "ANY_PACS", "OTHERSENDER", true},   {false, "RODUVAZUVOR", "STRANGER", false},
      {true, "RODUVAZUVOR", "GOODSENDER", true},  {true, "SOMEONEELSE", "GOODSENDER", false},
      {true, "RODUVAZUVOR", "STRANGER", false},
  };
  for (const bool check : {false, true}) {
    ReceiverUnderTest receiver;
    ReceiverLogLines& log = receiver.Log();
    receiver.Receiver().SetCheckCalledAETitle(check);
    ASSERT_TRUE(receiver.Receiver().SetAllowedCallingAETitles("GOODSENDER\\OTHERSENDER"));
    ASSERT_TRUE(receiver.Start());
    const int port = receiver.Port();
    const std::string sent = receiver.Base() / "ct.dcm";
    ASSERT_TRUE(WriteTestObject(MakeCT(7), sent));
    for (const auto& c : cases) {
      if (c.check != check) continue;
      SCOPED_TRACE(std::string(c.called) + " from " + c.calling + (check ? ", checked" : ""));
      EXPECT_EQ(Echo(port, c.called, c.calling) == 0, c.answered);
      EXPECT_EQ(RunTool({"storescu", "-aet", c.calling, "-aec", c.called, "127.0.0.1",
                         std::to_string(port), sent}) == 0,
                c.answered);
    }
    if (check) {
      EXPECT_TRUE(log.Contains("Association Rejected: Bad Called AE Title: SOMEONEELSE (peer "));
      AssociationRequest request;
      request.called = "SOMEONEELSE";
      request.calling = "GOODSENDER";
      request.proposals = {{UID_VerificationSOPClass, kUncompressed}};
      TestAssociation refused(port, request);
      ASSERT_FALSE(refused.Accepted());
      EXPECT_EQ(refused.Rejection().result, ASC_RESULT_REJECTEDPERMANENT);
      EXPECT_EQ(refused.Rejection().reason, ASC_REASON_SU_CALLEDAETITLENOTRECOGNIZED);
    } else {
      EXPECT_FALSE(log.Contains("Bad Called AE Title"));
      EXPECT_TRUE(
          log.Contains("Association Accepted from peer 127.0.0.1 (calling AE title GOODSENDER, "
                       "called AE title SOMEONEELSE)"));
    }
    EXPECT_TRUE(log.Contains(
        "Association Rejected: Calling AE Title Not Allowed: STRANGER (peer 127.0.0.1"));
  }
}

TEST(StoreSCP, SettingsOutsideTheirBoundsAreRefused) {
  StoreSCP receiver;
  EXPECT_FALSE(receiver.SetPort(-1));
  EXPECT_FALSE(receiver.SetPort(65536));
  EXPECT_EQ(receiver.GetPort(), 104);
  EXPECT_FALSE(receiver.SetMaxAssociations(0));
  EXPECT_EQ(receiver.GetMaxAssociations(), 200);
  EXPECT_FALSE(receiver.SetAcseTimeout(0));
  EXPECT_FALSE(receiver.SetDimseTimeout(3601));
  for (const std::string& title :
       {std::string(""), std::string("   "), std::string("SEVENTEEN_LETTERS"), std::string("A\\B")})
    EXPECT_FALSE(receiver.SetAETitle(title)) << "'" << title << "'";
  EXPECT_EQ(receiver.GetAETitle(), "RODUVAZUVOR");
  EXPECT_FALSE(receiver.SetAllowedCallingAETitles("GOOD\\SEVENTEEN_LETTERS"));
  EXPECT_TRUE(receiver.GetAllowedCallingAETitles().empty()) << "empty allows any";
  EXPECT_FALSE(receiver.GetUseTLS()) << "TLS is off unless switched on";
}

// proposed abstract syntax and transfer syntaxes -> the transfer syntax accepted ("" none)
TEST(StoreSCP, NegotiationPrefersTheListedTransferSyntaxes) {
  ReceiverUnderTest receiver;
  ReceiverLogLines& log = receiver.Log();
  ASSERT_TRUE(receiver.Start());
  const struct {
    std::string abstract_syntax;
    std::vector<std::string> proposed;
    std::string accepted;
  } cases[] = {
      {UID_CTImageStorage, {UID_JPEG2000TransferSyntax}, UID_JPEG2000TransferSyntax},
      {UID_CTImageStorage,
       {UID_JPEGProcess1TransferSyntax, UID_LittleEndianExplicitTransferSyntax},
       UID_LittleEndianExplicitTransferSyntax},
      {UID_CTImageStorage,
       {UID_LittleEndianImplicitTransferSyntax, UID_BigEndianExplicitTransferSyntax},
       UID_BigEndianExplicitTransferSyntax},
      {UID_MRImageStorage,
       {UID_LittleEndianImplicitTransferSyntax, UID_DeflatedExplicitVRLittleEndianTransferSyntax},
       UID_DeflatedExplicitVRLittleEndianTransferSyntax},
      {UID_MRImageStorage,
       {UID_RLELosslessTransferSyntax, UID_JPEGLSLosslessTransferSyntax},
       UID_JPEGLSLosslessTransferSyntax},
      {UID_VerificationSOPClass,
       {UID_LittleEndianImplicitTransferSyntax},
       UID_LittleEndianImplicitTransferSyntax},
      {UID_CTImageStorage, {"1.2.3.4.5.6"}, ""},
      // MPEG-2 video was accepted, though the import cannot make an image series of it.
      // Now a context that offers only video is answered "transfer syntaxes not supported".
      {UID_VideoEndoscopicImageStorage, {UID_MPEG2MainProfileAtMainLevelTransferSyntax}, ""},
      {UID_VideoEndoscopicImageStorage, {UID_MPEG2MainProfileAtHighLevelTransferSyntax}, ""},
      {UID_FINDStudyRootQueryRetrieveInformationModel, kUncompressed, ""},
      {"1.2.3.4.5.6.7", kUncompressed, ""},
  };
  for (const auto& c : cases) {
    AssociationRequest request;
    request.proposals = {{c.abstract_syntax, c.proposed}};
    TestAssociation association(receiver.Port(), request);
    ASSERT_TRUE(association.Accepted()) << c.abstract_syntax;
    EXPECT_EQ(association.AcceptedTransferSyntax(c.abstract_syntax), c.accepted)
        << c.abstract_syntax;
    EXPECT_EQ(association.AcceptedContextCount(), c.accepted.empty() ? 0 : 1);
  }
  EXPECT_TRUE(log.WaitFor("    (but no valid presentation contexts)"));
}

TEST(StoreSCP, AWrongApplicationContextIsRejectedPermanentlyByTheServiceUser) {
  ReceiverUnderTest receiver;
  ReceiverLogLines& log = receiver.Log();
  ASSERT_TRUE(receiver.Start());
  AssociationRequest request;
  request.application_context = "1.2.840.10008.3.1.1.2";
  request.proposals = {{UID_VerificationSOPClass, kUncompressed}};
  TestAssociation association(receiver.Port(), request);
  ASSERT_FALSE(association.Accepted());
  EXPECT_EQ(association.Rejection().result, 1);
  EXPECT_EQ(association.Rejection().source, 1);
  EXPECT_EQ(association.Rejection().reason, ASC_REASON_SU_APPCONTEXTNAMENOTSUPPORTED);
  EXPECT_EQ(association.Rejection().reason & 0xff, 2);
  EXPECT_TRUE(
      log.WaitFor("Association Rejected: Bad Application Context Name: 1.2.840.10008.3.1.1.2"));
}

TEST(StoreSCP, ACFindOnAStorageContextEndsInTheErrorLineAndAnAbort) {
  ReceiverUnderTest receiver;
  ReceiverLogLines& log = receiver.Log();
  ASSERT_TRUE(receiver.Start());
  AssociationRequest request;
  request.proposals = {{UID_CTImageStorage, kUncompressed}};
  TestAssociation association(receiver.Port(), request);
  ASSERT_TRUE(association.Accepted());
  ASSERT_TRUE(association.SendFind(UID_CTImageStorage));
  EXPECT_TRUE(association.WaitForPeerAbort());
  EXPECT_TRUE(log.WaitFor("Expected C-ECHO or C-STORE request but received DIMSE command 0x0020"));
  EXPECT_TRUE(log.WaitFor("DIMSE failure (aborting association): "));
}

// What the request says against what the dataset holds -> the status; only a success is filed.
TEST(StoreSCP, StoresThatDoNotMatchTheirRequestLeaveNoFileAndNoSignal) {
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Start());
  AssociationRequest request;
  request.proposals = {{UID_CTImageStorage, kUncompressed}, {UID_MRImageStorage, kUncompressed}};
  TestAssociation association(receiver.Port(), request);
  ASSERT_TRUE(association.Accepted());

  TestObject without_uids = MakeCT(7);
  const std::string request_instance = without_uids.sop_uid;
  without_uids.sop_uid = "";
  TestObject without_series = MakeCT(8);
  without_series.series_uid = "";
  const struct {
    const char* what;
    TestObject object;
    std::string request_class;
    std::string request_instance;
    int status;
  } cases[] = {
      {"another SOP instance", MakeCT(5), UID_CTImageStorage, NewUid(), 0xA900},
      {"another SOP class", MakeCT(6), UID_MRImageStorage, "", 0xA900},
      {"no SOP instance UID", without_uids, UID_CTImageStorage, request_instance, 0xC000},
      {"no series UID", without_series, UID_CTImageStorage, "", 0x0000},
  };
  for (const auto& c : cases) {
    const std::string path = receiver.Base() / "object.dcm";
    ASSERT_TRUE(WriteTestObject(c.object, path));
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(path.c_str()).good());
    const std::string instance = c.request_instance.empty() ? c.object.sop_uid : c.request_instance;
    EXPECT_EQ(association.Store(*file.getDataset(), c.request_class, instance), c.status) << c.what;
  }
  const std::string only =
      OpenSslSha256Hex(without_series.study_uid + without_series.sop_uid) + ".dcm";
  ASSERT_EQ(receiver.WaitForFiles(1).size(), 1u) << "placed a moment after its answer";
  EXPECT_EQ(receiver.StoredNames(), std::vector<std::string>{only})
      << "a missing Series UID counts as empty";
  EXPECT_EQ(receiver.Signalled(), std::vector<std::string>{receiver.Storage() + only});
}

TEST(StoreSCP, AStoreThatCannotBeSavedAnswersOutOfResourcesAndLeavesNothing) {
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Start());
  // The storage folder turns into a file: nothing can be written into it.
  std::filesystem::remove_all(receiver.Storage());
  receiver.Base().WriteFile("Scratch", "not a folder");

  AssociationRequest request;
  request.proposals = {{UID_CTImageStorage, kUncompressed}};
  TestAssociation association(receiver.Port(), request);
  ASSERT_TRUE(association.Accepted());
  const TestObject object = MakeCT(9);
  const std::string path = receiver.Base() / "object.dcm";
  ASSERT_TRUE(WriteTestObject(object, path));
  DcmFileFormat file;
  ASSERT_TRUE(file.loadFile(path.c_str()).good());
  EXPECT_EQ(association.Store(*file.getDataset(), object.sop_class, object.sop_uid), 0xA700);
  EXPECT_TRUE(receiver.Signalled().empty());
  EXPECT_EQ(ReadWholeFile(receiver.Base() / "Scratch"), "not a folder");
}

TEST(StoreSCP, TheSameObjectTwiceIsOneFileSignalledTwice) {
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Start());
  const TestObject object = MakeCT(11);
  const std::string sent = receiver.Base() / "object.dcm";
  ASSERT_TRUE(WriteTestObject(object, sent));
  const std::string port = std::to_string(receiver.Port());
  EXPECT_EQ(RunTool({"storescu", "-aec", "RODUVAZUVOR", "127.0.0.1", port, sent, sent}), 0);
  const std::vector<std::string> signalled = receiver.WaitForFiles(2);
  ASSERT_EQ(signalled.size(), 2u);
  EXPECT_EQ(signalled[0], signalled[1]);
  EXPECT_EQ(receiver.StoredNames(), std::vector<std::string>{ExpectedName(object)});
}

// A peer storing small objects without end grew what the program keeps of them until memory ran
// out. Now past DicomMaxStoredObjects a new object is answered Out of Resources with a line saying
// why, every object stored before stays, and one stored before may come again.
TEST(StoreSCP, PastTheMostStoredObjectsANewOneIsAnsweredOutOfResourcesAndThoseStoredStay) {
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Receiver().SetMaxStoredObjects(2));
  ASSERT_TRUE(receiver.Start());
  AssociationRequest request;
  request.proposals = {{UID_CTImageStorage, kUncompressed}};
  TestAssociation association(receiver.Port(), request);
  ASSERT_TRUE(association.Accepted());
  const TestObject objects[] = {MakeCT(31), MakeCT(32), MakeCT(33)};
  // A success comes last: a refused object's temporary file is deleted only after its answer.
  const struct {
    int object;
    int status;
  } sends[] = {{0, 0x0000}, {1, 0x0000}, {2, 0xA700}, {2, 0xA700}, {0, 0x0000}};
  for (const auto& send : sends) {
    const TestObject& object = objects[send.object];
    const std::string path = receiver.Base() / "object.dcm";
    ASSERT_TRUE(WriteTestObject(object, path));
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(path.c_str()).good());
    EXPECT_EQ(association.Store(*file.getDataset(), object.sop_class, object.sop_uid), send.status)
        << "object " << send.object;
  }
  ASSERT_EQ(receiver.WaitForFiles(3).size(), 3u);
  std::vector<std::string> kept = {ExpectedName(objects[0]), ExpectedName(objects[1])};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(receiver.StoredNames(), kept);
  EXPECT_TRUE(receiver.Log().Contains(
      "Store Request Refused (0xA700): 2 objects stored in this run already, the most DicomMaxStoredObjects lets the "
      "receiver keep"));
  EXPECT_FALSE(receiver.Receiver().SetMaxStoredObjects(0));
  EXPECT_EQ(receiver.Receiver().GetMaxStoredObjects(), 2);
}

// Past the limit a new association is rejected, unless one that brings little gives way to it:
// two idle associations held both slots, and a third was rejected however long they stayed idle.
// Now the third waits until one has held its slot for the give-way stretch, and the one idle
// longest is aborted for it, with a line naming both; with giving way switched off the third is
// still rejected at once.
TEST(StoreSCP, AssociationsPastTheLimitAreRejectedWithNoReasonGivenUnlessAnIdleOneGivesWay) {
  {
    SCOPED_TRACE("giving way switched off");
    ReceiverUnderTest receiver;
    ASSERT_TRUE(receiver.Receiver().SetMaxAssociations(2));
    ASSERT_TRUE(receiver.Receiver().SetGiveWayBytes(0));
    ASSERT_TRUE(receiver.Start());
    AssociationRequest request;
    request.proposals = {{UID_VerificationSOPClass, kUncompressed}};
    request.calling = "FIRST";
    TestAssociation first(receiver.Port(), request);
    request.calling = "SECOND";
    TestAssociation second(receiver.Port(), request);
    ASSERT_TRUE(first.Accepted());
    ASSERT_TRUE(second.Accepted());
    request.calling = "THIRD";
    TestAssociation third(receiver.Port(), request);
    ASSERT_FALSE(third.Accepted());
    EXPECT_EQ(third.Rejection().result, ASC_RESULT_REJECTEDTRANSIENT);
    EXPECT_EQ(third.Rejection().source, ASC_SOURCE_SERVICEUSER);
    EXPECT_EQ(third.Rejection().reason, ASC_REASON_SU_NOREASON);
    EXPECT_TRUE(receiver.Log().WaitFor("Association Rejected: 2 associations at once already"));
    EXPECT_EQ(first.Echo(), 0) << "the ones within the limit go on";
  }
  {
    SCOPED_TRACE("an idle one gives way");
    ReceiverUnderTest receiver;
    ASSERT_TRUE(receiver.Receiver().SetMaxAssociations(2));
    ASSERT_TRUE(receiver.Receiver().SetGiveWaySeconds(1));
    ASSERT_TRUE(receiver.Start());
    LoopbackSocket first(receiver.Port(), "127.0.0.2");
    ASSERT_TRUE(first.Send(AssociateRequest("FIRST")));
    ASSERT_TRUE(WaitForActive(receiver.Receiver(), 1));
    LoopbackSocket second(receiver.Port(), "127.0.0.2");
    ASSERT_TRUE(second.Send(AssociateRequest("SECOND")));
    ASSERT_TRUE(WaitForActive(receiver.Receiver(), 2));
    AssociationRequest request;
    request.proposals = {{UID_VerificationSOPClass, kUncompressed}};
    request.calling = "THIRD";
    // It came before any had held its slot for the whole stretch: it waits, and is not refused.
    TestAssociation third(receiver.Port(), request);
    ASSERT_TRUE(third.Accepted());
    first.ReadUntilClosed();
    EXPECT_TRUE(first.ClosedByPeer()) << "the one idle longest gave way";
    EXPECT_TRUE(
        receiver.Log().WaitFor("fewer than 65536: it gives way to a new association (peer "
                               "127.0.0.2, calling AE title FIRST, called AE "
                               "title RODUVAZUVOR; the new one: peer 127.0.0.1, calling AE title "
                               "THIRD, called AE title RODUVAZUVOR)"));
    EXPECT_EQ(third.Echo(), 0);
    EXPECT_EQ(receiver.Receiver().ActiveAssociations(), 2) << "the other goes on";
  }
}

TEST(StoreSCP, SilentConnectionsAreEndedByTheTimeOutsAndHoldNoOneElseUp) {
  ReceiverUnderTest receiver;
  ReceiverLogLines& log = receiver.Log();
  ASSERT_TRUE(receiver.Receiver().SetRequestTimeout(1));
  ASSERT_TRUE(receiver.Receiver().SetDimseTimeout(1));
  ASSERT_TRUE(receiver.Start());

  LoopbackSocket silent(receiver.Port());
  ASSERT_TRUE(silent.Connected());
  EXPECT_EQ(Echo(receiver.Port()), 0) << "answered while a connection says nothing";
  silent.ReadUntilClosed();  // returns when the receiver gives up on it

  AssociationRequest request;
  request.proposals = {{UID_VerificationSOPClass, kUncompressed}};
  TestAssociation idle(receiver.Port(), request);
  ASSERT_TRUE(idle.Accepted());
  EXPECT_TRUE(idle.WaitForPeerAbort()) << "an association that sends no message is aborted";
  EXPECT_TRUE(log.WaitFor("DIMSE failure (aborting association): "));
}

// Twenty connections that never sent a request held the receiving threads for the whole ACSE
// time-out, and a sender waited behind them. Now they are closed at the request time-out and the
// sender is served at once beside them.
TEST(StoreSCP, SilentConnectionsAreClosedAtTheRequestTimeOutAndNeverHoldASenderUp) {
  ReceiverUnderTest receiver;
  ReceiverLogLines& log = receiver.Log();
  ASSERT_TRUE(receiver.Receiver().SetMaxAssociations(4));
  ASSERT_TRUE(receiver.Receiver().SetRequestTimeout(1));
  ASSERT_TRUE(receiver.Start());
  std::vector<std::unique_ptr<LoopbackSocket>> silent;
  for (int i = 0; i < 20; ++i) {
    silent.push_back(std::make_unique<LoopbackSocket>(receiver.Port()));
    ASSERT_TRUE(silent.back()->Connected());
  }
  std::vector<std::string> files;
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    files.push_back(receiver.Base() / ("ct" + std::to_string(seed) + ".dcm"));
    ASSERT_TRUE(WriteTestObject(MakeCT(seed), files.back()));
  }
  std::vector<std::string> argv = {"storescu", "-aec", "RODUVAZUVOR", "127.0.0.1",
                                   std::to_string(receiver.Port())};
  argv.insert(argv.end(), files.begin(), files.end());
  EXPECT_EQ(RunTool(argv), 0);
  EXPECT_EQ(receiver.WaitForFiles(3).size(), 3u);
  for (auto& connection : silent) {
    EXPECT_EQ(connection->ReadUntilClosed(), "") << "unanswered";
    EXPECT_TRUE(connection->ClosedByPeer()) << "closed by the receiver, long before 30 s";
  }
  EXPECT_TRUE(log.WaitFor("Association Refused: no usable association request within 1 s"));
}

// Associations that trickled a few bytes now and then held every slot as long as they liked, and
// one peer could take all of them. Now each association ends at its deadline, and a peer address
// gets no more than its own limit.
TEST(StoreSCP, AnAssociationEndsAtItsDeadlineAndAPeerStaysWithinItsOwnLimit) {
  ReceiverUnderTest receiver;
  ReceiverLogLines& log = receiver.Log();
  ASSERT_TRUE(receiver.Receiver().SetMaxAssociationsPerPeer(2));
  ASSERT_TRUE(receiver.Receiver().SetAssociationDeadline(2));
  ASSERT_TRUE(receiver.Start());
  AssociationRequest request;
  request.proposals = {{UID_VerificationSOPClass, kUncompressed}};
  TestAssociation first(receiver.Port(), request);
  TestAssociation second(receiver.Port(), request);
  ASSERT_TRUE(first.Accepted());
  ASSERT_TRUE(second.Accepted());
  {
    TestAssociation third(receiver.Port(), request);
    ASSERT_FALSE(third.Accepted());
    EXPECT_EQ(third.Rejection().result, ASC_RESULT_REJECTEDTRANSIENT);
    EXPECT_TRUE(
        log.WaitFor("Association Rejected: 2 associations at once from peer 127.0.0.1 already"));
  }
  EXPECT_EQ(first.Echo(), 0) << "a message does not extend the deadline, but is answered before it";
  EXPECT_TRUE(first.WaitForPeerAbort()) << "cut at its deadline, long before the message time-out";
  EXPECT_TRUE(second.WaitForPeerAbort());
  EXPECT_TRUE(log.WaitFor("Association Aborted: it outlived its deadline of 2 s"));
  // The receiver frees the slots just after its abort reaches the peers.
  for (int i = 0; i < 500 && receiver.Receiver().ActiveAssociations() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  TestAssociation later(receiver.Port(), request);
  EXPECT_TRUE(later.Accepted()) << "the peer's slots are free again";
}

// An object was received whole into memory whatever size it declared. Now it is streamed into a
// temporary file and cut off at the size limit, which ends its association and leaves no file.
TEST(StoreSCP, AnObjectPastTheSizeLimitEndsItsAssociationAndLeavesNothing) {
  ReceiverUnderTest receiver;
  ReceiverLogLines& log = receiver.Log();
  ASSERT_TRUE(receiver.Receiver().SetMaxObjectMB(1));
  ASSERT_TRUE(receiver.Start());
  TestObject large = MakeCT(3);
  large.rows = large.columns = 1024;  // 2 MiB of pixels
  const std::string large_path = receiver.Base() / "large.dcm";
  const std::string small_path = receiver.Base() / "small.dcm";
  const TestObject small = MakeCT(4);
  ASSERT_TRUE(WriteTestObject(large, large_path));
  ASSERT_TRUE(WriteTestObject(small, small_path));
  const std::string port = std::to_string(receiver.Port());
  EXPECT_NE(RunTool({"storescu", "-aec", "RODUVAZUVOR", "127.0.0.1", port, large_path}), 0);
  EXPECT_TRUE(log.WaitFor("the object grew past the limit of 1 MiB"));
  EXPECT_EQ(RunTool({"storescu", "-aec", "RODUVAZUVOR", "127.0.0.1", port, small_path}), 0);
  ASSERT_EQ(receiver.WaitForFiles(1).size(), 1u);
  EXPECT_EQ(receiver.StoredNames(), std::vector<std::string>{ExpectedName(small)})
      << "no temporary file of the cut object is left";
}

namespace {
// A self-signed key and certificate made with the openssl command.
bool MakeKeyAndCertificate(const std::string& key, const std::string& certificate,
                           const std::string& name) {
  return RunTool({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                  "-out", certificate, "-days", "2", "-subj", "/CN=" + name}) == 0;
}
}  // namespace

// Under TLS the request comes after a handshake that a receiving thread reads: a peer that began
// its handshake and went silent held that thread for a minute. Now it is cut at the request
// time-out like any other.
TEST(StoreSCP, WithTLSOnlyPeersWithATrustedCertificateAreAnsweredAndAHalfHandshakeEndsAtTheRequestTimeOut) {
  ReceiverUnderTest receiver;
  const TempFolder& base = receiver.Base();
  base.MakeFolder("Viewer/TLS/certs");
  const std::string tls = base / "Viewer/TLS/";
  ASSERT_TRUE(MakeKeyAndCertificate(tls + "key.pem", tls + "cert.pem", "receiver"));
  ASSERT_TRUE(MakeKeyAndCertificate(base / "client-key.pem", base / "client-cert.pem", "client"));
  ASSERT_TRUE(
      MakeKeyAndCertificate(base / "stranger-key.pem", base / "stranger-cert.pem", "stranger"));
  std::filesystem::copy_file(base / "client-cert.pem", tls + "certs/client.pem");
  ASSERT_EQ(RunTool({"openssl", "rehash", tls + "certs"}), 0);
  receiver.Receiver().SetUseTLS(true);
  ASSERT_TRUE(receiver.Receiver().SetRequestTimeout(2));
  ASSERT_TRUE(receiver.Start());
  const std::string port = std::to_string(receiver.Port());

  const auto echo_with = [&](const std::string& key, const std::string& certificate) {
    return RunTool({"echoscu", "+tls", key, certificate, "-pw", "+cf", tls + "cert.pem", "-aec",
                    "RODUVAZUVOR", "127.0.0.1", port});
  };
  EXPECT_EQ(echo_with(base / "client-key.pem", base / "client-cert.pem"), 0);
  EXPECT_NE(echo_with(base / "stranger-key.pem", base / "stranger-cert.pem"), 0)
      << "a certificate it does not trust";
  EXPECT_NE(Echo(receiver.Port()), 0) << "no TLS at all";

  LoopbackSocket half_handshake(receiver.Port());
  ASSERT_TRUE(half_handshake.Send(std::string("\x16\x03\x01\x02\x00", 5)));  // a ClientHello's record header
  half_handshake.ReadUntilClosed();
  EXPECT_TRUE(half_handshake.ClosedByPeer()) << "the receiver closes it within 30 s";
  EXPECT_TRUE(receiver.Log().WaitFor("Association Refused: no usable association request within 2 s (peer 127.0.0.1)"));
}

// The receiver's acceptances, refusals and aborts went to standard error only, and the refusals at
// the request time-out, the deadline and the size limit named no peer; a request too long named
// none either, a first PDU that was no request was logged as "No presentation context proposed",
// and an association the receiver cut was then said to be aborted by the peer. Now each is one
// line of the program's log naming the peer's address and AE titles and saying what happened,
// every stored object has its line, and standard error gets none of them.
TEST(StoreSCP, TheProgramLogNamesThePeerOfEveryAcceptanceRefusalAndAbort) {
  LogTail program_log;
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Receiver().SetAllowedCallingAETitles("GOODSENDER"));
  ASSERT_TRUE(receiver.Receiver().SetRequestTimeout(1));
  ASSERT_TRUE(receiver.Receiver().SetAssociationDeadline(2));
  ASSERT_TRUE(receiver.Receiver().SetMaxObjectMB(1));
  ASSERT_TRUE(receiver.Start());
  const int port = receiver.Port();
  TestObject large = MakeCT(5);
  large.rows = large.columns = 1024;  // 2 MiB of pixels
  const std::string large_path = receiver.Base() / "large.dcm";
  ASSERT_TRUE(WriteTestObject(large, large_path));
  const TestObject small = MakeCT(6);
  const std::string small_path = receiver.Base() / "small.dcm";
  ASSERT_TRUE(WriteTestObject(small, small_path));
  // The tools' own complaints go elsewhere: standard error is to show the receiver's alone.
  const auto quietly = [](std::vector<std::string> argv) {
    argv.insert(argv.begin(), {"sh", "-c", "exec \"$0\" \"$@\" 2>/dev/null"});
    return RunTool(argv);
  };
  std::string errors;
  {
    StandardErrorCapture standard_error;
    EXPECT_EQ(quietly({"echoscu", "-aet", "GOODSENDER", "-aec", "RODUVAZUVOR", "127.0.0.1", std::to_string(port)}), 0);
    EXPECT_NE(quietly({"echoscu", "-aet", "STRANGER", "-aec", "RODUVAZUVOR", "127.0.0.1", std::to_string(port)}), 0);
    LoopbackSocket silent(port);
    silent.ReadUntilClosed();
    LoopbackSocket data_first(port);
    data_first.Send(DataPdu(1, 3, EchoCommand(1)));
    data_first.ReadUntilClosed();
    LoopbackSocket too_long(port);
    too_long.Send(std::string("\x01\x00", 2) + BigEndian32(5000000));
    too_long.ReadUntilClosed();
    EXPECT_EQ(quietly({"storescu", "-aet", "GOODSENDER", "-aec", "RODUVAZUVOR", "127.0.0.1", std::to_string(port),
                       small_path}),
              0);
    EXPECT_NE(quietly({"storescu", "-aet", "GOODSENDER", "-aec", "RODUVAZUVOR", "127.0.0.1", std::to_string(port),
                       large_path}),
              0);
    AssociationRequest request;
    request.calling = "GOODSENDER";
    request.proposals = {{UID_VerificationSOPClass, kUncompressed}};
    TestAssociation idle(port, request);
    ASSERT_TRUE(idle.Accepted());
    EXPECT_TRUE(idle.WaitForPeerAbort());
    errors = standard_error.Text();
  }
  const std::string peer = "peer 127.0.0.1, calling AE title GOODSENDER, called AE title RODUVAZUVOR";
  for (const std::string& line : std::vector<std::string>{
           "StoreSCP: Association Accepted from peer 127.0.0.1 (calling AE title GOODSENDER, called AE title RODUVAZUVOR)",
           "StoreSCP: Association Rejected: Calling AE Title Not Allowed: STRANGER (peer 127.0.0.1, called AE title RODUVAZUVOR)",
           "StoreSCP: Association Refused: no usable association request within 1 s (peer 127.0.0.1)",
           "StoreSCP: Store SCP Failed: the object grew past the limit of 1 MiB; the association is cut (" + peer + ")",
           "StoreSCP: Association Aborted: it outlived its deadline of 2 s (" + peer + ")",
           "StoreSCP: Association Refused: its first PDU (type 0x04) is no association request (peer 127.0.0.1)",
           "StoreSCP: Association Refused: its association request of 5000000 bytes is longer than the 1048576 "
           "taken (peer 127.0.0.1)",
           "StoreSCP: Stored " + ExpectedName(small) + " (SOP Instance UID " + small.sop_uid + ") (" + peer + ")"})
    EXPECT_TRUE(program_log.Contains(line)) << line;
  for (const char* blame : {"Aborted by the peer", "DIMSE failure", "No presentation context"})
    EXPECT_FALSE(program_log.Contains(blame)) << "no line says: " << blame;
  EXPECT_EQ(errors, "") << "nothing of the receiver on standard error";
}

// The least transfer rate must not cut a slow network that keeps above it: an object that comes
// 100 bytes at a time, ten times faster than the least asked for, is stored whole.
TEST(StoreSCP, AnObjectArrivingSlowlyButAboveTheLeastRateIsStored) {
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Receiver().SetMinTransferBytes(100));
  ASSERT_TRUE(receiver.Receiver().SetMinTransferSeconds(2));
  ASSERT_TRUE(receiver.Start());
  TestObject object = MakeCT(9);
  object.rows = object.columns = 32;
  const std::string path = receiver.Base() / "slow.dcm";
  ASSERT_TRUE(WriteTestObject(object, path));
  DcmFileFormat file;
  ASSERT_TRUE(file.loadFile(path.c_str()).good());
  const std::string data = DataPdu(3, 2, DatasetBytes(*file.getDataset(), EXS_LittleEndianExplicit));

  LoopbackSocket sender(receiver.Port());
  ASSERT_TRUE(sender.Send(AssociateRequest("SLOWBUTFINE") + DataPdu(3, 3, CtStoreCommand(object.sop_uid))));
  for (std::size_t at = 0; at < data.size(); at += 100) {
    ASSERT_TRUE(sender.Send(data.substr(at, 100))) << "cut at byte " << at << " of " << data.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // 1,000 bytes a second
  }
  ASSERT_EQ(receiver.WaitForFiles(1).size(), 1u);
  EXPECT_EQ(receiver.StoredNames(), std::vector<std::string>{ExpectedName(object)});
}

}  // namespace store_scp_test

namespace store_scp_test {
// A C-STORE whose command set held 30,000 nested sequences (480 KB) ended the program in DCMTK's
// command reader, which recursed once per level. Now the command set is refused from its first
// fragment's header, past 1 KiB, with a line naming the peer; a data set of 20,000 nested
// sequences is refused by the structure check; the receiver then serves a sender.
TEST(StoreSCP, DeeplyNestedCommandAndDataSetsAreRefusedAndTheReceiverServesOn) {
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Start());
  {
    SCOPED_TRACE("a command set of 30,000 nested sequences");
    LoopbackSocket peer(receiver.Port());
    ASSERT_TRUE(peer.Send(AssociateRequest("NESTEDCOMMAND")));
    peer.Send(DataPdus(3, 3, CtStoreCommand("1.2.3") + NestedSequences(30000, false, false)));
    peer.ReadUntilClosed();
    EXPECT_TRUE(peer.ClosedByPeer());
    EXPECT_TRUE(receiver.Log().WaitFor("Association Aborted: a command set of at least 16"));
    EXPECT_TRUE(receiver.Log().WaitFor("more than the 1024 a command set may have (peer 127.0.0.1, calling AE "
                                       "title NESTEDCOMMAND, called AE title RODUVAZUVOR)"));
  }
  {
    SCOPED_TRACE("a data set of 20,000 nested sequences");
    const std::string uid = "1.2.826.0.1.3680043.2.1143.77";
    LoopbackSocket peer(receiver.Port());
    ASSERT_TRUE(peer.Send(AssociateRequest("NESTEDDATA")));
    const auto element = [](uint16_t group, uint16_t tag, const char* vr, const std::string& value) {
      return LittleEndian16(group) + LittleEndian16(tag) + vr + LittleEndian16(value.size()) + value;
    };
    const std::string dataset = element(0x0008, 0x0016, "UI", Even(UID_CTImageStorage)) +
                                element(0x0008, 0x0018, "UI", Even(uid)) + NestedSequences(20000, true, true);
    peer.Send(DataPdu(3, 3, CtStoreCommand(uid)) + DataPdus(3, 2, dataset));
    EXPECT_TRUE(receiver.Log().WaitFor("Store Request Refused (0xC000): damaged DICOM file"));
  }
  const std::string file = receiver.Base() / "after.dcm";
  ASSERT_TRUE(WriteTestObject(MakeCT(7), file));
  EXPECT_EQ(RunTool({"storescu", "-aec", "RODUVAZUVOR", "127.0.0.1", std::to_string(receiver.Port()), file}), 0);
  EXPECT_EQ(receiver.WaitForFiles(1).size(), 1u) << "a sender is served after both";
}

namespace {
// The program log's lines that hold every piece.
std::vector<std::string> LinesWith(const std::string& text, const std::vector<std::string>& pieces) {
  std::vector<std::string> found;
  for (const std::string& line : Split(text, '\n'))
    if (std::all_of(pieces.begin(), pieces.end(), [&](const std::string& piece) { return line.find(piece) != std::string::npos; }))
      found.push_back(line);
  return found;
}

// Sends the object on an association of the tests' client calling the title; the C-STORE's status.
int StoreObject(int port, const TestObject& object, const std::string& path, const std::string& calling) {
  AssociationRequest request;
  request.calling = calling;
  request.proposals = {{UID_CTImageStorage, kUncompressed}};
  TestAssociation association(port, request);
  DcmFileFormat file;
  if (!association.Accepted() || !WriteTestObject(object, path) || file.loadFile(path.c_str()).bad()) return -1;
  return association.Store(*file.getDataset(), object.sop_class, object.sop_uid);
}

// Uses up every descriptor the process may open while it lives (the limit lowered to at most 4096
// for the time), as a flood of connections does; gives them back when it goes.
class DescriptorsUsedUp {
 public:
  DescriptorsUsedUp() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 4096);
    setrlimit(RLIMIT_NOFILE, &lowered);
    for (int held = open("/dev/null", O_RDONLY | O_CLOEXEC); held >= 0; held = open("/dev/null", O_RDONLY | O_CLOEXEC))
      held_.push_back(held);
  }
  ~DescriptorsUsedUp() {
    for (const int held : held_) close(held);
    setrlimit(RLIMIT_NOFILE, &saved_);
  }
  // Gives one back, for the next descriptor the caller opens.
  void GiveBackOne() {
    close(held_.back());
    held_.pop_back();
  }

 private:
  rlimit saved_{};
  std::vector<int> held_;
};
}  // namespace

// Sends accepted while the program had no descriptor left were answered Out of Resources with no
// line, then or later, and lines held back were written late bearing the later time. Now each
// such refusal is a line naming its peer and the system's reason, held while the log cannot be
// opened and written once it can, bearing the time it happened.
TEST(StoreSCP, ASendRefusedForWantOfDescriptorsIsALineNamingItsPeerAndItsTime) {
  LogTail program_log;
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Start());
  AssociationRequest request;
  request.calling = "HONEST";
  request.proposals = {{UID_CTImageStorage, kUncompressed}};
  TestAssociation association(receiver.Port(), request);
  ASSERT_TRUE(association.Accepted());
  const TestObject object = MakeCT(21);
  const std::string path = receiver.Base() / "object.dcm";
  DcmFileFormat file;
  ASSERT_TRUE(WriteTestObject(object, path) && file.loadFile(path.c_str()).good());
  int status = 0;
  const int64_t refused_at = Now64();
  {
    DescriptorsUsedUp used_up;
    status = association.Store(*file.getDataset(), object.sop_class, object.sop_uid);
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));  // a line written later bears a later time
  }
  EXPECT_EQ(status, 0xA700);
  FlushReceiverLog();
  const std::vector<std::string> lines =
      LinesWith(program_log.Text(), {"StoreSCP: Store Request Refused (0xA700): cannot write the object into the "
                                     "storage folder " + receiver.Base() / "Scratch: too many open files (peer 127.0.0.1",
                                     "calling AE title HONEST"});
  ASSERT_EQ(lines.size(), 1u) << program_log.Text();
  EXPECT_LE(lines[0].substr(0, 19), FormatTime("%Y-%m-%d %H:%M:%S", refused_at + 1)) << "the time it happened";
  EXPECT_EQ(association.Store(*file.getDataset(), object.sop_class, object.sop_uid), 0) << "stored once they are back";
}

// An object sent again with other content (other pixels, a corrected name or position) replaced
// its file with only a "Stored" line. Now its line says it replaced the earlier file; sent again
// as it was, it is stored again as before, also from another AE title, which only the file's meta
// header names (it said "Replaced").
TEST(StoreSCP, AnObjectSentAgainWithOtherContentSaysItReplacedItsEarlierFile) {
  LogTail program_log;
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Start());
  TestObject object = MakeCT(31);
  const std::string first = receiver.Base() / "first.dcm";
  ASSERT_TRUE(WriteTestObject(object, first));
  object.seed = 32;  // other pixels under the same UIDs
  const std::string second = receiver.Base() / "second.dcm";
  ASSERT_TRUE(WriteTestObject(object, second));
  const std::string name = ExpectedName(object);
  const std::string stored = "StoreSCP: Stored " + name + " (SOP Instance UID " + object.sop_uid + ") (peer 127.0.0.1";
  const std::string replaced = "StoreSCP: Replaced " + name + " (SOP Instance UID " + object.sop_uid +
                               "): the earlier file of this object held other content (peer 127.0.0.1";
  struct Send {
    const char* what;
    std::string file;
    std::string calling;
    bool replaces;  // its line says "Replaced", not "Stored"
  };
  const std::vector<Send> sends = {
      {"the first time", first, "FIRSTSENDER", false},
      {"again as it was", first, "FIRSTSENDER", false},
      {"again as it was, from another AE title", first, "OTHERSENDER", false},
      {"with other pixels", second, "FIRSTSENDER", true},
      {"with those pixels again, from another AE title", second, "OTHERSENDER", false},
  };
  std::size_t stored_lines = 0;
  std::size_t replaced_lines = 0;
  for (std::size_t i = 0; i < sends.size(); ++i) {
    const Send& send = sends[i];
    EXPECT_EQ(RunTool({"storescu", "-aet", send.calling, "-aec", "RODUVAZUVOR", "127.0.0.1",
                       std::to_string(receiver.Port()), send.file}),
              0)
        << send.what;
    ASSERT_EQ(receiver.WaitForFiles(i + 1).size(), i + 1) << send.what;
    ++(send.replaces ? replaced_lines : stored_lines);
    const std::string text = program_log.Text();
    EXPECT_EQ(LinesWith(text, {stored}).size(), stored_lines) << send.what << "\n" << text;
    EXPECT_EQ(LinesWith(text, {replaced}).size(), replaced_lines) << send.what << "\n" << text;
    EXPECT_EQ(LinesWith(text, {send.replaces ? replaced : stored, "calling AE title " + send.calling}).empty(), false)
        << send.what;
  }
  EXPECT_EQ(BytesAfterMetaHeader(receiver.Storage() + name), BytesAfterMetaHeader(second)) << "the file holds the last";
}

// With a storage folder that could not be made (the program's folder read-only) the receiver
// listened and refused every object, saying so only in the log; on a full disk each refusal said
// "Cannot write to file". Now Start tells what keeps it from storing, with the system's reason,
// each refusal names that reason, and the receiver stores again once it can.
TEST(StoreSCP, AStorageFolderThatCannotBeMadeOrWrittenIsToldWithTheSystemsReason) {
  {
    LogTail program_log;
    ReceiverUnderTest receiver;
    receiver.Base().WriteFile("Blocked", "a file where a folder belongs");
    const std::string folder = receiver.Base() / "Blocked/Scratch";
    receiver.Receiver().SetStorageDirectory(folder + "/");
    ASSERT_TRUE(receiver.Start()) << "it listens all the same";
    EXPECT_EQ(receiver.Receiver().GetStorageProblem(), "cannot make the storage folder " + folder + ": not a directory");
    EXPECT_TRUE(program_log.Contains("cannot make the storage folder " + folder + ": not a directory"));
    EXPECT_EQ(StoreObject(receiver.Port(), MakeCT(41), receiver.Base() / "object.dcm", "BLOCKED"), 0xA700);
    EXPECT_TRUE(program_log.Contains("StoreSCP: Store Request Refused (0xA700): cannot write the object into the storage "
                                     "folder " + folder + ": not a directory (peer 127.0.0.1, calling AE title BLOCKED"))
        << program_log.Text();
  }
  {
    LogTail program_log;
    ReceiverUnderTest receiver;
    ASSERT_TRUE(receiver.Start());
    EXPECT_EQ(receiver.Receiver().GetStorageProblem(), "");
    // The first object's file is written onto a full device. (DCMTK's receive waits for more
    // after a failed write of an object's last fragment: the object takes several.)
    std::filesystem::create_symlink("/dev/full", receiver.Storage() + "incoming.1.part");
    TestObject object = MakeCT(42);
    object.rows = object.columns = 128;
    EXPECT_EQ(StoreObject(receiver.Port(), object, receiver.Base() / "object.dcm", "FULL"), 0xA700);
    EXPECT_TRUE(program_log.Contains("StoreSCP: Store Request Refused (0xA700): cannot write the object into the storage "
                                     "folder " + receiver.Base() / "Scratch: no space left on device (peer 127.0.0.1, "
                                     "calling AE title FULL"))
        << program_log.Text();
    EXPECT_EQ(StoreObject(receiver.Port(), MakeCT(43), receiver.Base() / "object.dcm", "FULL"), 0) << "once there is room";
  }
}
namespace {
// The mode bits of the path.
mode_t ModeOf(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Sets the process's umask while it lives.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : before_(umask(mask)) {}
  ~ScopedUmask() { umask(before_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t before_;
};
}  // namespace

// With the disk full at start, the storage folder could not be made; once room was made, the next
// object was still refused ("no such file or directory"), the folder made only after it. Now the
// folder is made before an object is refused for its absence: the next object is stored.
TEST(StoreSCP, OnceThereIsRoomOnAFullDiskTheNextObjectIsStored) {
  TempFolder senders_files;
  SmallFileSystem disk(64);
  VEXA_SKIP_UNLESS_MOUNTED(disk);
  // tmpfs counts its files apart from its bytes: a full one has no room for a folder either.
  ASSERT_EQ(mount("tmpfs", disk.Path().c_str(), "tmpfs", MS_REMOUNT, "size=64k,nr_inodes=16"), 0);
  disk.Fill();
  std::vector<std::string> spares;
  for (;;) {
    const std::string spare = disk / ("spare" + std::to_string(spares.size()));
    const int file = open(spare.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) break;
    close(file);
    spares.push_back(spare);
  }
  const ScopedBaseFolder in_base(disk.Path());
  LogTail program_log;
  auto receiver = std::make_shared<StoreSCP>();
  receiver->SetPort(0);
  receiver->SetStorageDirectory(disk / "Scratch/");
  ASSERT_TRUE(receiver->Start());
  EXPECT_EQ(receiver->GetStorageProblem(), "cannot make the storage folder " + disk / "Scratch" + ": no space left on device");

  for (const std::string& spare : spares) unlink(spare.c_str());
  unlink((disk / "filler").c_str());
  EXPECT_EQ(StoreObject(receiver->BoundPort(), MakeCT(44), senders_files / "object.dcm", "AFTERFULL"), 0)
      << program_log.Text();
  EXPECT_EQ(ModeOf(disk / "Scratch"), 0700u);
  receiver.reset();
}

// A connection the program had no descriptor left for waited with no line (a sender was held 36 s,
// and those that gave up were named nowhere). Now it is refused at once with an A-ASSOCIATE-RJ
// (transient, local limit exceeded) and a line naming its peer and the reason.
TEST(StoreSCP, AConnectionTheProgramHasNoDescriptorForIsRefusedAtOnceWithALine) {
  LogTail program_log;
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Start());
  std::string answer;
  {
    DescriptorsUsedUp used_up;
    used_up.GiveBackOne();  // for the sender's own connection
    LoopbackSocket sender(receiver.Port(), "127.0.0.9");
    ASSERT_TRUE(sender.Connected());
    sender.Send(AssociateRequest("NODESCRIPTOR"));
    answer = sender.ReadUntilClosed();
  }
  const std::string kLocalLimitReject{'\x03', '\0', '\0', '\0', '\0', '\x04', '\0', '\x02', '\x03', '\x02'};
  EXPECT_EQ(answer, kLocalLimitReject) << "an A-ASSOCIATE-RJ, transient, local limit exceeded";
  FlushReceiverLog();
  EXPECT_EQ(LinesWith(program_log.Text(), {"StoreSCP: Association Refused: the program has no descriptor left for it "
                                           "(too many open files) (peer 127.0.0.9)"})
                .size(),
            1u)
      << program_log.Text();
  EXPECT_EQ(Echo(receiver.Port()), 0) << "served again once descriptors are back";
}

// Received objects and their folder were readable by every account under the usual umask 022, and
// writable too under 000 (the folder made 0755). Now the folder is 0700 and each object 0600
// whatever the umask, also when the folder was there with other bits.
TEST(StoreSCP, ReceivedObjectsAndTheirFolderAreTheRunningAccountsAloneWhateverTheUmask) {
  struct Case {
    mode_t umask;
    bool folder_there;  // made beforehand, open to all, with a file in it
  };
  for (const Case& c : {Case{000, false}, Case{022, false}, Case{000, true}, Case{077, false}}) {
    SCOPED_TRACE("umask " + FormatString("%03o", static_cast<unsigned>(c.umask)) +
                 (c.folder_there ? ", the folder there before" : ""));
    const ScopedUmask mask(c.umask);
    ReceiverUnderTest receiver;
    if (c.folder_there) {
      receiver.Base().MakeFolder("Scratch");
      receiver.Base().WriteFile("Scratch/left.dcm", "left from before");
      ASSERT_EQ(chmod(receiver.Storage().c_str(), 0777), 0);
    }
    ASSERT_TRUE(receiver.Start());
    EXPECT_EQ(ModeOf(receiver.Storage()), 0700u);
    const TestObject object = MakeCT(61);
    EXPECT_EQ(StoreObject(receiver.Port(), object, receiver.Base() / "object.dcm", "MODES"), 0);
    ASSERT_EQ(receiver.WaitForFiles(1).size(), 1u);
    EXPECT_EQ(ModeOf(receiver.Storage() + ExpectedName(object)), 0600u);
  }
}
}  // namespace store_scp_test
