// corvantis-inquiry [--block-node] NODE...: prints what each drive answers to
// INQUIRY and TEST UNIT READY, sent through the system's pass-through
// interface. After --block-node, a block node's commands go through that node
// itself rather than its SCSI generic node.
// Exit status: 0 when every drive answered INQUIRY, 1 otherwise, 2 on misuse.
#include <cstdio>
#include <string>

#include "drive/atapi_device.h"
#include "drive/system_transport.h"

namespace {

using corvantis::AtapiDevice;

// Reply bytes [from, from + count) as text, unprintable bytes as '.', trailing
// spaces dropped.
std::string Field(const AtapiDevice& device, std::size_t from, std::size_t count) {
  std::string text;
  for (std::size_t i = from; i < from + count; ++i) {
    const std::uint8_t byte = device.GetByte(i);
    text += (byte >= 0x20 && byte < 0x7F) ? static_cast<char>(byte) : '.';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void PrintFailure(const AtapiDevice& device) {
  if (!device.LastRefusalReason().empty()) {
    std::printf("failed: %s\n", device.LastRefusalReason().c_str());
  } else {
    std::printf("failed: status %02Xh, sense %s\n", device.LastOutcome().scsiStatus,
                device.SenseText().c_str());
  }
}

bool Report(const std::string& node, const corvantis::TransportOpenOptions& options) {
  std::printf("%s\n", node.c_str());
  corvantis::TransportOpenResult opened = corvantis::OpenSystemTransport(node, options);
  if (!opened.transport) {
    std::printf("  open: %s\n", opened.message.c_str());
    return false;
  }
  AtapiDevice device;
  device.AttachTransport(std::move(opened.transport));
  std::printf("  sent through: %s\n", device.TransportName().c_str());

  std::printf("  INQUIRY: ");
  const bool identified = device.Inquiry(false, false, 0, 96);
  if (identified) {
    // The additional length (byte 4) counts the bytes after the first five.
    std::printf("ok, %u bytes moved, %d announced\n", device.LastTransferred(),
                device.GetByte(4) + 5);
    std::printf("    peripheral type: %02Xh%s\n", device.GetByte(0) & 0x1F,
                (device.GetByte(0) & 0x1F) == 0x05 ? " (CD/DVD)" : "");
    std::printf("    removable: %s\n", (device.GetByte(1) & 0x80) != 0 ? "yes" : "no");
    std::printf("    vendor: \"%s\"\n", Field(device, 8, 8).c_str());
    std::printf("    product: \"%s\"\n", Field(device, 16, 16).c_str());
    std::printf("    revision: \"%s\"\n", Field(device, 32, 4).c_str());
  } else {
    PrintFailure(device);
  }

  std::printf("  TEST UNIT READY: ");
  if (device.TestUnitReady()) {
    std::printf("ok, ready (sense %s)\n", device.SenseText().c_str());
  } else {
    PrintFailure(device);
  }
  return identified;
}

}  // namespace

int main(int argc, char** argv) {
  corvantis::TransportOpenOptions options;
  bool all = true;
  int nodes = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--block-node") {
      options.preferGenericNode = false;  // for the nodes that follow
      continue;
    }
    ++nodes;
    all = Report(argument, options) && all;
  }
  if (nodes == 0) {
    std::fprintf(stderr, "usage: %s [--block-node] NODE...   (for example /dev/sr0 /dev/sg0)\n",
                 argv[0]);
    return 2;
  }
  return all ? 0 : 1;
}
