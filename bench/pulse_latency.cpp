// SPDX-License-Identifier: GPL-3.0-or-later
// The delay from sound to notification through a real PulseAudio server: a private server (the
// tests' rig), a player writing one full-scale frame every half second into its null sink, and
// the PulseDriver capturing the sink's monitor in buffers of 1024 frames at 48 kHz. Each
// impulse's write time is set against the time its buffer is notified; prints each delay and
// the median. A measurement, not a test: nothing is asserted about the figure.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "capture/drivers/pulse/pulse_driver.h"
#include "live_rig.h"
#include "player.h"
#include "pulse_server.h"

namespace {

using namespace kestrel;
using namespace kestrel::testing;

constexpr std::uint32_t kRate = 48000;
constexpr std::int32_t kFrames = 1024;
constexpr std::uint64_t kPeriod = kRate / 2;
constexpr std::size_t kImpulses = 9;
constexpr int kMaxBuffers = 600;  // about 13 s: every impulse has come back long before

int fail(const std::string& why) {
  std::fprintf(stderr, "kestrel_pulse_latency: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main() {
  PulseServer server;
  std::string why;
  if (!server.start(why)) return fail("no PulseAudio server could be started: " + why);

  // Silence, then one full-scale frame every half second, with a short playback buffer.
  Player player(
      server.address(), "test", kRate,
      [](std::int16_t* out, int frames, std::uint64_t position) {
        for (int k = 0; k < frames; ++k) {
          const bool impulse = (position + static_cast<std::uint64_t>(k)) % kPeriod == kPeriod - 1;
          out[2 * k] = out[2 * k + 1] = impulse ? 30000 : 0;
        }
      },
      std::chrono::milliseconds(10));
  if (!player.opened(why)) return fail("the player could not open its stream: " + why);

  pulse::PulseOptions options;
  options.server = server.address();
  pulse::PulseDriver driver(options);
  const DeviceId monitor = findInput(driver, "Monitor of KestrelTest");
  if (monitor < 0) return fail("the test sink's monitor is not listed");
  WaveRig rig(driver);
  rig.frames = kFrames;
  if (const MMRESULT opened = rig.open(monitor, kRate); opened != MMSYSERR_NOERROR) {
    return fail("cannot open the monitor: " + driver.waveInGetErrorText(opened));
  }
  for (int i = 0; i < 4; ++i) {
    if (rig.queueBuffer(i) != MMSYSERR_NOERROR) return fail("cannot queue a buffer");
  }
  if (driver.waveInStart(rig.handle) != MMSYSERR_NOERROR) return fail("cannot start");

  std::vector<double> delays;
  std::uint64_t impulse = 1;
  player.watch(impulse * kPeriod - 1);
  for (int b = 0; b < kMaxBuffers && delays.size() < kImpulses; ++b) {
    WaveMessage message;
    if (!rig.next(message)) return fail("the capture stopped delivering");
    const auto notified = std::chrono::steady_clock::now();
    const int i = rig.indexOf(message.header);
    if (i < 0 || rig.unprepare(i) != MMSYSERR_NOERROR) return fail("a stray notification");
    const std::int16_t* s = rig.samples(i);
    const bool found = std::any_of(s, s + 2 * kFrames, [](std::int16_t v) { return v > 20000; });
    std::chrono::steady_clock::time_point written;
    std::uint64_t playbackUsec = 0;
    if (found && player.writeTimeOf(impulse * kPeriod - 1, written, playbackUsec)) {
      delays.push_back(std::chrono::duration<double, std::milli>(notified - written).count());
      std::printf("impulse %llu: written to notified %.2f ms (player's own latency then %.2f ms)\n",
                  static_cast<unsigned long long>(impulse), delays.back(),
                  static_cast<double>(playbackUsec) / 1000.0);
      ++impulse;
      player.watch(impulse * kPeriod - 1);
    }
    if (rig.queueBuffer(i) != MMSYSERR_NOERROR) return fail("cannot queue a buffer again");
  }
  player.stop();
  if (delays.empty()) return fail("no impulse came back");
  std::sort(delays.begin(), delays.end());
  std::printf("sound to notification, median of %zu: %.2f ms; fragment %u bytes\n", delays.size(),
              delays[delays.size() / 2], static_cast<unsigned>(driver.stats().fragmentBytes));
  return 0;
}
