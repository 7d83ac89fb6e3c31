/*
 * Turns the drive table into section names: each slot that is present goes to the slot overload,
 * which decodes its byte strings and passes them to the four-part join.
 */
#include "update/firmware_section.h"

#include "drive/atapi_device.h"
#include "drive/drive_slot.h"

#include <string>

namespace corvantis {
namespace {

// Identity fields come from the drive byte for byte; Latin-1 keeps every byte.
QString FromDrive(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString FirmwareSectionName(const QString& rootPath, const QString& vendor, const QString& product,
                            const QString& revision) {
  return rootPath + vendor + product + revision;
}

QString FirmwareSectionName(const DriveSlot& slot) {
  // The root path is a file system path, so it is decoded in the local 8-bit encoding, unlike the
  // identity fields.
  return FirmwareSectionName(
      QString::fromLocal8Bit(slot.RootPath.data(), static_cast<qsizetype>(slot.RootPath.size())),
      FromDrive(slot.Vendor), FromDrive(slot.Product), FromDrive(slot.Revision));
}

QStringList DriveSectionNames(const AtapiDevice& device) {
  QStringList sections;
  for (int i = 0; i < static_cast<int>(AtapiDevice::kMaxDrives); ++i) {
    // A null slot adds nothing, so list positions need not match slot numbers.
    if (const DriveSlot* slot = device.GetDriveSlot(i)) sections.append(FirmwareSectionName(*slot));
  }
  return sections;
}

}  // namespace corvantis
