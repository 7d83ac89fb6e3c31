#pragma once

#include "update/update_manager.h"

#include <QString>

#include <optional>

namespace corvantis {

class SettingsStore;

// Environment variables that name the update servers ("HOST" or "HOST:PORT").
inline constexpr const char* kUpdateServerVariable = "CORVANTIS_UPDATE_SERVER";
inline constexpr const char* kMirrorServerVariable = "CORVANTIS_MIRROR_SERVER";
// Settings values under "\SOFTWARE\CORVANTIS" that name them.
inline constexpr QStringView kUpdateServerValue = u"UpdateServer";
inline constexpr QStringView kMirrorServerValue = u"MirrorServer";
// The servers of this build when nothing else names them. The ".invalid"
// names never resolve, so no drive's identity leaves the machine until a
// server has been set.
inline constexpr const char* kDefaultUpdateServer = "update.corvantis.invalid";
inline constexpr const char* kDefaultMirrorServer = "mirror.corvantis.invalid";

// Why `host` cannot name an update server ("HOST" or "HOST:PORT" with a host
// name or IPv4 address and a port 1 to 65535); empty when it can.
QString UpdateServerProblem(const QString& host);

// The servers to ask, each from the first of: the given option, the
// environment variable, the settings value, the build's default. Empty
// options and variables count as not given.
UpdateServers ResolveUpdateServers(const std::optional<QString>& primaryOption,
                                   const std::optional<QString>& mirrorOption,
                                   const SettingsStore& settings);

// The data folder: ChooseDataFolder for the user's documents folder; empty,
// with the reasons noted, when there is no private folder for it.
QString UpdateDataFolder();

}  // namespace corvantis
