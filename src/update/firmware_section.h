#pragma once

#include <QString>
#include <QStringList>

namespace corvantis {

class AtapiDevice;
struct DriveSlot;

// Section of a drive's firmware item in the update history: the drive's root path,
// vendor, product and revision joined without separators, blanks kept as the drive
// reports them ("/dev/sr0" + "HL-DT-ST" + "DVDRAM GH24NSD1 " + "LG00"). A drive
// whose firmware changed reports another revision, so its old section no longer
// matches and is pruned.
QString FirmwareSectionName(const QString& rootPath, const QString& vendor, const QString& product,
                            const QString& revision);
QString FirmwareSectionName(const DriveSlot& slot);

// The sections of every drive in the table of `device`, in table order: what
// UpdateHistory::PruneHistory keeps after a drive scan.
QStringList DriveSectionNames(const AtapiDevice& device);

}  // namespace corvantis
