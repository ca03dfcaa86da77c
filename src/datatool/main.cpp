// vexa-datatool: makes and checks the program's data files from the shell. It scrambles and
// descrambles with the data-file keystream, enciphers and deciphers with AES, packs and unpacks
// compressed records, and prints SHA-1 and SHA-256 digests. The keys are the program's: the
// settings file Viewer/datakeys.cfg beside the executable (or --keys FILE), else the built-in ones.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/AesCipher.h"
#include "core/CompressedBuffer.h"
#include "core/DataKeys.h"
#include "core/Encryptor.h"
#include "core/File.h"
#include "core/FileHelpers.h"
#include "core/Paths.h"
#include "core/SHA1.h"
#include "core/SHA2.h"
#include "core/StringHelpers.h"
#include "datatool/DicomFolderReport.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

namespace {
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char kUsageText[] =
    "usage: vexa-datatool [--keys FILE] COMMAND ARGUMENTS\n"
    "       vexa-datatool --help | -h\n"
    "  scramble IN OUT       OUT = the 10-byte header, then IN scrambled with the data-file keystream\n"
    "  descramble IN OUT     OUT = the body of the scrambled file IN, descrambled\n"
    "  encipher IN OUT [AES] OUT = IN padded with zeros to whole 16-byte blocks, enciphered\n"
    "  decipher IN OUT [AES] OUT = IN deciphered (whole blocks; the padding stays)\n"
    "  pack IN OUT           OUT = one compressed record holding IN\n"
    "  unpack IN OUT         OUT = the bytes of the compressed record IN\n"
    "  sha1 FILE...          print each file's SHA-1\n"
    "  sha256 FILE...        print each file's SHA-256\n"
    "  keys                  print the settings file of the keys in use\n"
    "  dicom PATH            file the DICOM file PATH, or every one below the folder PATH, as the import\n"
    "                        does; print each series (UID, modality, size, spacing, values, images, or\n"
    "                        why it gives no volume) and each skipped file with the reason\n"
    "AES options (default: the element-file key, chained):\n"
    "  --key HEX             32, 48 or 64 hexadecimal digits\n"
    "  --chaining HEX        32 hexadecimal digits\n"
    "  --mode N              1 chains the blocks; any other number enciphers each block alone\n"
    "Keys: FILE, else Viewer/datakeys.cfg beside this program, else the built-in keys.\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "vexa-datatool: %s\n", message.c_str());
  return kFailed;
}

int Usage() {
  std::fputs(kUsageText, stderr);
  return kUsage;
}

// A wrong use: what is wrong, then the usage.
int WrongUse(const std::string& message) {
  std::fprintf(stderr, "vexa-datatool: %s\n", message.c_str());
  return Usage();
}

bool ReadInput(const std::string& path, std::vector<uint8_t>& bytes) {
  if (!FileExists(path)) return false;
  bytes = ReadFileBytes(path);
  return bytes.size() == FileSizeOf(path);
}

int WriteOutput(const std::string& path, const uint8_t* bytes, std::size_t count) {
  File file;
  if (count > 0 && file.Put(bytes, static_cast<uint32_t>(count)) != BufferResult::Success)
    return Fail(path + ": " + UIntToString(static_cast<uint32_t>(count)) + " bytes do not fit into memory");
  const BufferResult result = file.Save(path);
  if (result != BufferResult::Success) return Fail(path + ": cannot be written (" + BufferResultName(result) + ")");
  return kOk;
}

int WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes) {
  return WriteOutput(path, bytes.data(), bytes.size());
}

using Arguments = std::vector<std::string>;

int Scramble(const Arguments& args) {
  std::vector<uint8_t> body;
  if (!ReadInput(args[0], body)) return Fail(args[0] + ": cannot be read");
  const std::string& header = Encryptor::CurrentKeys().header;
  std::vector<uint8_t> stream(header.begin(), header.end());
  stream.insert(stream.end(), body.begin(), body.end());
  Encryptor::ResetKeystream();
  Encryptor::Decrypt(stream.data() + kStreamHeaderSize, static_cast<int32_t>(body.size()));
  return WriteOutput(args[1], stream);
}

int Descramble(const Arguments& args) {
  File file;
  if (!FileExists(args[0]) || (FileSizeOf(args[0]) > 0 && file.Load(args[0]) != BufferResult::Success))
    return Fail(args[0] + ": cannot be read");
  if (file.Size() < kStreamHeaderSize)
    return Fail(args[0] + ": " + UIntToString(file.Size()) + " bytes, shorter than the 10-byte header");
  if (Encryptor::Reset(file) != BufferResult::Success) return Fail(args[0] + ": out of memory");
  if (file.Size() > kStreamHeaderSize) file.DecryptRemaining();
  return WriteOutput(args[1], file.Data() + kStreamHeaderSize, file.Size() - kStreamHeaderSize);
}

// The AES options after IN and OUT; false with a message on a bad one.
bool ReadAesOptions(const Arguments& args, std::string& key, std::string& chaining, int32_t& mode) {
  key = ElementKeyText();
  chaining = ElementChainingText();
  mode = AesCipher::kChained;
  for (std::size_t i = 2; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) {
      Fail(args[i] + " needs a value");
      return false;
    }
    if (args[i] == "--key") {
      key = args[i + 1];
    } else if (args[i] == "--chaining") {
      chaining = args[i + 1];
    } else if (args[i] == "--mode" && IsInteger(args[i + 1]) && IntToString(ToInt(args[i + 1])) == args[i + 1]) {
      mode = ToInt(args[i + 1]);
    } else {
      Fail("unknown option or value: " + args[i] + " " + args[i + 1]);
      return false;
    }
  }
  return true;
}

