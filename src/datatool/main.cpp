// vexa-datatool: makes and checks the program's data files from the shell. It scrambles and
// descrambles with the data-file keystream, enciphers and deciphers with AES, packs and unpacks
// compressed records, and prints SHA-1 and SHA-256 digests. The keys are the program's: the
// settings file Viewer/datakeys.cfg beside the executable (or --keys FILE), else the built-in ones.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/AesCipher.h"
#include "core/CommandLineTool.h"
#include "core/CompressedBuffer.h"
#include "core/DataKeys.h"
#include "core/Encryptor.h"
#include "core/Paths.h"
#include "core/SHA1.h"
#include "core/SHA2.h"
#include "core/StringHelpers.h"
#include "core/ToolFiles.h"
#include "datatool/DicomFolderReport.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

namespace {
constexpr int kOk = 0;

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

void PrintUsage(std::FILE* to) { std::fputs(kUsageText, to); }
const CommandLineTool tool("vexa-datatool", PrintUsage);

int WriteOutput(const std::string& path, const uint8_t* bytes, std::size_t count) {
  if (const std::string why = WriteAllBytes(path, bytes, count); !why.empty())
    return tool.Fail(path, why);
  return kOk;
}

int WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes) {
  return WriteOutput(path, bytes.data(), bytes.size());
}

using Arguments = std::vector<std::string>;

// Puts the current keys' header in front unscrambled and runs only the bytes behind it through the
// keystream. Descramble makes the same Decrypt call to get them back, so a change to the steps
// here has to be made there as well.
int Scramble(const Arguments& args) {
  std::vector<uint8_t> body;
  if (const std::string why = ReadAllBytes(args[0], body); !why.empty())
    return tool.Fail(args[0], why);
  const std::string& header = Encryptor::CurrentKeys().header;
  std::vector<uint8_t> stream(header.begin(), header.end());
  stream.insert(stream.end(), body.begin(), body.end());
  // Restarted so that the first body byte meets the start of the keystream, as it does in
  // Descramble; otherwise the two would not match.
  Encryptor::ResetKeystream();
  // The header must be kStreamHeaderSize bytes long: the count is that of the body alone, so a
  // shorter header would let the call run past the end of stream.
  Encryptor::Decrypt(stream.data() + kStreamHeaderSize, static_cast<int32_t>(body.size()));
  return WriteOutput(args[1], stream);
}

int Descramble(const Arguments& args) {
  std::vector<uint8_t> stream;
  if (const std::string why = ReadAllBytes(args[0], stream); !why.empty())
    return tool.Fail(args[0], why);
  // Keeps the iterator below within the vector. Exactly 10 bytes are enough: the body is then
  // empty, and so is OUT.
  if (stream.size() < kStreamHeaderSize)
    return tool.Fail(args[0], UIntToString(static_cast<uint32_t>(stream.size())) +
                                  " bytes, shorter than the 10-byte header");
  std::vector<uint8_t> body(stream.begin() + kStreamHeaderSize, stream.end());
  Encryptor::ResetKeystream();
  Encryptor::Decrypt(body.data(), static_cast<int32_t>(body.size()));
  return WriteOutput(args[1], body);
}

// The AES options after IN and OUT; "" when they are given rightly, else what is wrong.
std::string ReadAesOptions(const Arguments& args, std::string& key, std::string& chaining,
                           int32_t& mode) {
  // The defaults go in first, so an option replaces only its own part, and of an option given
  // twice the last value counts.
  key = ElementKeyText();
  chaining = ElementChainingText();
  mode = AesCipher::kChained;
  for (std::size_t i = 2; i < args.size(); i += 2) {
    const std::string& option = args[i];
    if (option != "--key" && option != "--chaining" && option != "--mode")
      return option + ": not an option it knows";
    // Without this, an option at the end, as in IN OUT --key, would have args[i + 1] read past the
    // last argument.
    if (i + 1 == args.size()) return option + ": expected a value after it";
    const std::string& value = args[i + 1];
    if (option == "--key") {
      if (!AesCipher::IsKeyText(value))
        return option + " " + value + ": expected 32, 48 or 64 hexadecimal digits";
      key = value;
    } else if (option == "--chaining") {
      if (!AesCipher::IsChainingText(value))
        return option + " " + value + ": expected 32 hexadecimal digits";
      chaining = value;
    } else if (IsInteger(value) && IntToString(ToInt(value)) == value) {
      // Only a number that comes back from the integer as the same text gets here: 007 would come
      // back as 7 and is refused.
      mode = ToInt(value);
    } else {
      return option + " " + value + ": expected a whole number";
    }
  }
  return "";
}

// The options are read before IN, so a wrong command line is told as wrong use without a file
// being touched.
int RunCipher(const Arguments& args, bool encipher) {
  std::string key, chaining;
  int32_t mode = 0;
  if (const std::string wrong = ReadAesOptions(args, key, chaining, mode); !wrong.empty())
    return tool.WrongUse(wrong);
  std::vector<uint8_t> data, result;
  if (const std::string why = ReadAllBytes(args[0], data); !why.empty())
    return tool.Fail(args[0], why);
  // Deciphering needs whole blocks: 40 bytes leave 8 over and are refused, 48 pass. Enciphering is
  // not held to this, as it pads IN.
  if (!encipher && data.size() % 16 != 0)
    return tool.Fail(args[0], UIntToString(static_cast<uint32_t>(data.size())) +
                                  " bytes, not whole 16-byte blocks");
  const AesCipher aes(key, chaining, mode);
  const char* done = encipher ? "cannot be enciphered" : "cannot be deciphered";
  // Values given as options were checked by ReadAesOptions; the default key and chaining text were
  // not, so a bad one shows up here.
  if (!aes.Ready())
    return tool.Fail(args[0], std::string(done) +
                                  ": the key needs 32, 48 or 64 hexadecimal digits and the "
                                  "chaining block 32");
  if (!(encipher ? aes.EncryptBuffer(data, result) : aes.DecryptBuffer(data, result)))
    return tool.Fail(args[0], done);
  return WriteOutput(args[1], result);
}

