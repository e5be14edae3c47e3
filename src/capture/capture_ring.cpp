// SPDX-License-Identifier: GPL-3.0-or-later
// Start, Stop and the per-block release and requeue of the four capture buffers.
#include "capture/capture_ring.h"

#include <thread>

namespace kestrel {

namespace {
// How often a wait asks the device again.
constexpr std::chrono::microseconds kPollInterval{500};
}  // namespace

CaptureRing::CaptureRing(WaveDriver& driver) : driver_(driver) {}

void CaptureRing::setHeader(int index, std::int32_t blockFrames) {
  WAVEHDR& header = waveHeaders_[index];
  header.lpData = reinterpret_cast<char*>(sampleBuffers_[index].data());
  header.dwBufferLength = static_cast<std::uint32_t>(blockFrames) * kBytesPerFrame;
  header.dwBytesRecorded = 0;
  header.dwUser = 0;
  header.dwFlags = 0;
  header.dwLoops = 0;
}

StartResult CaptureRing::start(DeviceId id, std::int32_t rate, std::int32_t blockFrames,
                               NotificationTarget& target) {
  const WAVEFORMATEX format = pcmStereo16(static_cast<std::uint32_t>(rate));
  HWAVEIN handle = kNoWaveIn;
  const MMRESULT opened = driver_.waveInOpen(&handle, id, format, &target, 0, CALLBACK_WINDOW);
  if (opened != MMSYSERR_NOERROR) {
    return {StartOutcome::OpenFailed, opened, driver_.waveInGetErrorText(opened)};
  }
  waveIn_ = handle;
  sampleRate_ = rate;
  // No device holds a buffer now: every shadow takes its slot as it stands, what the last
  // capture (and its late notifications) left there.
  shadowBuffers_ = sampleBuffers_;

  for (int i = 0; i < kRingSize; ++i) {
    setHeader(i, blockFrames);
    driver_.waveInPrepareHeader(waveIn_, &waveHeaders_[i]);
    const MMRESULT queued = driver_.waveInAddBuffer(waveIn_, &waveHeaders_[i]);
    if (queued != MMSYSERR_NOERROR) {
      // Closing gives back the buffers queued so far; a later Start opens afresh.
      driver_.waveInClose(waveIn_);
      waveIn_ = kNoWaveIn;
      return {StartOutcome::QueueFailed, queued, driver_.waveInGetErrorText(queued)};
    }
  }
  blockIndex_ = 0;
  const MMRESULT started = driver_.waveInStart(waveIn_);
  if (started != MMSYSERR_NOERROR) {
    driver_.waveInClose(waveIn_);
    waveIn_ = kNoWaveIn;
    return {StartOutcome::StartFailed, started, driver_.waveInGetErrorText(started)};
  }
  capturing_ = true;
  return {};
}

MMRESULT CaptureRing::unprepareUntil(int index, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const MMRESULT result = driver_.waveInUnprepareHeader(waveIn_, &waveHeaders_[index]);
    if (result != WAVERR_STILLPLAYING) return result;
    if (std::chrono::steady_clock::now() >= deadline) {
      ++timedOutWaits_;
      return result;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool CaptureRing::releaseCurrent() {
  // The notified buffer is normally given back already; allow it one buffer duration.
  const auto deadline = std::chrono::steady_clock::now() +
                        bufferDuration(waveHeaders_[blockIndex_].dwBufferLength, sampleRate_) +
                        kWaitSlack;
  return unprepareUntil(blockIndex_, deadline) != WAVERR_STILLPLAYING;
}

void CaptureRing::keepCurrent() {
  shadowBuffers_[static_cast<std::size_t>(blockIndex_)] =
      sampleBuffers_[static_cast<std::size_t>(blockIndex_)];
}

MMRESULT CaptureRing::requeueCurrent(std::int32_t blockFrames) {
  setHeader(blockIndex_, blockFrames);
  driver_.waveInPrepareHeader(waveIn_, &waveHeaders_[blockIndex_]);
  return driver_.waveInAddBuffer(waveIn_, &waveHeaders_[blockIndex_]);
}

void CaptureRing::stop() {
  if (!capturing_) return;
  // The device is neither stopped nor reset: the buffers still queued fill first. That takes at
  // most the sum of their durations; one deadline covers all four.
  std::chrono::nanoseconds longest{0};
  for (const WAVEHDR& header : waveHeaders_) {
    longest += bufferDuration(header.dwBufferLength, sampleRate_);
  }
  const auto deadline = std::chrono::steady_clock::now() + longest + kWaitSlack;
  for (int i = 0; i < kRingSize; ++i) unprepareUntil(i, deadline);
  // Closing also takes back any buffer a hung device still held, so none is written after this.
  driver_.waveInClose(waveIn_);
  waveIn_ = kNoWaveIn;
  capturing_ = false;
}

}  // namespace kestrel