int RunCipher(const Arguments& args, bool encipher) {
  std::string key, chaining;
  int32_t mode = 0;
  if (!ReadAesOptions(args, key, chaining, mode)) return Usage();
  std::vector<uint8_t> data, result;
  if (!ReadInput(args[0], data)) return Fail(args[0] + ": cannot be read");
  if (!encipher && data.size() % 16 != 0)
    return Fail(args[0] + ": " + UIntToString(static_cast<uint32_t>(data.size())) + " bytes, not whole 16-byte blocks");
  const AesCipher aes(key, chaining, mode);
  if (!aes.Ready()) return Fail("the key needs 32, 48 or 64 hexadecimal digits and the chaining block 32");
  if (!(encipher ? aes.EncryptBuffer(data, result) : aes.DecryptBuffer(data, result))) return Fail("cipher failed");
  return WriteOutput(args[1], result);
}

int Encipher(const Arguments& args) { return RunCipher(args, true); }
int Decipher(const Arguments& args) { return RunCipher(args, false); }

int Pack(const Arguments& args) {
  std::vector<uint8_t> bytes;
  if (!ReadInput(args[0], bytes)) return Fail(args[0] + ": cannot be read");
  const CompressedBuffer record = CompressedBuffer::Compress(bytes.data(), bytes.size());
  if (!bytes.empty() && record.compressed_length < 0) return Fail(args[0] + ": compression failed");
  std::ostringstream out;
  if (!record.Write(out)) return Fail(args[0] + ": the packed form cannot be written");
  const std::string form = out.str();
  return WriteOutput(args[1], reinterpret_cast<const uint8_t*>(form.data()), form.size());
}

int Unpack(const Arguments& args) {
  std::ifstream in(args[0], std::ios::binary);
  if (!FileExists(args[0]) || !in.is_open()) return Fail(args[0] + ": cannot be read");
  const CompressedBuffer record = CompressedBuffer::Read(in);
  if (record.data.empty()) return Fail(args[0] + ": no bytes unpacked (an empty or damaged record)");
  return WriteOutput(args[1], record.data);
}

template <typename Digest>
int PrintDigests(const Arguments& args) {
  int status = kOk;
  for (const std::string& path : args) {
    Digest digest;
    if (!FileExists(path) || !digest.UpdateFromFile(path)) {
      status = Fail(path + ": cannot be read");
      continue;
    }
    digest.Final();
    std::printf("%s  %s\n", digest.HexDigest().c_str(), path.c_str());
  }
  return status;
}

int PrintDicomFolder(const Arguments& args) {
  const platform::PathKind kind = platform::ExaminePath(args[0]).kind;
  if (kind != platform::PathKind::kFolder && kind != platform::PathKind::kFile)
    return Fail(args[0] + ": no such file or folder");
  PrintDicomFolderReport(args[0], stdout);
  return kOk;
}

int PrintKeys(const Arguments&) {
  std::fputs(DataKeysText(CurrentDataKeys()).c_str(), stdout);
  return kOk;
}

struct Command {
  const char* name;
  std::size_t least_arguments;
  std::size_t most_arguments;
  int (*run)(const Arguments& args);
};

const Command kCommands[] = {
    {"scramble", 2, 2, Scramble},
    {"descramble", 2, 2, Descramble},
    {"encipher", 2, 8, Encipher},
    {"decipher", 2, 8, Decipher},
    {"pack", 2, 2, Pack},
    {"unpack", 2, 2, Unpack},
    {"sha1", 1, static_cast<std::size_t>(-1), PrintDigests<SHA1>},
    {"sha256", 1, static_cast<std::size_t>(-1), PrintDigests<SHA2>},
    {"keys", 0, 0, PrintKeys},
    {"dicom", 1, 1, PrintDicomFolder},
};
// "2", "at least 1" or "2 to 8".
std::string ArgumentCountText(const Command& command) {
  const std::string least = UIntToString(static_cast<uint32_t>(command.least_arguments));
  if (command.most_arguments == command.least_arguments) return least;
  if (command.most_arguments == static_cast<std::size_t>(-1)) return "at least " + least;
  return least + " to " + UIntToString(static_cast<uint32_t>(command.most_arguments));
}
}  // namespace

int main(int argc, char** argv) {
  Arguments args(argv + 1, argv + argc);
  std::string keys_path = DirectoryOf(platform::ExecutablePath()) + "/" + kDataKeysPath;
  if (args.size() >= 2 && args[0] == "--keys") {
    keys_path = args[1];
    if (!FileExists(keys_path)) return Fail(keys_path + ": cannot be read");
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return Usage();
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsageText, stdout);
    return kOk;
  }

  std::vector<std::string> problems;
  LoadDataKeys(keys_path, &problems);
  for (const std::string& problem : problems) std::fprintf(stderr, "vexa-datatool: %s\n", problem.c_str());
  if (!problems.empty()) return kFailed;

  const std::string name = args[0];
  args.erase(args.begin());
  for (const Command& command : kCommands) {
    if (name != command.name) continue;
    if (args.size() < command.least_arguments || args.size() > command.most_arguments)
      return WrongUse(name + ": " + UIntToString(static_cast<uint32_t>(args.size())) +
                      " arguments, expected " + ArgumentCountText(command));
    return command.run(args);
  }
  return WrongUse(name + ": not a command it knows");
}
