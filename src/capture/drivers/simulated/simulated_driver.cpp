// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated wave driver: devices from a configuration, buffers filled in queue order from
// each device's signal, either on request (stepped) or by a thread of its own at the sample rate
// (real time), with faults that tests can inject.
//
// Locking: one mutex guards all state. Notifications are posted with that mutex held, so a
// message about a handle can never arrive after waveInClose of that handle has returned (the
// caller may destroy its target then). A target's post() must therefore never call back into
// the driver; NotificationQueue only takes its own lock for a moment.
#include "capture/drivers/simulated/simulated_driver.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "capture/driver_checks.h"
#include "capture/handle_table.h"
#include "capture/header_queue.h"

namespace kestrel::sim {
namespace {

using Clock = std::chrono::steady_clock;

// The real-time thread wakes at least this often even with nothing due, so a missed wake-up
// costs no more than this and the thread never sleeps unbounded.
constexpr auto kIdleWait = std::chrono::milliseconds(100);

struct DeviceEntry {
  InputDevice device;  // signal never empty
  HWAVEIN openBy = kNoWaveIn;
};

// One open handle and the headers its device holds, oldest first.
struct OpenInput {
  HWAVEIN handle = kNoWaveIn;
  SourcePtr signal;
  NotificationTarget* target = nullptr;
  std::int32_t sampleRate = 0;
  bool started = false;
  bool lost = false;     // the device was removed: it delivers nothing any more
  bool holding = false;  // the front header is kept for ever (holdBuffer)
  HeaderQueue queue;
  // Real time: when the front buffer began recording; empty while nothing is being recorded.
  std::optional<Clock::time_point> fillStart;

  bool canDeliver() const { return started && !lost && !holding && !queue.empty(); }
};

}  // namespace

struct SimulatedDriver::Impl {
  mutable std::mutex mutex;
  std::condition_variable wake;  // something changed that the real-time thread should see

  std::vector<DeviceEntry> inputs;
  std::vector<OutputDevice> outputs;
  std::vector<Mixer> mixers;
  Pacing pacing = Pacing::Stepped;

  HandleTable<OpenInput> open;
  int devicesAdded = 0;  // numbers the ids given to devices that came without one
  Stats stats;
  int actionDepth = 0;

  // A call in which a real driver may wait for its server: it belongs in an action.
  void query() {
    if (actionDepth == 0) ++stats.queriesOutsideActions;
  }

  std::optional<MMRESULT> openFault;
  std::optional<MMRESULT> startFault;
  std::optional<MMRESULT> mixerIdFault;
  int addBufferCountdown = 0;  // 0: no fault armed
  MMRESULT addBufferFault = MMSYSERR_NOERROR;
  int holdCountdown = 0;  // 0: no hold armed

  bool stopping = false;
  std::thread thread;

  OpenInput* find(HWAVEIN handle) const { return open.find(handle); }

  // WAVE_MAPPER is the first device. With no device at all there is nothing to map to, which
  // is the absence of a sound input rather than a bad choice: MMSYSERR_NODRIVER.
  MMRESULT resolveInput(DeviceId id, std::size_t& index) const {
    if (id == WAVE_MAPPER) {
      if (inputs.empty()) return MMSYSERR_NODRIVER;
      index = 0;
      return MMSYSERR_NOERROR;
    }
    if (const MMRESULT r = checks::deviceId(id, inputs.size()); r != MMSYSERR_NOERROR) return r;
    index = static_cast<std::size_t>(id);
    return MMSYSERR_NOERROR;
  }

  void armClock(OpenInput& input) {
    if (pacing == Pacing::RealTime && input.canDeliver() && !input.fillStart) {
      input.fillStart = Clock::now();
    }
  }

  // Fills the front header from the signal, hands it back and posts MM_WIM_DATA. False when the
  // front header is (or now becomes) held.
  bool fillFront(OpenInput& input) {
    if (!input.canDeliver()) return false;
    if (holdCountdown > 0 && --holdCountdown == 0) {
      input.holding = true;
      return false;
    }
    WAVEHDR* header = input.queue.front();
    const auto frames = static_cast<std::int32_t>(header->dwBufferLength / kBytesPerFrame);
    render(input, header->lpData, frames);
    input.queue.completeFront(static_cast<std::uint32_t>(frames) * kBytesPerFrame, input.target,
                              input.handle);
    ++stats.delivered;
    return true;
  }

