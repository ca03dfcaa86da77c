// vexa-linkserver: serves the link conversation on 127.0.0.1 until it is interrupted.
//   vexa-linkserver [--port N] [--folder DIR] [--config-folder DIR] [--uploads-folder DIR]
//                   [--idle-timeout SECONDS] [--request-timeout SECONDS]
//                   [--connections-per-address N] [--upload-size-limit BYTES]
//                   [--upload-count-limit N] [--upload-total-limit BYTES]
//                   [--upload-count-per-address N] [--upload-bytes-per-address BYTES]
//                   [--misbehave KIND [--on ANSWER] [--bytes N] [--times N]]
// The fault knobs make it misbehave as linkserver/LinkServer.h lists: for example
// "--misbehave stall --on file" never answers a file request (a silent server), and
// "--misbehave huge-announce --on text --bytes 209715200" announces a 200 MiB text and sends none.
// With --update-folder it is an update service instead: it hands out that folder (sign it with
// vexa-sign-update first) and keeps log uploads under --logs-folder; the link server's own options
// are refused beside it.
//   vexa-linkserver --update-folder DIR [--logs-folder DIR] [--port N]
//   vexa-linkserver --help | -h
// --folder holds Texts/<uid>.txt and DrawFiles/; --config-folder is the viewer's base folder, into
// which the server writes Port.cfg with its port and Viewer/Viewer.ini naming 127.0.0.1.
// --uploads-folder keeps what the viewer uploads (its saved drawings); by default the folder
// LinkServerUploads in the config folder, and without either uploads are refused. It must lie
// outside --folder: the pages served are never written to. The upload limits bound one file, the
// files the uploads folder holds and their bytes together, and each client address's share of
// them; an upload past them is refused. Each refusal (a connection refused or closed, an upload
// refused) is one line on the standard output, at most 20 a minute, the rest counted.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/CommandLineTool.h"
#include "core/Paths.h"
#include "core/ReplaceFile.h"
#include "linkserver/LinkServer.h"
#include "linkserver/UpdateService.h"
#include "network/PortConfig.h"

