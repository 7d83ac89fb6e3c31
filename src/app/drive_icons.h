#pragma once

#include <QIcon>

#include "app/drive_lists.h"

namespace corvantis {

// The picture of a "Drives ..." menu entry: a disc marked by the kind of drive.
QIcon DriveMenuIcon(DriveMenuImage image);
// The program's own picture (window and tray).
QIcon ApplicationIcon();
// The tray's picture while updates wait for the user (tray image 3).
QIcon UpdatesWaitingIcon();

}  // namespace corvantis