  // Straight into the buffer; a buffer that is not aligned for 16-bit samples goes through a
  // small chunk on the stack instead, since writing it through an int16_t pointer is undefined.
  static void render(OpenInput& input, char* data, std::int32_t frames) {
    if (frames <= 0) return;
    if (reinterpret_cast<std::uintptr_t>(data) % alignof(std::int16_t) == 0) {
      input.signal->render(reinterpret_cast<std::int16_t*>(data), frames, input.sampleRate);
      return;
    }
    constexpr std::int32_t kChunkFrames = 256;
    std::array<std::int16_t, 2 * kChunkFrames> chunk;
    for (std::int32_t done = 0; done < frames;) {
      const std::int32_t n = std::min(frames - done, kChunkFrames);
      input.signal->render(chunk.data(), n, input.sampleRate);
      std::memcpy(data + static_cast<std::size_t>(done) * kBytesPerFrame, chunk.data(),
                  static_cast<std::size_t>(n) * kBytesPerFrame);
      done += n;
    }
  }

  // The real-time thread: fills each open device's front buffer once its duration has passed
  // since it began recording. The next buffer begins where the last one ended, so audio time is
  // continuous while buffers are queued; time with nothing queued is dropped (armClock restarts
  // the clock when a buffer arrives).
  void run() {
    std::unique_lock lock(mutex);
    while (!stopping) {
      const Clock::time_point now = Clock::now();
      Clock::time_point next = now + kIdleWait;
      for (auto& entry : open) {
        OpenInput& input = *entry;
        while (input.canDeliver() && input.fillStart) {
          const Clock::time_point due =
              *input.fillStart + std::chrono::duration_cast<Clock::duration>(bufferDuration(
                                     input.queue.front()->dwBufferLength, input.sampleRate));
          if (due > now) {
            next = std::min(next, due);
            break;
          }
          if (!fillFront(input)) break;
          input.fillStart = input.queue.empty() ? std::nullopt : std::optional(due);
        }
      }
      // Bounded by kIdleWait; every change that could make a buffer due sooner notifies.
      wake.wait_until(lock, next);
    }
  }
};

SimulatedDriver::SimulatedDriver(Config config) : impl_(std::make_unique<Impl>()) {
  for (InputDevice& device : config.inputs) addInputDevice(std::move(device), WAVE_MAPPER);
  impl_->outputs = std::move(config.outputs);
  impl_->mixers = std::move(config.mixers);
  impl_->pacing = config.pacing;
  if (impl_->pacing == Pacing::RealTime) impl_->thread = std::thread([this] { impl_->run(); });
}

SimulatedDriver::~SimulatedDriver() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->wake.notify_all();
  if (impl_->thread.joinable()) impl_->thread.join();
}

bool SimulatedDriver::deliverBuffer() {
  std::lock_guard lock(impl_->mutex);
  if (impl_->pacing != Pacing::Stepped) return false;
  for (auto& input : impl_->open) {
    if (input->canDeliver()) return impl_->fillFront(*input);
  }
  return false;
}

int SimulatedDriver::deliverBuffers(int n) {
  int delivered = 0;
  while (delivered < n && deliverBuffer()) ++delivered;
  return delivered;
}

void SimulatedDriver::failOpen(MMRESULT code) {
  std::lock_guard lock(impl_->mutex);
  impl_->openFault = code;
}

void SimulatedDriver::failAddBuffer(int call, MMRESULT code) {
  std::lock_guard lock(impl_->mutex);
  impl_->addBufferCountdown = std::max(call, 0);
  impl_->addBufferFault = code;
}

void SimulatedDriver::failStart(MMRESULT code) {
  std::lock_guard lock(impl_->mutex);
  impl_->startFault = code;
}

void SimulatedDriver::failMixerGetID(MMRESULT code) {
  std::lock_guard lock(impl_->mutex);
  impl_->mixerIdFault = code;
}

void SimulatedDriver::holdBuffer(int nth) {
  std::lock_guard lock(impl_->mutex);
  impl_->holdCountdown = std::max(nth, 0);
}

