// The file requests of WinsockClient: an upload after "Send Away", a fetch after "Sending: ".
#include "core/Log.h"
#include "network/ServerConversation.h"
#include "network/WinsockClient.h"

std::string WinsockClient::WaitForAnswer() {
  // One receive: after a time-out or a broken read the stream's position is unknown, so a retry
  // could only misread it; the caller drops the connection and makes it again.
  std::string answer;
  return ReceiveText(answer) ? answer : "";
}

bool WinsockClient::SendFile(const std::string& name, RemoteNameFunction naming,
                             const std::string& second, const std::string& third) {
  if (!SendText(conversation::kSendFileRequest + name)) {
    LogTagged(logPrefix_, ErrorCode(platform::LastSocketError()));
    MakeAgain();
    return false;
  }
  if (WaitForAnswer() != conversation::kSendAwayAnswer) {
    LOG_FAILURE("WinsockClient::SendFile", "Unintelligible Response");
    MakeAgain();
    return false;
  }
  WinsockFile file;
  if (file.Send(socket_, false, naming, name, second, third)) return true;
  LOG_FAILURE("WinsockClient::SendFile", "Failed Sending File: " + ErrorCode(platform::LastSocketError()));
  MakeAgain();
  return false;
}

bool WinsockClient::GetFile(const std::string& name, const std::string& base_folder) {
  if (!SendText(conversation::kGetFileRequest + name)) {
    LOG_FAILURE("WinsockClient::GetFile", ErrorCode(platform::LastSocketError()));
    MakeAgain();
    return false;
  }
  Log(conversation::kGetFileRequest + name);
  const std::string answer = WaitForAnswer();
  if (answer == conversation::kSendingAnswer + name) {
    WinsockFile file;
    if (file.Recv(socket_, false, base_folder, name)) return true;
    LOG_FAILURE("WinsockClient::GetFile", "Failed Getting File " + ErrorCode(platform::LastSocketError()));
  } else if (answer == conversation::kNoFileAnswer) {
    LOG_FAILURE("WinsockClient::GetFile", "");
    return false;
  } else {
    LOG_FAILURE("WinsockClient::GetFile", "");
  }
  MakeAgain();
  return false;
}
