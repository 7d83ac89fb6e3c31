/*
 * Converts between a USB place and its packed 32-bit form.
 */
#include "hostdev/usb_topology.h"

#include <algorithm>

namespace corvantis {

namespace {
std::uint32_t Byte(int value) {
  return static_cast<std::uint32_t>(std::clamp(value, 0, 255));
}
}  // namespace

std::int32_t PackUsbPosition(const UsbPlace& place) {
  // The low byte stays zero, so no place can equal kNoUsbPosition, whose bits are all ones; {1, 2,
  // 3} gives 0x01020300.
  const std::uint32_t packed =
      Byte(place.controller) << 24 | Byte(place.hub) << 16 | Byte(place.port) << 8;
  return static_cast<std::int32_t>(packed);
}

UsbPlace UnpackUsbPosition(std::int32_t position) {
  const auto bits = static_cast<std::uint32_t>(position);
  return UsbPlace{static_cast<int>(bits >> 24), static_cast<int>((bits >> 16) & 0xff),
                  static_cast<int>((bits >> 8) & 0xff)};
}

}  // namespace corvantis
