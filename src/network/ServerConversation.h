// network/ServerConversation.h
// What the server link and the updater say to the company's servers and what they rely on in the
// answers, in one place for the client and for whatever server stands at the other end (the demo
// server speaks the same texts). Texts of the link carry no terminating zero; the updater's do.
// Pure; any thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace conversation {

// Server link.
constexpr const char* kKeepAliveRequest = "Fall in: ";                  // + the local address
constexpr const char* kKeepAliveAnswerPrefix = "Vexa server is up - ";  // then the server's text
constexpr std::size_t kKeepAliveAnswerPrefixLength = 20;
constexpr const char* kSeedRequest = "Do it better, faster, stronger: ";    // + a decimal number
constexpr const char* kSeedAnswerHead = "Work it harder, make it better:";  // then the seed
constexpr std::size_t kSeedAnswerHeadLength = 31;
constexpr const char* kTextRequest = "Sending UID: ";                 // + a structure UID
constexpr const char* kDrawFileListRequest = "Get Draw File List: ";  // + the user name
constexpr const char* kSendFileRequest = "Sending File: ";            // + a file name
constexpr const char* kSendAwayAnswer = "Send Away";
constexpr const char* kGetFileRequest = "Getting File: ";  // + a file name
constexpr const char* kSendingAnswer = "Sending: ";        // + the file name asked for
constexpr const char* kNoFileAnswer = "No File On Record.";
constexpr const char* kGoodbye = "Goodbye.";

// Updater.
constexpr const char* kLogInRequest = "Log Into This: ";  // + the local address
constexpr const char* kWelcomeAnswer = "Welcome, Vexa";   // exactly 13 characters
constexpr const char* kGetFilesRequest = "Get Files";
constexpr const char* kGetModulesRequest = "Get Modules";
constexpr const char* kCountAnswerHead = "Count is:";  // 9 characters, then a decimal count
constexpr const char* kSendingLogsRequest = "Sending Logs";
constexpr const char* kUpdaterGoodbye = "Goodbye";

// The keep-alive answer is proper when it begins with the prefix; serverText is what follows.
bool ReadKeepAliveAnswer(const std::string& answer, std::string& serverText);

enum class SeedAnswer { kShort, kNoNumber, kSeed };
// The seed answer: at least 31 characters, the first 31 not examined, the rest read as a decimal
// number (leading white space and a sign allowed, what follows the digits ignored; the 32-bit value
// wraps). tail is the part from index 31 ("" when short).
SeedAnswer ReadSeedAnswer(const std::string& answer, std::string& tail, int32_t& seed);

// A request number for the seed exchange: unpredictable, drawn from no other generator's state.
int32_t MakeSeedRequestNumber();

}  // namespace conversation