namespace {

void PrintUsage(std::FILE* to) {
  std::fputs(
      "usage: vexa-linkserver [--port N] [--folder DIR] [--config-folder DIR]\n"
      "                       [--uploads-folder DIR] [--idle-timeout SECONDS]\n"
      "                       [--request-timeout SECONDS] [--connections-per-address N]\n"
      "                       [--upload-size-limit BYTES] [--upload-count-limit N]\n"
      "                       [--upload-total-limit BYTES] [--upload-count-per-address N]\n"
      "                       [--upload-bytes-per-address BYTES]\n"
      "                       [--misbehave KIND [--on ANSWER] [--bytes N] [--times N]]\n"
      "       vexa-linkserver --update-folder DIR [--logs-folder DIR] [--port N]\n"
      "       vexa-linkserver --help | -h\n"
      "Serves the program's server link on 127.0.0.1 until it is interrupted, and prints\n"
      "\"Listening on 127.0.0.1:PORT\" once it listens, then a line for each connection or\n"
      "upload it refuses or closes (at most 20 a minute; the others are counted).\n"
      "  --port N             the port, 0 to 65535 (default 0: any free one)\n"
      "  --folder DIR         the pages it serves: DIR/Texts/<uid>.txt, DIR/DrawFiles/,\n"
      "                       DIR/Files/\n"
      "  --config-folder DIR  the program's folder: its port goes into DIR/Port.cfg and 127.0.0.1\n"
      "                       into DIR/Viewer/Viewer.ini\n"
      "  --uploads-folder DIR where the drawings the program uploads are kept, outside --folder\n"
      "                       (default DIR/LinkServerUploads of --config-folder; without either,\n"
      "                       uploads are refused)\n"
      "  --idle-timeout SECONDS\n"
      "                       closes a connection that sends or takes nothing for that long,\n"
      "                       1 to 86400 (default 120)\n"
      "  --request-timeout SECONDS\n"
      "                       closes a connection whose request has not arrived whole that long\n"
      "                       after its first byte, 1 to 86400 (default 30)\n"
      "  --connections-per-address N\n"
      "                       the connections one client address may hold, 1 to 1000000\n"
      "                       (default 64); one past them is closed at once\n"
      "  --upload-size-limit BYTES\n"
      "                       the largest upload kept, 1 to 16777216 (default 4194304)\n"
      "  --upload-count-limit N\n"
      "                       the files the uploads folder may hold, 1 to 1000000 (default 256)\n"
      "  --upload-total-limit BYTES\n"
      "                       the bytes those files may take together, 1 to 1099511627776\n"
      "                       (default 67108864)\n"
      "  --upload-count-per-address N\n"
      "                       of those files, what one client address may hold, 1 to 1000000\n"
      "                       (default 64)\n"
      "  --upload-bytes-per-address BYTES\n"
      "                       of those bytes, what one client address may take, 1 to\n"
      "                       1099511627776 (default 16777216); an upload past a limit is\n"
      "                       refused with the answer \"SAVE FILE FAILED: \" and the reason\n"
      "  --misbehave KIND     answers wrongly: stall, huge-announce, drop, short, oversize,\n"
      "                       split, drip, wrong-prefix, wrong-name, seed-short,\n"
      "                       seed-no-number, other-file\n"
      "  --on ANSWER          the answers that misbehave: any (default), keep-alive, seed,\n"
      "                       text, file\n"
      "  --bytes N            the byte count of drop, short and huge-announce\n"
      "  --times N            how many answers misbehave (default -1: every one)\n"
      "  --update-folder DIR  an update service instead, handing out DIR (signed with\n"
      "                       vexa-sign-update); taken with --logs-folder and --port alone\n"
      "  --logs-folder DIR    where the update service keeps uploaded logs (default\n"
      "                       DIR/../uploaded-logs of --update-folder)\n",
      to);
}

const CommandLineTool tool("vexa-linkserver", PrintUsage);

// The options it knows; each takes a value.
bool KnownOption(const std::string& name) {
  for (const char* known :
       {"--port", "--folder", "--update-folder", "--logs-folder", "--config-folder",
        "--uploads-folder", "--misbehave", "--on", "--bytes", "--times", "--idle-timeout",
        "--request-timeout", "--connections-per-address", "--upload-size-limit",
        "--upload-count-limit", "--upload-total-limit", "--upload-count-per-address",
        "--upload-bytes-per-address"})
    if (name == known) return true;
  return false;
}

// The options the update service takes; the others belong to the link server alone.
bool UpdateServiceOption(const std::string& name) {
  return name == "--update-folder" || name == "--logs-folder" || name == "--port";
}

// The value as a whole decimal number from lowest to highest; false for anything else.
bool WholeNumberIn(const std::string& value, long long lowest, long long highest,
                   long long& number) {
  char* end = nullptr;
  errno = 0;
  number = std::strtoll(value.c_str(), &end, 10);
  return !value.empty() && *end == '\0' && errno == 0 && number >= lowest && number <= highest;
}

// The link server's limits: each option's range and the setting it gives.
struct LimitOption {
  const char* name;
  long long lowest, highest;
  void (*set)(linkserver::LinkServerOptions& options, long long value);
};
constexpr LimitOption kLimitOptions[] = {
    {"--idle-timeout", 1, 86400,
     [](linkserver::LinkServerOptions& options, long long seconds) {
       options.idleTimeout = std::chrono::seconds(seconds);
     }},
    {"--request-timeout", 1, 86400,
     [](linkserver::LinkServerOptions& options, long long seconds) {
       options.requestTimeout = std::chrono::seconds(seconds);
     }},
    {"--connections-per-address", 1, 1000000,
     [](linkserver::LinkServerOptions& options, long long connections) {
       options.connectionsPerAddress = static_cast<int32_t>(connections);
     }},
    {"--upload-size-limit", 1, 16ll << 20,
     [](linkserver::LinkServerOptions& options, long long bytes) {
       options.uploadLimits.largestFile = static_cast<uint32_t>(bytes);
     }},
    {"--upload-count-limit", 1, 1000000,
     [](linkserver::LinkServerOptions& options, long long files) {
       options.uploadLimits.files = static_cast<int32_t>(files);
     }},
    {"--upload-total-limit", 1, 1ll << 40,
     [](linkserver::LinkServerOptions& options, long long bytes) {
       options.uploadLimits.totalBytes = static_cast<uint64_t>(bytes);
     }},
    {"--upload-count-per-address", 1, 1000000,
     [](linkserver::LinkServerOptions& options, long long files) {
       options.uploadLimits.filesPerAddress = static_cast<int32_t>(files);
     }},
    {"--upload-bytes-per-address", 1, 1ll << 40,
     [](linkserver::LinkServerOptions& options, long long bytes) {
       options.uploadLimits.bytesPerAddress = static_cast<uint64_t>(bytes);
     }},
};

bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// Writes Port.cfg and Viewer/Viewer.ini through the program's writer: 0 when both are written,
// else the exit status of the one line naming the file and the reason.
int WriteViewerConfig(const std::string& folder, uint16_t port) {
  PortConfig config;
  config.connectionPort = port;
  config.shouldUpdate = false;
  const std::string port_file = folder + "/" + PortConfig::kFileName;
  if (const std::string why = config.Write(port_file); !why.empty())
    return tool.Fail(port_file, "cannot be written: " + why);
  const std::string hosts = folder + "/Viewer/Viewer.ini";
  CreateDirectoryPath(hosts);
  if (const std::string why = ReplaceFileContents(hosts, "1\n127.0.0.1\n"); !why.empty())
    return tool.Fail(hosts, "cannot be written: " + why);
  return 0;
}

int Run(int argc, char** argv) {
  linkserver::LinkServerOptions options;
  linkserver::UpdateServiceOptions update;
  std::string configFolder;
  std::vector<std::string> given;  // the options, in their order
  if (tool.AnswersHelp(argc, argv)) return 0;
  for (int i = 1; i < argc; i += 2) {
    const std::string name = argv[i];
    if (!KnownOption(name)) return tool.UnknownOption(name);
    if (i + 1 == argc) return tool.MissingValue(name, "a value");
    const std::string value = argv[i + 1];
    given.push_back(name);
    if (name == "--port") {
      char* end = nullptr;
      const long port = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || port < 0 || port > 65535)
        return tool.WrongUse("--port " + value + ": expected 0 to 65535");
      options.port = static_cast<uint16_t>(port);
      update.port = options.port;
    } else if (name == "--folder") {
      options.folder = value;
    } else if (name == "--update-folder") {
      update.updateFolder = value;
    } else if (name == "--logs-folder") {
      update.logsFolder = value;
    } else if (name == "--config-folder") {
      configFolder = value;
    } else if (name == "--uploads-folder") {
      options.uploadsFolder = value;
    } else if (name == "--misbehave" || name == "--on") {
      const bool known = name == "--on"
                             ? linkserver::AnswerKindNamed(value, options.misbehaviour.on)
                             : linkserver::MisbehaviourKindNamed(value, options.misbehaviour.kind);
      if (!known) return tool.WrongUse(name + " " + value + ": not a name it knows");
    } else if (name == "--bytes" || name == "--times") {
      char* end = nullptr;
      const long long number = std::strtoll(value.c_str(), &end, 10);
      if (*end != '\0' || value.empty() || number < (name == "--times" ? -1 : 0) ||
          number > 0xFFFFFFFFll)
        return tool.WrongUse(name + " " + value + ": expected a whole number");
      if (name == "--bytes")
        options.misbehaviour.bytes = static_cast<uint32_t>(number);
      else
        options.misbehaviour.times = static_cast<int32_t>(number);
    } else {
      for (const LimitOption& limit : kLimitOptions) {
        if (name != limit.name) continue;
        long long number = 0;
        if (!WholeNumberIn(value, limit.lowest, limit.highest, number))
          return tool.WrongUse(name + " " + value + ": expected a whole number from " +
                               std::to_string(limit.lowest) + " to " +
                               std::to_string(limit.highest));
        limit.set(options, number);
      }
    }
  }
  // The update service is the server instead, not beside it: nothing of the link server's applies.
  const bool updateService =
      std::find(given.begin(), given.end(), "--update-folder") != given.end();
  for (const std::string& name : given) {
    if (updateService && !UpdateServiceOption(name))
      return tool.WrongUse(name + ": expected without --update-folder");
    if (!updateService && name == "--logs-folder")
      return tool.WrongUse(name + ": expected with --update-folder");
  }

