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
#include <sstream>
#include <string>
#include <vector>

#include "core/CommandLineTool.h"
#include "core/SettingsTable.h"
#include "core/ToolFiles.h"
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

// An Ed25519 private key of 32 bytes, written as hexadecimal digits.
constexpr std::size_t kPrivateKeyDigits = 64;

// Why the key file's private key cannot be one, without showing any of it: "" when it can.
std::string KeyDamage(const std::string& hex) {
  const std::size_t wrong = hex.find_first_not_of("0123456789abcdefABCDEF");
  if (wrong != std::string::npos)
    return "the key is damaged: its character " + std::to_string(wrong + 1) +
           " is not a hexadecimal digit";
  if (hex.size() != kPrivateKeyDigits)
    return "the key is damaged: " + std::to_string(hex.size()) + " hexadecimal digits, expected " +
           std::to_string(kPrivateKeyDigits);
  return "";
}

// Writes a fresh key pair into the key file, readable by its owner alone; the exit status.
int WriteNewKey(const std::string& keyFile) {
  std::string secret, open;
  if (!GenerateUpdateKeyPair(secret, open)) return tool.Fail(keyFile, "no key pair could be made");
  const std::string text = "private " + secret + "\npublic " + open + "\n";
  if (const std::string why = WriteAllBytes(keyFile, text.data(), text.size()); !why.empty())
    return tool.Fail(keyFile, why);
  chmod(keyFile.c_str(), 0600);  // the private half stays with its owner
  return 0;
}

int Run(int argc, char** argv) {
  if (tool.AnswersHelp(argc, argv)) return 0;
  const std::string first = argc > 1 ? argv[1] : "";
  const bool newKey = first == "--new-key";
  const bool counted = newKey ? argc == 3 : argc == 3 || argc == 4;
  if (!counted) return tool.WrongUse("not the arguments of either use");
  if (!newKey && first.rfind("-", 0) == 0) return tool.UnknownOption(first);
  const std::string keyFile = argv[2];
  if (newKey) return WriteNewKey(keyFile);
  int64_t version = 1;
  if (argc == 4 && (!ParseWholeNumber(argv[3], &version) || version < 1))
    return tool.WrongUse("VERSION " + std::string(argv[3]) + ": expected a whole number from 1");
  std::error_code error;
  if (!std::filesystem::is_directory(first, error)) return tool.Fail(first, "no such folder");
  std::vector<uint8_t> keyText;
  if (const std::string why = ReadAllBytes(keyFile, keyText); !why.empty())
    return tool.Fail(keyFile, why);
  std::istringstream in(std::string(keyText.begin(), keyText.end()));
  std::string word, secret;
  while (in >> word)
    if (word == "private") in >> secret;
  if (secret.empty()) return tool.Fail(keyFile, "holds no private key");
  if (const std::string damage = KeyDamage(secret); !damage.empty())
    return tool.Fail(keyFile, damage);
  linkserver::SigningFailure failure;
  if (!linkserver::SignUpdateFolder(first, secret, version, &failure))
    return tool.Fail(failure.path, failure.reason);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return tool.Run(Run, argc, argv); }
