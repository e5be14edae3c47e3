// SPDX-License-Identifier: GPL-3.0-or-later
// Live capture for kestrel-analyze: the Analyser on a PulseDriver, its notifications taken from
// a queue on the main thread, with Ctrl-C ending the capture cleanly.
#include "tools/kestrel_analyze/live.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/analyser.h"
#include "capture/device_list.h"
#include "capture/drivers/pulse/pulse_driver.h"
#include "capture/drivers/pulse/pulse_errors.h"
#include "capture/notification_queue.h"
#include "diagnostics/capabilities_report.h"
#include "tools/kestrel_analyze/block_writer.h"
#include "tools/kestrel_analyze/measurement.h"

namespace kestrel::analyze {
namespace {

std::atomic<bool> interrupted{false};  // lock-free, so a signal handler may set it
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onInterrupt(int) {
  interrupted.store(true);
}

// How often the loop looks at the Ctrl-C flag while it waits for a block.
constexpr std::chrono::milliseconds kPoll{50};
// A started capture that delivers nothing for this long is given up (a stuck server).
constexpr std::chrono::seconds kSilenceLimit{10};

// The block writer and the measurement, plus noticing that the device went away.
class LiveObserver final : public BlockObserver {
 public:
  LiveObserver(BlockWriter& writer, Measurement* measurement)
      : writer_(writer), measurement_(measurement) {}
  void levelsMeasured(const PeakScan& peaks) override { writer_.levelsMeasured(peaks); }
  void displayStep(const BlockResult& block) override {
    // A buffer that could not be queued again comes back as the next block: its frames were
    // measured the first time.
    if (measurement_ != nullptr && !handledAgain_) measurement_->process(block.current);
    handledAgain_ = false;
    writer_.displayStep(block);
  }
  void requeueFailed(MMRESULT) override { handledAgain_ = true; }
  void deviceLost() override { lost = true; }
  bool lost = false;

 private:
  BlockWriter& writer_;
  Measurement* measurement_;
  bool handledAgain_ = false;
};

}  // namespace

int listDevices() {
  pulse::PulseDriver driver;
  // One action: a server that does not answer costs the whole listing one budget.
  const DriverAction action(driver);
  const std::vector<std::string> names = inputDeviceNames(driver);
  if (names.empty()) {
    // No input on a server that is there is not an error; no server, or none answering, is.
    WAVEINCAPS caps;
    const MMRESULT probe = driver.waveInGetDevCaps(WAVE_MAPPER, caps);
    if (isServerGone(probe)) {
      std::fprintf(stderr, "kestrel-analyze: %s\n", driver.waveInGetErrorText(probe).c_str());
      return 1;
    }
  }
  for (std::size_t id = 0; id < names.size(); ++id) {
    std::printf("%zu\t%s\n", id, names[id].c_str());
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int printCapabilities() {
  pulse::PulseDriver driver;
  const DriverAction action(driver);
  for (const std::string& line : capabilitiesReport(driver)) std::printf("%s\n", line.c_str());
  // Empty lists from a server that is there are not an error; no server, or none answering, is
  // worth a line.
  if (driver.waveInGetNumDevs() == 0) {
    WAVEINCAPS caps;
    const MMRESULT probe = driver.waveInGetDevCaps(WAVE_MAPPER, caps);
    if (isServerGone(probe)) {
      std::fprintf(stderr, "kestrel-analyze: %s\n", driver.waveInGetErrorText(probe).c_str());
    }
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "kestrel-analyze: could not write the output\n");
    return 1;
  }
  return 0;
}

int runLive(const Options& options) {
  const std::int32_t rate = options.rate.value_or(kDefaultSampleRate);
  if ((options.measure || options.measureOnly) && options.fundamentalHz &&
      *options.fundamentalHz >= rate / 2.0) {
    std::fprintf(stderr,
                 "kestrel-analyze: --fundamental lies at or above the Nyquist frequency of the "
                 "capture (%g Hz)\n",
                 rate / 2.0);
    return 2;
  }
  pulse::PulseDriver driver;
  NotificationQueue queue;
  auto analyser = std::make_unique<Analyser>(driver, queue);
  analyser->applySettings(settingsAt(options, rate));

  BlockWriter writer(stdout, options.format);
  std::optional<Measurement> measurement;
  if (options.measure || options.measureOnly) {
    measurement.emplace(options, analyser->settings().sampleRate, options.measure);
    writer.setMeasurement(&*measurement, options.measure);
  }
  LiveObserver observer(writer, measurement ? &*measurement : nullptr);
  analyser->setObserver(&observer);

  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  const StartResult started = [&] {
    const DriverAction opening(driver);
    return analyser->start(*options.device);
  }();
  if (started.outcome != StartOutcome::Started) {
    std::fprintf(stderr, "kestrel-analyze: %s\n", started.errorText.c_str());
    return 1;
  }
  bool silent = false;
  auto lastBlock = std::chrono::steady_clock::now();
  WaveMessage message;
  while (!interrupted.load() && !observer.lost && writer.ok() &&
         (!options.blocks || writer.blocksWritten() < *options.blocks)) {
    if (queue.waitTake(message, kPoll)) {
      analyser->handleMessage(message);
      lastBlock = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - lastBlock > kSilenceLimit) {
      silent = true;
      break;
    }
  }
  // Blocks that arrive while Stop waits are not analysed (the capture has ended).
  analyser->stop();
  analyser->setObserver(nullptr);
  // The summary of a capture that ended as asked (--blocks, Ctrl-C); not of one cut short.
  if (measurement && writer.ok() && !observer.lost && !silent) {
    const std::string device = *options.device < 0 ? "default" : std::to_string(*options.device);
    writer.writeSummary("device", device, analyser->settings().sizes().blockFrames);
  }
  const bool flushed = std::fflush(stdout) == 0 && writer.ok();
  if (observer.lost) {
    // Say whether the device went or the whole sound server did.
    const DriverAction asking(driver);
    MMRESULT why = MMSYSERR_NODEVICE;
    if (!soundSystemReachable(driver)) {
      // Gone, or there and not answering: the probe's own answer says which.
      WAVEINCAPS caps;
      why = driver.waveInGetDevCaps(WAVE_MAPPER, caps) == pulse::kServerTimedOut
                ? pulse::kServerTimedOut
                : MMSYSERR_NODRIVER;
    }
    std::fprintf(stderr, "kestrel-analyze: the input stopped after %lld blocks: %s\n",
                 static_cast<long long>(writer.blocksWritten()),
                 driver.waveInGetErrorText(why).c_str());
    return 1;
  }
  if (silent) {
    std::fprintf(stderr, "kestrel-analyze: the input delivered nothing for %lld s; giving up\n",
                 static_cast<long long>(kSilenceLimit.count()));
    return 1;
  }
  if (!flushed) {
    std::fprintf(stderr, "kestrel-analyze: could not write the output\n");
    return 1;
  }
  return 0;
}

}  // namespace kestrel::analyze
