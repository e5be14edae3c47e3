// Reading the input device list and keeping its selection by position.
#include "capture/device_list.h"

#include "capture/device_name.h"

namespace kestrel {

std::vector<std::string> inputDeviceNames(WaveDriver& driver) {
  const std::uint32_t n = driver.waveInGetNumDevs();
  std::vector<std::string> names;
  names.reserve(n);
  for (std::uint32_t id = 0; id < n; ++id) {
    WAVEINCAPS caps;
    if (driver.waveInGetDevCaps(static_cast<DeviceId>(id), caps) != MMSYSERR_NOERROR) {
      caps.szPname.clear();  // whatever a failed query left is not a name
    }
    names.push_back(printableName(caps.szPname));
  }
  return names;
}

bool soundSystemReachable(WaveDriver& driver) {
  if (driver.waveInGetNumDevs() > 0) return true;
  WAVEINCAPS caps;
  return !isServerGone(driver.waveInGetDevCaps(WAVE_MAPPER, caps));
}

std::int32_t keptSelection(std::int32_t remembered, std::uint32_t n) {
  const std::uint32_t last = n - 1;  // wraps to 0xFFFFFFFF for an empty list
  if (last < static_cast<std::uint32_t>(remembered)) return static_cast<std::int32_t>(last);
  return remembered;
}

}  // namespace kestrel