int Encipher(const Arguments& args) { return RunCipher(args, true); }
int Decipher(const Arguments& args) { return RunCipher(args, false); }

int Pack(const Arguments& args) {
  std::vector<uint8_t> bytes;
  if (const std::string why = ReadAllBytes(args[0], bytes); !why.empty())
    return tool.Fail(args[0], why);
  const CompressedBuffer record = CompressedBuffer::Compress(bytes.data(), bytes.size());
  // A negative length counts as failure only when there was something to compress; an empty IN
  // goes on and is written as a record.
  if (!bytes.empty() && record.compressed_length < 0) return tool.Fail(args[0], "compression failed");
  std::ostringstream out;
  if (!record.Write(out)) return tool.Fail(args[0], "the packed form cannot be written");
  const std::string form = out.str();
  return WriteOutput(args[1], reinterpret_cast<const uint8_t*>(form.data()), form.size());
}

int Unpack(const Arguments& args) {
  std::vector<uint8_t> bytes;
  if (const std::string why = ReadAllBytes(args[0], bytes); !why.empty())
    return tool.Fail(args[0], why);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  const CompressedBuffer record = CompressedBuffer::Read(in);
  // Empty data is the one sign of failure looked at here, so a record that holds no bytes is
  // refused like a damaged one.
  if (record.data.empty())
    return tool.Fail(args[0], "no bytes unpacked (an empty or damaged record)");
  return WriteOutput(args[1], record.data);
}

// Goes on to the next file after one that cannot be read; the status returned is then the
// failure's, even when later files succeed. Files pass through in pieces, so a large one is not
// held in memory whole.
template <typename Digest>
int PrintDigests(const Arguments& args) {
  int status = kOk;
  for (const std::string& path : args) {
    // A new digest for each file: pieces handed over before a failed read are already in the old
    // one.
    Digest digest;
    const std::string why = ReadFileInPieces(
        path, [&digest](const uint8_t* bytes, std::size_t count) { digest.Update(bytes, count); });
    if (!why.empty()) {
      status = tool.Fail(path, why);
      continue;
    }
    digest.Final();
    std::printf("%s  %s\n", digest.HexDigest().c_str(), path.c_str());
  }
  return status;
}

int PrintDicomFolder(const Arguments& args) {
  const platform::PathKind kind = platform::ExaminePath(args[0]).kind;
  // Asked first because PrintDicomFolderReport takes whatever is not a regular file for a folder.
  if (kind != platform::PathKind::kFolder && kind != platform::PathKind::kFile)
    return tool.Fail(args[0], "no such file or folder");
  // The number of series it returns is not used: a folder with none still ends in kOk.
  PrintDicomFolderReport(args[0], stdout);
  return kOk;
}

int PrintKeys(const Arguments&) {
  std::fputs(DataKeysText(CurrentDataKeys()).c_str(), stdout);
  return kOk;
}

// One row of the command table. The argument counts leave out the command's own name, and Run
// checks them before it calls run, which is why the commands index args[0] and args[1] unchecked.
struct Command {
  const char* name;
  std::size_t least_arguments;
  std::size_t most_arguments;
  int (*run)(const Arguments& args);
};

// The 8 of encipher and decipher is IN and OUT plus three options of two words each: 2 + 3 * 2.
// The largest std::size_t stands for no upper limit.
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

// Settles the keys before the command is looked up, since the commands take them from shared state
// and not from their arguments. --keys counts only as the first argument.
int Run(int argc, char** argv) {
  if (tool.AnswersHelp(argc, argv)) return kOk;
  Arguments args(argv + 1, argv + argc);
  std::string keys_path = DirectoryOf(platform::ExecutablePath()) + "/" + kDataKeysPath;
  if (!args.empty() && args[0] == "--keys") {
    if (args.size() == 1) return tool.MissingValue("--keys", "a FILE");
    keys_path = args[1];
    // Read only to learn whether the file named by the user can be read; the bytes are not used.
    // The default path gets no such check.
    std::vector<uint8_t> keys;
    if (const std::string why = ReadAllBytes(keys_path, keys); !why.empty())
      return tool.Fail(keys_path, why);
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return tool.WrongUse("expected a COMMAND");

  std::vector<std::string> problems;
  LoadDataKeys(keys_path, &problems);
  // Each reads "<keys file>: line N: <what is wrong>".
  for (const std::string& problem : problems) tool.Fail(keys_path, problem.substr(keys_path.size() + 2));
  // All problems are printed first, then nothing runs, not even a command that needs no key, such
  // as sha1.
  if (!problems.empty()) return CommandLineTool::kFailed;

  // A copy, since the erase below moves the next argument into args[0].
  const std::string name = args[0];
  args.erase(args.begin());
  for (const Command& command : kCommands) {
    if (name != command.name) continue;
    if (args.size() < command.least_arguments || args.size() > command.most_arguments)
      return tool.WrongUse(name + ": " + UIntToString(static_cast<uint32_t>(args.size())) +
                           " arguments, expected " + ArgumentCountText(command));
    return command.run(args);
  }
  return tool.WrongUse(name + ": not a command it knows");
}

}  // namespace

int main(int argc, char** argv) { return tool.Run(Run, argc, argv); }
