// network/WinsockDirectory.h
// A folder tree over an established link, never scrambled: the sender sends the number of its
// sub-folders, their names one packet each, the number of its files, then each file by the file
// exchange of WinsockFile with the fold on, so that files the receiver holds already are not sent
// again. The receiver answers nothing outside the file exchanges. Names are the naming function's
// results for the local paths; the receiver checks every one (network/ReceivedName.h). Both run
// on the caller's thread and block; the caller owns the socket and ends its conversation with the
// peer after a false result.
#pragma once

#include <string>

#include "network/WinsockFile.h"
#include "platform/TcpSocket.h"

namespace WinsockDirectory {

// folder ends with "/". With recursive, the listing enters the sub-folders (core/FileList.h).
// Files for which leave_out (when given) is true are not sent. True when every packet went out
// and every file exchange succeeded.
bool SendDirectory(platform::SocketHandle socket, const std::string& folder, bool recursive,
                   RemoteNameFunction naming, const std::string& a, const std::string& b,
                   bool (*leave_out)(const std::string& path) = nullptr);
// Receives what SendDirectory sends into the base folder; folder and label only name it in the
// log. True when everything arrived; an unreadable count, a refused name or a failed file is false.
// With a judge (WinsockFile::Recv), it decides every file, and the folder names are checked but
// not made: the files it takes make their own, so that only what it takes lands on disk.
bool RecvDirectory(platform::SocketHandle socket, const std::string& folder,
                   const std::string& label, const std::string& base_folder,
                   const FileOfferJudge& judge = nullptr);

// A count packet's text: blanks around it allowed, digits read up to the first other character;
// false when it holds no leading number.
bool ReadCount(const std::string& text, int32_t& count);

}  // namespace WinsockDirectory
