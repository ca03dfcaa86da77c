// vexa-sign-update: signs an update folder for the update service of the demo.
//   vexa-sign-update --new-key KEYFILE   writes a fresh key pair ("private <hex>", "public <hex>")
//   vexa-sign-update FOLDER KEYFILE [VERSION]
//                                        writes FOLDER/update.manifest of that version (default 1,
//                                        a whole number; the program installs only versions above
//                                        the one it has), signed with the key
// The build makes a test key this way; it is never committed. The program trusts an update only
// when its UpdatePublicKey setting holds the key's public half.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/SettingsTable.h"
#include "linkserver/UpdateService.h"
#include "network/UpdateManifest.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s --new-key KEYFILE | %s FOLDER KEYFILE [VERSION]\n", argv[0],
                 argv[0]);
    return 2;
  }
  const std::string first = argv[1];
  const std::string keyFile = argv[2];
  if (first == "--new-key") {
    std::string secret, open;
    if (!GenerateUpdateKeyPair(secret, open)) return 1;
    std::ofstream out(keyFile, std::ios::trunc);
    out << "private " << secret << "\npublic " << open << "\n";
    out.close();
    chmod(keyFile.c_str(), 0600);  // the private half stays with its owner
    return out ? 0 : 1;
  }
  int64_t version = 1;
  if (argc == 4 && (!ParseWholeNumber(argv[3], &version) || version < 1)) {
    std::fprintf(stderr, "VERSION %s: expected a whole number from 1\n", argv[3]);
    return 2;
  }
  std::ifstream in(keyFile);
  std::string word, secret;
  while (in >> word)
    if (word == "private") in >> secret;
  if (secret.empty() || !linkserver::SignUpdateFolder(first, secret, version)) {
    std::fprintf(stderr, "cannot sign %s with the key in %s\n", first.c_str(), keyFile.c_str());
    return 1;
  }
  return 0;
}