void SimulatedDriver::clearFaults() {
  std::lock_guard lock(impl_->mutex);
  impl_->openFault.reset();
  impl_->startFault.reset();
  impl_->mixerIdFault.reset();
  impl_->addBufferCountdown = 0;
  impl_->holdCountdown = 0;
}

void SimulatedDriver::removeInputDevice(DeviceId id) {
  std::lock_guard lock(impl_->mutex);
  if (id < 0 || static_cast<std::size_t>(id) >= impl_->inputs.size()) return;
  const auto position = impl_->inputs.begin() + id;
  if (OpenInput* input = impl_->find(position->openBy)) {
    input->lost = true;
    input->fillStart.reset();
    if (input->target != nullptr) input->target->post({WIM_DEVICE_LOST, input->handle, nullptr});
  }
  impl_->inputs.erase(position);
}

void SimulatedDriver::addInputDevice(InputDevice device, DeviceId id) {
  std::lock_guard lock(impl_->mutex);
  if (!device.signal) device.signal = silence();
  ++impl_->devicesAdded;
  if (device.id.empty()) device.id = "sim-input-" + std::to_string(impl_->devicesAdded);
  auto& inputs = impl_->inputs;
  const auto position =
      id >= 0 && static_cast<std::size_t>(id) < inputs.size() ? inputs.begin() + id : inputs.end();
  inputs.insert(position, DeviceEntry{std::move(device), kNoWaveIn});
}

Stats SimulatedDriver::stats() const {
  std::lock_guard lock(impl_->mutex);
  Stats stats = impl_->stats;
  stats.openHandles = static_cast<int>(impl_->open.size());
  stats.openActions = impl_->actionDepth;
  stats.queued = 0;
  for (const auto& input : impl_->open) stats.queued += static_cast<int>(input->queue.size());
  return stats;
}

// --- actions

void SimulatedDriver::beginAction(std::chrono::milliseconds /*budget*/) {
  std::lock_guard lock(impl_->mutex);
  if (impl_->actionDepth++ == 0) ++impl_->stats.actions;
}

void SimulatedDriver::endAction() {
  std::lock_guard lock(impl_->mutex);
  if (impl_->actionDepth > 0) --impl_->actionDepth;
}

// --- wave input

std::uint32_t SimulatedDriver::waveInGetNumDevs() {
  std::lock_guard lock(impl_->mutex);
  impl_->query();
  ++impl_->stats.inputCounts;
  return static_cast<std::uint32_t>(impl_->inputs.size());
}

MMRESULT SimulatedDriver::waveInGetDevCaps(DeviceId id, WAVEINCAPS& caps) {
  std::lock_guard lock(impl_->mutex);
  impl_->query();
  std::size_t index = 0;
  if (const MMRESULT result = impl_->resolveInput(id, index); result != MMSYSERR_NOERROR) {
    return result;
  }
  const InputDevice& device = impl_->inputs[index].device;
  caps.szPname = device.name;
  caps.szId = device.id;
  caps.dwFormats = device.formats;
  caps.wChannels = 2;
  return MMSYSERR_NOERROR;
}

MMRESULT SimulatedDriver::waveInOpen(HWAVEIN* handle, DeviceId id, const WAVEFORMATEX& format,
                                     NotificationTarget* target, std::uintptr_t /*instance*/,
                                     std::uint32_t flags) {
  std::lock_guard lock(impl_->mutex);
  impl_->query();
  if (handle != nullptr) *handle = kNoWaveIn;
  if (const MMRESULT r = checks::open(handle, format, flags); r != MMSYSERR_NOERROR) return r;
  if (impl_->openFault) return *impl_->openFault;
  std::size_t index = 0;
  if (const MMRESULT result = impl_->resolveInput(id, index); result != MMSYSERR_NOERROR) {
    return result;
  }
  DeviceEntry& entry = impl_->inputs[index];
  if (entry.openBy != kNoWaveIn) return MMSYSERR_ALLOCATED;

  auto input = std::make_unique<OpenInput>();
  input->signal = entry.device.signal;
  input->target = target;
  input->sampleRate = static_cast<std::int32_t>(format.nSamplesPerSec);
  entry.openBy = impl_->open.add(std::move(input));
  *handle = entry.openBy;
  ++impl_->stats.opens;
  return MMSYSERR_NOERROR;
}

