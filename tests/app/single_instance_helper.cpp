// One start's part in the single-instance test: waits at the gate (a FIFO
// that opens for all its readers at once), then tries to become the running
// instance. Prints "listening" and stays until its input closes, or prints
// "other" or "failed" and ends.
//   single_instance_helper SOCKET-PATH GATE-FIFO
#include <QCoreApplication>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "app/single_instance.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) return 2;
  corvantis::SingleInstance instance(QString::fromLocal8Bit(argv[1]));
  const int gate = ::open(argv[2], O_RDONLY);
  char byte;
  while (gate >= 0 && ::read(gate, &byte, 1) > 0) {
  }
  if (gate >= 0) ::close(gate);
  switch (instance.Listen()) {
    case corvantis::SingleInstance::ListenResult::Listening:
      std::puts("listening");
      std::fflush(stdout);
      while (::read(0, &byte, 1) > 0) {
      }
      return 0;
    case corvantis::SingleInstance::ListenResult::OtherInstance:
      std::puts("other");
      return 0;
    case corvantis::SingleInstance::ListenResult::Failed:
      std::puts("failed");
      return 1;
  }
  return 1;
}