  // Interrupts are taken by sigwait below, not by a handler.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  // A reader of its output that has gone away must not end the server with its next line.
  std::signal(SIGPIPE, SIG_IGN);
  int signal = 0;

  if (updateService) {
    if (!IsFolder(update.updateFolder)) return tool.Fail(update.updateFolder, "no such folder");
    if (!update.logsFolder.empty() && !IsFolder(update.logsFolder))
      return tool.Fail(update.logsFolder, "no such folder");
    if (update.logsFolder.empty()) {
      update.logsFolder = update.updateFolder + "/../uploaded-logs";
      if (const std::string not_made = MakeOutputFolder(update.logsFolder); !not_made.empty())
        return tool.Fail(update.logsFolder, not_made);
    }
    linkserver::UpdateService service(update);
    if (!service.Start())
      return tool.Fail("127.0.0.1:" + std::to_string(update.port), "cannot listen on it");
    std::printf("Update service listening on 127.0.0.1:%u\n", service.Port());
    std::fflush(stdout);
    sigwait(&stop, &signal);
    return 0;
  }

  if (options.uploadsFolder.empty() && !configFolder.empty())
    options.uploadsFolder = configFolder + "/LinkServerUploads";
  if (!linkserver::KeepsUploadsApartFromPages(options))
    return tool.WrongUse("--uploads-folder " + options.uploadsFolder +
                         " lies inside the served folder " + options.folder +
                         ": expected a folder apart from it");
  if (!options.folder.empty() && !IsFolder(options.folder))
    return tool.Fail(options.folder, "no such folder");
  if (!options.uploadsFolder.empty()) {
    if (const std::string not_made = MakeOutputFolder(options.uploadsFolder); !not_made.empty())
      return tool.Fail(options.uploadsFolder, not_made);
  }
  options.report = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };
  linkserver::LinkServer server(options);
  if (!server.Start())
    return tool.Fail("127.0.0.1:" + std::to_string(options.port), "cannot listen on it");
  if (!configFolder.empty())
    if (const int status = WriteViewerConfig(configFolder, server.Port()); status != 0) return status;
  std::printf("Listening on 127.0.0.1:%u\n", server.Port());
  std::fflush(stdout);
  sigwait(&stop, &signal);
  server.Stop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return tool.Run(Run, argc, argv); }