MMRESULT SimulatedDriver::waveInPrepareHeader(HWAVEIN handle, WAVEHDR* header) {
  std::lock_guard lock(impl_->mutex);
  if (const MMRESULT r = checks::header(header); r != MMSYSERR_NOERROR) return r;
  const OpenInput* input = impl_->find(handle);
  if (input == nullptr) return MMSYSERR_INVALHANDLE;
  if (input->lost) return MMSYSERR_NODEVICE;
  return HeaderQueue::prepare(header);
}

MMRESULT SimulatedDriver::waveInAddBuffer(HWAVEIN handle, WAVEHDR* header) {
  std::lock_guard lock(impl_->mutex);
  ++impl_->stats.addBufferCalls;
  if (impl_->addBufferCountdown > 0 && --impl_->addBufferCountdown == 0) {
    return impl_->addBufferFault;
  }
  if (const MMRESULT r = checks::queuedHeader(header); r != MMSYSERR_NOERROR) return r;
  OpenInput* input = impl_->find(handle);
  if (input == nullptr) return MMSYSERR_INVALHANDLE;
  if (input->lost) return MMSYSERR_NODEVICE;
  if (const MMRESULT added = input->queue.add(header); added != MMSYSERR_NOERROR) return added;
  impl_->armClock(*input);
  impl_->wake.notify_all();
  return MMSYSERR_NOERROR;
}

MMRESULT SimulatedDriver::waveInStart(HWAVEIN handle) {
  std::lock_guard lock(impl_->mutex);
  impl_->query();
  if (impl_->startFault) return *impl_->startFault;
  OpenInput* input = impl_->find(handle);
  if (input == nullptr) return MMSYSERR_INVALHANDLE;
  if (input->lost) return MMSYSERR_NODEVICE;
  input->started = true;
  impl_->armClock(*input);
  impl_->wake.notify_all();
  return MMSYSERR_NOERROR;
}

MMRESULT SimulatedDriver::waveInUnprepareHeader(HWAVEIN handle, WAVEHDR* header) {
  std::lock_guard lock(impl_->mutex);
  if (const MMRESULT r = checks::header(header); r != MMSYSERR_NOERROR) return r;
  OpenInput* input = impl_->find(handle);
  if (input == nullptr) return MMSYSERR_INVALHANDLE;
  if (const std::optional<std::size_t> position = input->queue.indexOf(header)) {
    if (input->lost) {
      // The device is gone: its headers come back empty, so the caller's wait can end.
      input->queue.release(header);
      HeaderQueue::unprepare(header);
      return MMSYSERR_NODEVICE;
    }
    // Stepped: waiting for a header stands for the time it takes the device to fill every
    // buffer up to it. In real time the caller really waits, so it is told to ask again.
    if (impl_->pacing != Pacing::Stepped || !input->canDeliver()) return WAVERR_STILLPLAYING;
    for (std::size_t i = 0; i <= *position; ++i) {
      if (!impl_->fillFront(*input)) return WAVERR_STILLPLAYING;  // held on the way
    }
  }
  HeaderQueue::unprepare(header);
  return MMSYSERR_NOERROR;
}

MMRESULT SimulatedDriver::waveInClose(HWAVEIN handle) {
  std::lock_guard lock(impl_->mutex);
  const std::unique_ptr<OpenInput> input = impl_->open.remove(handle);
  if (input == nullptr) return MMSYSERR_INVALHANDLE;
  // Headers still queued come back done and empty; no MM_WIM_DATA is posted for them.
  input->queue.releaseAll();
  for (DeviceEntry& entry : impl_->inputs) {
    if (entry.openBy == handle) entry.openBy = kNoWaveIn;
  }
  ++impl_->stats.closes;
  impl_->wake.notify_all();
  return MMSYSERR_NOERROR;
}

// --- wave output

std::uint32_t SimulatedDriver::waveOutGetNumDevs() {
  std::lock_guard lock(impl_->mutex);
  impl_->query();
  return static_cast<std::uint32_t>(impl_->outputs.size());
}

