#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace corvantis {

// The window program's command line.
struct WindowOptions {
  std::vector<std::string> virtualDrives;  // --virtual-drive, in order
  std::optional<QString> updateServer;     // --update-server HOST[:PORT]
  std::optional<QString> mirrorServer;     // --mirror-server HOST[:PORT]
  bool help = false;
  bool version = false;
};

// Reads the arguments after the program name. On a mistake returns nothing and
// sets `error` to a line for the user.
std::optional<WindowOptions> ParseWindowOptions(const QStringList& arguments, QString& error);

QString WindowHelpText();

}  // namespace corvantis
