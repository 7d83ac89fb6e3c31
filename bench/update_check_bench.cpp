// Wall time of a whole automatic update check (the program and one drive) when
// both update servers refuse connections: the GET, the form post and the same
// on the mirror, for each item.
#include "update/curl_http_client.h"
#include "update/update_manager.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace corvantis;

QString RefusingHost() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return QStringLiteral("127.0.0.1:%1").arg(port);
}

void BM_CheckWithBothServersRefusing(benchmark::State& state) {
  QTemporaryDir dir;
  UpdateHistory history(HistoryFilePath(dir.path()));
  SilentUpdatePrompts prompts;
  const QString host = RefusingHost();
  UpdateManager manager(CurlHttpClientFactory(), prompts, history, dir.path(), "1.20.6",
                        UpdateServers{host, host});
  DriveSlot drive;
  drive.RootPath = "/dev/sr0";
  drive.Vendor = "HL-DT-ST";
  drive.Product = "DVDRAM GH24NSD1 ";
  drive.Revision = "LG00";
  manager.SetDriveSource([drive] { return std::vector<DriveSlot>{drive}; });
  for (auto _ : state) {
    const UpdateCheckReport report = manager.CheckForUpdates(CheckMode::Record);
    if (report.anyAnswered()) state.SkipWithError("a refusing server answered");
  }
}
BENCHMARK(BM_CheckWithBothServersRefusing)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
