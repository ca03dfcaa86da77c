// vexa-sign-update: signs an update folder for the update service of the demo.
//   vexa-sign-update --new-key KEYFILE   writes a fresh key pair ("private <hex>", "public <hex>")
//   vexa-sign-update FOLDER KEYFILE [VERSION]
//                                        writes FOLDER/update.manifest of that version (default 1,
//                                        a whole number; the program installs only versions above
//                                        the one it has), signed with the key
//   vexa-sign-update --help | -h
// The build makes a test key this way; it is never committed. The program trusts an update only
// when its UpdatePublicKey setting holds the key's public half.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/SettingsTable.h"
#include "linkserver/UpdateService.h"
#include "network/UpdateManifest.h"

namespace {

void PrintUsage(std::FILE* to) {
  std::fputs(
      "usage: vexa-sign-update --new-key KEYFILE\n"
      "       vexa-sign-update FOLDER KEYFILE [VERSION]\n"
      "       vexa-sign-update --help | -h\n"
      "--new-key writes a fresh key pair into KEYFILE (\"private <hex>\", \"public <hex>\").\n"
      "Otherwise writes FOLDER/update.manifest of VERSION (a whole number from 1, default 1;\n"
      "the program installs only versions above the one it has), signed with the private key\n"
      "of KEYFILE. The program trusts it only when its UpdatePublicKey setting holds the\n"
      "public key.\n",
      to);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    PrintUsage(stdout);
    return 0;
  }
  const std::string first = argc > 1 ? argv[1] : "";
  const bool newKey = first == "--new-key";
  const bool counted = newKey ? argc == 3 : argc == 3 || argc == 4;
  if (!counted || (!newKey && first.rfind("-", 0) == 0)) {
    const std::string wrong =
        !counted ? "not the arguments of either use" : first + ": not an option it knows";
    std::fprintf(stderr, "vexa-sign-update: %s\n", wrong.c_str());
    PrintUsage(stderr);
    return 2;
  }
  const std::string keyFile = argv[2];
  if (newKey) {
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
    std::fprintf(stderr, "vexa-sign-update: VERSION %s: expected a whole number from 1\n", argv[3]);
    PrintUsage(stderr);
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
