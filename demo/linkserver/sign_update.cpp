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
#include <filesystem>
#include <fstream>
#include <string>

#include "core/CommandLineTool.h"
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

const CommandLineTool tool("vexa-sign-update", PrintUsage);

int Run(int argc, char** argv) {
  if (tool.AnswersHelp(argc, argv)) return 0;
  const std::string first = argc > 1 ? argv[1] : "";
  const bool newKey = first == "--new-key";
  const bool counted = newKey ? argc == 3 : argc == 3 || argc == 4;
  if (!counted) return tool.WrongUse("not the arguments of either use");
  if (!newKey && first.rfind("-", 0) == 0) return tool.UnknownOption(first);
  const std::string keyFile = argv[2];
  if (newKey) {
    std::string secret, open;
    if (!GenerateUpdateKeyPair(secret, open)) return tool.Fail("no key pair could be made");
    std::ofstream out(keyFile, std::ios::trunc);
    out << "private " << secret << "\npublic " << open << "\n";
    out.close();
    chmod(keyFile.c_str(), 0600);  // the private half stays with its owner
    return out ? 0 : tool.Fail(keyFile + " could not be written");
  }
  int64_t version = 1;
  if (argc == 4 && (!ParseWholeNumber(argv[3], &version) || version < 1))
    return tool.WrongUse("VERSION " + std::string(argv[3]) + ": expected a whole number from 1");
  std::error_code error;
  if (!std::filesystem::is_directory(first, error)) return tool.Fail(first + ": no such folder");
  std::ifstream in(keyFile);
  if (!in) return tool.Fail(keyFile + ": cannot be read");
  std::string word, secret;
  while (in >> word)
    if (word == "private") in >> secret;
  if (secret.empty()) return tool.Fail(keyFile + ": holds no private key");
  if (!linkserver::SignUpdateFolder(first, secret, version))
    return tool.Fail("cannot sign " + first + " with the key in " + keyFile);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return tool.Run(Run, argc, argv); }