MMRESULT SimulatedDriver::waveOutGetDevCaps(DeviceId id, WAVEOUTCAPS& caps) {
  std::lock_guard lock(impl_->mutex);
  impl_->query();
  if (const MMRESULT r = checks::deviceId(id, impl_->outputs.size()); r != MMSYSERR_NOERROR) {
    return r;
  }
  const OutputDevice& device = impl_->outputs[static_cast<std::size_t>(id)];
  caps.szPname = device.name;
  caps.dwFormats = kAllWaveFormats;
  caps.wChannels = 2;
  caps.dwSupport = device.support;
  return MMSYSERR_NOERROR;
}

MMRESULT SimulatedDriver::waveOutGetVolume(DeviceId id, std::uint32_t* volume) {
  std::lock_guard lock(impl_->mutex);
  impl_->query();
  if (const MMRESULT r = checks::volume(volume); r != MMSYSERR_NOERROR) return r;
  if (const MMRESULT r = checks::deviceId(id, impl_->outputs.size()); r != MMSYSERR_NOERROR) {
    return r;
  }
  const OutputDevice& device = impl_->outputs[static_cast<std::size_t>(id)];
  if ((device.support & WAVECAPS_VOLUME) == 0) return MMSYSERR_NOTSUPPORTED;
  *volume = device.volume;
  return MMSYSERR_NOERROR;
}

// --- mixers

std::uint32_t SimulatedDriver::mixerGetNumDevs() {
  std::lock_guard lock(impl_->mutex);
  impl_->query();
  return static_cast<std::uint32_t>(impl_->mixers.size());
}

MMRESULT SimulatedDriver::mixerGetDevCaps(MixerId id, MIXERCAPS& caps) {
  std::lock_guard lock(impl_->mutex);
  impl_->query();
  if (const MMRESULT r = checks::mixerId(id, impl_->mixers.size()); r != MMSYSERR_NOERROR) {
    return r;
  }
  const Mixer& mixer = impl_->mixers[id];
  caps.szPname = mixer.name;
  caps.fdwSupport = 0;
  caps.cDestinations = static_cast<std::uint32_t>(mixer.destinations.size());
  return MMSYSERR_NOERROR;
}

MMRESULT SimulatedDriver::mixerGetLineInfo(MixerId id, MIXERLINE& line, std::uint32_t flags) {
  std::lock_guard lock(impl_->mutex);
  impl_->query();
  if (const MMRESULT r = checks::lineInfoFlags(flags); r != MMSYSERR_NOERROR) return r;
  if (const MMRESULT r = checks::mixerId(id, impl_->mixers.size()); r != MMSYSERR_NOERROR) {
    return r;
  }
  const Mixer& mixer = impl_->mixers[id];
  if (const MMRESULT r = checks::destination(line, mixer.destinations.size());
      r != MMSYSERR_NOERROR) {
    return r;
  }
  const MixerLineSpec& destination = mixer.destinations[line.dwDestination];
  if (const MMRESULT r = checks::source(line, flags, destination.connections.size());
      r != MMSYSERR_NOERROR) {
    return r;
  }
  const MixerLineSpec* chosen =
      flags == MIXER_GETLINEINFOF_SOURCE ? &destination.connections[line.dwSource] : &destination;
  line.dwComponentType = chosen->componentType;
  line.cChannels = chosen->channels;
  line.cConnections = flags == MIXER_GETLINEINFOF_SOURCE
                          ? 0
                          : static_cast<std::uint32_t>(destination.connections.size());
  line.cControls = chosen->controls;
  line.szShortName = chosen->name;
  line.szName = chosen->name;
  return MMSYSERR_NOERROR;
}

MMRESULT SimulatedDriver::mixerGetID(DeviceId id, MixerId* mixer, std::uint32_t flags) {
  std::lock_guard lock(impl_->mutex);
  impl_->query();
  if (const MMRESULT r = checks::mixerOfInput(mixer, flags); r != MMSYSERR_NOERROR) return r;
  if (impl_->mixerIdFault) return *impl_->mixerIdFault;
  std::size_t index = 0;
  if (const MMRESULT result = impl_->resolveInput(id, index); result != MMSYSERR_NOERROR) {
    return result;
  }
  const std::optional<MixerId>& served = impl_->inputs[index].device.mixer;
  if (!served) return MMSYSERR_NODRIVER;
  *mixer = *served;
  return MMSYSERR_NOERROR;
}

}  // namespace kestrel::sim
