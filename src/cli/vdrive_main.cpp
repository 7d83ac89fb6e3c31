// corvantis-vdrive: serves a virtual drive on a local socket, so that programs
// that talk to drives through the system's SCSI pass-through reach it by way of
// the preload library (libcorvantis-vdrive-preload.so).
#include <atomic>
#include <iostream>
#include <string>
#include <string_view>

#include "drive/clock.h"
#include "drive/virtual/vdrive_server.h"
#include "drive/virtual/vdrive_socket.h"
#include "drive/virtual/virtual_drive_open.h"

namespace {

using namespace corvantis;

constexpr const char* kUsage =
    "usage: corvantis-vdrive serve NAME [--socket PATH] [--log]\n"
    "  Serves the virtual drive NAME (a ready-made name or a description file,\n"
    "  as for --virtual-drive) until interrupted. Run a program against it with\n"
    "    LD_PRELOAD=libcorvantis-vdrive-preload.so CORVANTIS_VDRIVE_NODE=/dev/sr7 PROGRAM ...\n"
    "  --socket PATH  the socket to serve on (default: $CORVANTIS_VDRIVE_SOCKET,\n"
    "                 else $XDG_RUNTIME_DIR/corvantis-vdrive.sock,\n"
    "                 else vdrive.sock in the private folder ${TMPDIR:-/tmp}/corvantis-UID,\n"
    "                 which must be yours alone: mode 0700, not a link)\n"
    "  --log          print every command and its outcome on standard error\n";

int Serve(const std::string& spec, std::string socketPath, bool log) {
  auto opened = virtualdrive::OpenVirtualDrive(spec, SystemClock());
  if (!opened) {
    std::cerr << "corvantis-vdrive: " << opened.error << "; " << opened.fix << "\n";
    return 2;
  }
  virtualdrive::VirtualDrive& drive = *opened.drive;
  drive.SetLogging(false);  // a long-running server keeps no command history
  // What programs burn through the server is kept in the overlay: no other
  // program may change it while this one serves.
  if (std::string held; !drive.HoldOverlay(&held)) {
    std::cerr << "corvantis-vdrive: " << held << "\n";
    return 1;
  }
  if (socketPath.empty()) socketPath = virtualdrive::DefaultSocketForThisUser();

  virtualdrive::DriveServer server(drive, log ? &std::cerr : nullptr);
  std::atomic<bool> saveFailed{false};
  auto save = [&drive, &saveFailed] {
    std::string error;
    if (drive.SaveKeptState(&error)) return;
    if (!saveFailed)
      std::cerr << "corvantis-vdrive: the overlay could not be saved: " << error
                << "; make sure its folder exists and can be written\n";
    saveFailed = true;
  };
  auto ready = [&] {
    std::cout << "corvantis-vdrive: serving " << drive.Describe() << " on " << socketPath
              << " (stop with Ctrl+C)" << std::endl;
  };
  std::string error;
  auto notice = [](const std::string& text) { std::cerr << "corvantis-vdrive: " << text << "\n"; };
  const bool served =
      virtualdrive::ServeOnSocket(server, socketPath, save, ready, &error, notice);
  if (!served) {
    std::cerr << "corvantis-vdrive: " << error << "\n";
    return 1;
  }
  std::string saveError;
  if (!drive.SaveKeptState(&saveError)) {
    std::cerr << "corvantis-vdrive: the overlay could not be saved: " << saveError
              << "; make sure its folder exists and can be written\n";
    return 1;
  }
  std::cout << "corvantis-vdrive: stopped";
  if (const auto& overlay = drive.Config().medium.overlayPath; !overlay.empty())
    std::cout << "; the written data is kept in " << overlay;
  std::cout << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h") {
    std::cout << kUsage;
    return argc < 2 ? 2 : 0;
  }
  if (std::string_view(argv[1]) != "serve") {
    std::cerr << "corvantis-vdrive: unknown command '" << argv[1] << "'\n" << kUsage;
    return 2;
  }
  std::string spec;
  std::string socketPath;
  bool log = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--socket") {
      if (i + 1 >= argc || !*argv[i + 1]) {
        std::cerr << "corvantis-vdrive: --socket needs a path\n";
        return 2;
      }
      socketPath = argv[++i];
    } else if (arg.rfind("--socket=", 0) == 0) {
      socketPath = std::string(arg.substr(9));
      if (socketPath.empty()) {
        std::cerr << "corvantis-vdrive: --socket needs a path\n";
        return 2;
      }
    } else if (arg == "--log") {
      log = true;
    } else if (arg.rfind("--", 0) == 0 || !spec.empty()) {
      std::cerr << "corvantis-vdrive: unexpected argument '" << arg << "'\n" << kUsage;
      return 2;
    } else {
      spec = std::string(arg);
    }
  }
  if (spec.empty()) {
    std::cerr << "corvantis-vdrive: serve needs a virtual drive (a ready-made name or a "
                 "description file)\n"
              << kUsage;
    return 2;
  }
  return Serve(spec, socketPath, log);
}
