// SPDX-License-Identifier: GPL-3.0-or-later
// PulseDriver: libpulse's asynchronous API on a threaded main loop. Calls from the analyser take
// the loop's lock, send their requests and wait (bounded) for the answers; the loop's thread
// copies recorded samples into the queued buffers and posts the notifications.
//
// The bound. A local server answers in milliseconds; a server that accepts the connection and
// then never answers (stopped, deadlocked, swamped) must not freeze the window. The window
// freezes for a whole user action, however many calls it makes, so the bound is the action's:
// every wait ends at the first of the answer, a change of the connection's or stream's state, or
// the deadline of the action it belongs to (WaveDriver::beginAction; a call outside any action is
// one of its own, with kActionBudget). The waits that share the deadline: connecting, reading the
// four lists behind a count call, the record stream becoming ready, its fragment size, the
// uncork. At the deadline the lists read as empty (a count call answers 0, a call about one
// device kServerTimedOut), and open or start fails with kServerTimedOut; the wait that ran out is
// counted (stats().timedOutWaits).
//
// One reading per action. The calls of one action are one look at the lists (a click on the
// closed device list counts them twice, the capabilities report three times): the first count
// call reads them, the later ones answer from that reading, unless the connection has failed or
// an input has come or gone since.
//
// When to try again. Once the deadline has passed, nothing more is sent in that action: every
// call that would wait answers kServerTimedOut at once, so one silent server costs an action its
// budget once, not once per call. The next action tries again: a user who clicks again is asking
// again, and a server that has come back by then is found. A connection that has failed (the
// server stopped, or restarted on the same socket) is replaced by a new one at the next call that
// needs the server; open streams keep their own reference to the old one.
//
// Nothing on the capture path waits: prepare, queue, unprepare and close answer at once.
#include "capture/drivers/pulse/pulse_driver.h"

#include <pulse/introspect.h>
#include <pulse/subscribe.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "capture/driver_checks.h"
#include "capture/drivers/pulse/pulse_errors.h"
#include "capture/drivers/pulse/pulse_loop.h"
#include "capture/drivers/pulse/server_model.h"
#include "capture/drivers/pulse/server_query.h"
#include "capture/handle_table.h"
#include "capture/header_queue.h"

namespace kestrel::pulse {
namespace {

// The fragment asked for at open, before the first buffer's length is known: about one block.
constexpr pa_usec_t kInitialFragmentUsec = 20'000;

void signalLoop(pa_stream*, int, void* userdata) {
  const LoopCallback held;
  static_cast<MainLoop*>(userdata)->signal();
}

}  // namespace

struct PulseDriver::Impl {
  // One open handle: its record stream and the buffers it holds.
  struct OpenInput {
    Impl* impl = nullptr;
    HWAVEIN handle = kNoWaveIn;
    pa_context* context = nullptr;  // our own reference: the connection this stream lives on
    pa_stream* stream = nullptr;
    NotificationTarget* target = nullptr;
    std::uint32_t sourceIndex =
        kNoIndex;            // the source it records, followed when the server moves it
    bool connecting = true;  // still inside waveInOpen
    bool lost = false;       // the device is gone; WIM_DEVICE_LOST has been posted
    HeaderQueue queue;
  };

  explicit Impl(PulseOptions o) : options(std::move(o)) {}

  PulseOptions options;
  MainLoop loop;
  pa_context* context = nullptr;  // the current connection; replaced once it has failed
  ServerSnapshot snapshot;
  std::vector<MixerEntry> mixers;
  bool haveSnapshot = false;
  MMRESULT listResult = MMSYSERR_NOERROR;  // how the last reading of the lists went
  HandleTable<OpenInput> open;
  PulseStats stats;
  int actionDepth = 0;        // open actions; only the outermost sets the deadline
  Deadline deadline{};        // of the open action
  bool readInAction = false;  // the lists were read in the open action, and still stand

  // --- everything below: loop locked

  void beginAction(std::chrono::milliseconds budget) {
    if (actionDepth++ == 0) {
      deadline = std::chrono::steady_clock::now() + budget;
      readInAction = false;
    }
  }
  void endAction() {
    if (actionDepth > 0) --actionDepth;
  }
  // The action's budget is used up: nothing more is sent, nothing more waits.
  bool spent() const { return std::chrono::steady_clock::now() >= deadline; }

  // Opened by every public call that may wait: an action of its own unless one is open.
  class Call {
   public:
    explicit Call(Impl& impl) : impl_(impl) { impl_.beginAction(kActionBudget); }
    ~Call() { impl_.endAction(); }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

   private:
    Impl& impl_;
  };

  OpenInput* find(HWAVEIN handle) const { return open.find(handle); }

  void dropContext() {
    if (context == nullptr) return;
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
  }

  MMRESULT connect() {
    if (context != nullptr) {
      if (contextState(context) == ContextState::Ready) return MMSYSERR_NOERROR;
      dropContext();  // failed or terminated: open streams keep their own reference
    }
    if (!loop.running()) return kNoServer;
    if (spent()) return kServerTimedOut;
    context = pa_context_new(loop.api(), options.applicationName.c_str());
    if (context == nullptr) return kNoServer;
    pa_context_set_state_callback(context, onContextState, this);
    pa_context_set_subscribe_callback(context, onSubscribe, this);
    const char* server = options.server.empty() ? nullptr : options.server.c_str();
    // No autospawn: with no server running we report it instead of starting one behind the
    // user's back.
    if (pa_context_connect(context, server, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      dropContext();
      return kNoServer;
    }
    pa_context* connecting = context;
    if (!loop.waitUntil(connecting, deadline,
                        [connecting] { return isFinal(contextState(connecting)); })) {
      ++stats.timedOutWaits;
      dropContext();
      return kServerTimedOut;
    }
    if (contextState(context) != ContextState::Ready) {
      dropContext();
      return kNoServer;
    }
    // Source events tell an open input that its device went away; not waited for.
    if (pa_operation* o =
            pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr)) {
      pa_operation_unref(o);
    }
    return MMSYSERR_NOERROR;
  }

  // Reads the lists afresh, once per action; with no server (or no answer in time) they are
  // empty. A later count call in the same action answers from that reading: the calls of one
  // action are one look at the lists, and a second reading would only have what is left of the
  // budget, so a slow server that answered the first could leave the second empty.
  MMRESULT refresh() {
    haveSnapshot = true;
    ++stats.listReads;
    if (readInAction && context != nullptr && contextState(context) == ContextState::Ready) {
      return listResult;
    }
    ++stats.serverReads;
    listResult = connect();
    if (listResult == MMSYSERR_NOERROR && spent()) listResult = kServerTimedOut;
    if (listResult == MMSYSERR_NOERROR) {
      listResult = fetchSnapshot(loop, context, deadline, snapshot);
      if (listResult == kServerTimedOut) ++stats.timedOutWaits;
    }
    if (listResult != MMSYSERR_NOERROR) snapshot = ServerSnapshot{};
    readInAction = listResult == MMSYSERR_NOERROR;
    mixers = buildMixers(snapshot);
    return listResult;
  }

  void ensureSnapshot() {
    if (!haveSnapshot) refresh();
  }

  // The source position an input id names: WAVE_MAPPER is the server's default source.
  MMRESULT resolveInput(DeviceId id, std::size_t& position) {
    ensureSnapshot();
    if (snapshot.sources.empty() && listResult != MMSYSERR_NOERROR) return listResult;
    if (id == WAVE_MAPPER) {
      const std::optional<std::size_t> found = snapshot.defaultSourcePosition();
      if (!found) return kNoSuchInput;
      position = *found;
      return MMSYSERR_NOERROR;
    }
    if (checks::deviceId(id, snapshot.sources.size()) != MMSYSERR_NOERROR) return kNoSuchInput;
    position = static_cast<std::size_t>(id);
    return MMSYSERR_NOERROR;
  }

  // The device stopped for good: tell the target once; the headers come back on unprepare.
  void lose(OpenInput& input) {
    if (input.lost || input.connecting) return;
    input.lost = true;
    readInAction = false;  // the lists have changed: whoever asks next reads them again
    ++stats.deviceLostReports;
    if (input.target != nullptr) input.target->post({WIM_DEVICE_LOST, input.handle, nullptr});
  }

  void release(OpenInput& input) {
    if (input.stream != nullptr) {
      // Callbacks are cleared with the lock held, so none of them runs for this input again.
      pa_stream_set_state_callback(input.stream, nullptr, nullptr);
      pa_stream_set_read_callback(input.stream, nullptr, nullptr);
      pa_stream_set_moved_callback(input.stream, nullptr, nullptr);
      const StreamState state = streamState(input.stream);
      if (state == StreamState::Ready || state == StreamState::Creating) {
        pa_stream_disconnect(input.stream);
      }
      pa_stream_unref(input.stream);
      input.stream = nullptr;
    }
    if (input.context != nullptr) {
      pa_context_unref(input.context);
      input.context = nullptr;
    }
    input.queue.releaseAll();
  }

  // --- callbacks: the loop's thread, lock held

  static void onContextState(pa_context* c, void* userdata) {
    const LoopCallback held;
    auto* self = static_cast<Impl*>(userdata);
    const ContextState state = contextState(c);
    if (state == ContextState::Failed || state == ContextState::Terminated) {
      for (auto& input : self->open) {
        if (input->context == c) self->lose(*input);
      }
    }
    self->loop.signal();
  }

  static void onSubscribe(pa_context* c, pa_subscription_event_type_t type, std::uint32_t index,
                          void* userdata) {
    const LoopCallback held;
    auto* self = static_cast<Impl*>(userdata);
    const unsigned facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const unsigned kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (facility != PA_SUBSCRIPTION_EVENT_SOURCE) return;
    // An input came or went: this action's reading of the lists no longer stands.
    if (kind != PA_SUBSCRIPTION_EVENT_CHANGE) self->readInAction = false;
    if (kind != PA_SUBSCRIPTION_EVENT_REMOVE) return;
    for (auto& input : self->open) {
      if (input->context == c && input->sourceIndex == index) self->lose(*input);
    }
  }

  static void onStreamState(pa_stream* s, void* userdata) {
    const LoopCallback held;
    auto* input = static_cast<OpenInput*>(userdata);
    const StreamState state = streamState(s);
    if (state == StreamState::Failed || state == StreamState::Terminated) input->impl->lose(*input);
    input->impl->loop.signal();
  }

  static void onMoved(pa_stream* s, void* userdata) {
    const LoopCallback held;
    auto* input = static_cast<OpenInput*>(userdata);
    input->sourceIndex = pa_stream_get_device_index(s);
  }

  static void onRead(pa_stream* s, std::size_t, void* userdata) {
    const LoopCallback held;
    auto* input = static_cast<OpenInput*>(userdata);
    PulseStats& stats = input->impl->stats;
    for (;;) {
      const void* data = nullptr;
      std::size_t bytes = 0;
      if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0) return;
      if (input->lost) {
        stats.droppedBytes += bytes;
      } else {
        if (data == nullptr) stats.holeBytes += bytes;
        // Data that finds no queued buffer is dropped, as hardware does.
        stats.droppedBytes += input->queue.write(data, bytes, input->target, input->handle);
      }
      pa_stream_drop(s);
    }
  }
};

PulseDriver::PulseDriver(PulseOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

PulseDriver::~PulseDriver() {
  if (impl_->loop.running()) {
    LoopLock lock(impl_->loop);
    for (auto& input : impl_->open) impl_->release(*input);
    impl_->open.clear();
    impl_->dropContext();
  }
}

PulseStats PulseDriver::stats() const {
  LoopLock lock(impl_->loop);
  return impl_->stats;
}

void PulseDriver::beginAction(std::chrono::milliseconds budget) {
  LoopLock lock(impl_->loop);
  impl_->beginAction(budget);
}

void PulseDriver::endAction() {
  LoopLock lock(impl_->loop);
  impl_->endAction();
}

// --- wave input

std::uint32_t PulseDriver::waveInGetNumDevs() {
  LoopLock lock(impl_->loop);
  const Impl::Call call(*impl_);
  impl_->refresh();
  return static_cast<std::uint32_t>(impl_->snapshot.sources.size());
}

MMRESULT PulseDriver::waveInGetDevCaps(DeviceId id, WAVEINCAPS& caps) {
  LoopLock lock(impl_->loop);
  const Impl::Call call(*impl_);
  std::size_t position = 0;
  if (const MMRESULT r = impl_->resolveInput(id, position); r != MMSYSERR_NOERROR) return r;
  caps = inputCaps(impl_->snapshot.sources[position]);
  return MMSYSERR_NOERROR;
}

MMRESULT PulseDriver::waveInOpen(HWAVEIN* handle, DeviceId id, const WAVEFORMATEX& format,
                                 NotificationTarget* target, std::uintptr_t /*instance*/,
                                 std::uint32_t flags) {
  if (handle != nullptr) *handle = kNoWaveIn;
  if (const MMRESULT r = checks::open(handle, format, flags); r != MMSYSERR_NOERROR) return r;
  Impl& impl = *impl_;
  LoopLock lock(impl.loop);
  const Impl::Call call(impl);
  if (const MMRESULT r = impl.connect(); r != MMSYSERR_NOERROR) return r;

  // An explicit id names the source the caller saw in the list; the mapper lets the server pick
  // its default source (and follow it when the user changes it).
  std::string sourceName;
  if (id != WAVE_MAPPER) {
    std::size_t position = 0;
    if (const MMRESULT r = impl.resolveInput(id, position); r != MMSYSERR_NOERROR) return r;
    sourceName = impl.snapshot.sources[position].name;
  }
  pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, format.nSamplesPerSec, 2};
  if (pa_sample_spec_valid(&sampleFormat) == 0) return kFormatRefused;
  pa_channel_map map;
  pa_channel_map_init_stereo(&map);
  if (impl.spent()) return kServerTimedOut;

  auto input = std::make_unique<Impl::OpenInput>();
  input->impl = &impl;
  input->target = target;
  input->context = pa_context_ref(impl.context);
  input->stream = pa_stream_new(impl.context, "Kestrel capture", &sampleFormat, &map);
  if (input->stream == nullptr) {
    const MMRESULT r = resultOfPulseError(pa_context_errno(impl.context));
    impl.release(*input);
    return r;
  }
  pa_stream_set_state_callback(input->stream, Impl::onStreamState, input.get());
  pa_stream_set_read_callback(input->stream, Impl::onRead, input.get());
  pa_stream_set_moved_callback(input->stream, Impl::onMoved, input.get());

  pa_buffer_attr attr;
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
  attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(kInitialFragmentUsec, &sampleFormat));
  // Corked until waveInStart; ADJUST_LATENCY makes the source deliver in fragments of about the
  // requested size, so a block reaches the handler promptly. A chosen device must not be swapped
  // for another behind the user's back: when it goes, the capture ends.
  auto streamFlags =
      static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
  if (id != WAVE_MAPPER) {
    streamFlags = static_cast<pa_stream_flags_t>(streamFlags | PA_STREAM_DONT_MOVE);
  }
  if (pa_stream_connect_record(input->stream, sourceName.empty() ? nullptr : sourceName.c_str(),
                               &attr, streamFlags) < 0) {
    const MMRESULT r = resultOfPulseError(pa_context_errno(impl.context));
    impl.release(*input);
    return r;
  }
  pa_stream* stream = input->stream;
  if (!impl.loop.waitUntil(impl.context, impl.deadline,
                           [stream] { return isFinal(streamState(stream)); })) {
    ++impl.stats.timedOutWaits;
    impl.release(*input);
    return kServerTimedOut;
  }
  if (streamState(stream) != StreamState::Ready) {
    const MMRESULT r = contextState(impl.context) == ContextState::Ready
                           ? resultOfPulseError(pa_context_errno(impl.context))
                           : kNoServer;
    impl.release(*input);
    return r;
  }
  input->sourceIndex = pa_stream_get_device_index(stream);
  input->connecting = false;
  if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream)) {
    impl.stats.fragmentBytes = granted->fragsize;
  }
  *handle = impl.open.add(std::move(input));
  return MMSYSERR_NOERROR;
}

MMRESULT PulseDriver::waveInPrepareHeader(HWAVEIN handle, WAVEHDR* header) {
  if (const MMRESULT r = checks::header(header); r != MMSYSERR_NOERROR) return r;
  LoopLock lock(impl_->loop);
  const Impl::OpenInput* input = impl_->find(handle);
  if (input == nullptr) return MMSYSERR_INVALHANDLE;
  if (input->lost) return kInputGone;
  return HeaderQueue::prepare(header);
}

MMRESULT PulseDriver::waveInAddBuffer(HWAVEIN handle, WAVEHDR* header) {
  if (const MMRESULT r = checks::queuedHeader(header); r != MMSYSERR_NOERROR) return r;
  LoopLock lock(impl_->loop);
  Impl::OpenInput* input = impl_->find(handle);
  if (input == nullptr) return MMSYSERR_INVALHANDLE;
  if (input->lost) return kInputGone;
  return input->queue.add(header);
}

MMRESULT PulseDriver::waveInStart(HWAVEIN handle) {
  Impl& impl = *impl_;
  LoopLock lock(impl.loop);
  const Impl::Call call(impl);
  Impl::OpenInput* input = impl.find(handle);
  if (input == nullptr) return MMSYSERR_INVALHANDLE;
  if (input->lost) return kInputGone;
  pa_stream* stream = input->stream;
  if (streamState(stream) != StreamState::Ready) return kInputGone;
  if (impl.spent()) return kServerTimedOut;

  // Fragments of one buffer: each fragment that arrives completes (about) one block.
  if (const WAVEHDR* front = input->queue.front(); front != nullptr && front->dwBufferLength > 0) {
    pa_buffer_attr attr = *pa_stream_get_buffer_attr(stream);
    attr.fragsize = front->dwBufferLength;
    const bool set = impl.loop.finish(
        input->context, pa_stream_set_buffer_attr(stream, &attr, signalLoop, &impl.loop),
        impl.deadline);
    if (!set && impl.spent()) {  // no time is left to wait for the uncork either
      ++impl.stats.timedOutWaits;
      return kServerTimedOut;
    }
    // Granted, or refused: then the stream records with the fragment it has.
    if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream)) {
      impl.stats.fragmentBytes = granted->fragsize;
    }
  }
  if (!impl.loop.finish(input->context, pa_stream_cork(stream, 0, signalLoop, &impl.loop),
                        impl.deadline)) {
    if (contextState(input->context) != ContextState::Ready) return kNoServer;
    ++impl.stats.timedOutWaits;
    return kServerTimedOut;
  }
  return MMSYSERR_NOERROR;
}

MMRESULT PulseDriver::waveInUnprepareHeader(HWAVEIN handle, WAVEHDR* header) {
  if (const MMRESULT r = checks::header(header); r != MMSYSERR_NOERROR) return r;
  LoopLock lock(impl_->loop);
  Impl::OpenInput* input = impl_->find(handle);
  if (input == nullptr) return MMSYSERR_INVALHANDLE;
  if (input->queue.holds(header)) {
    if (!input->lost) return WAVERR_STILLPLAYING;
    // The device is gone and will never fill it: it comes back empty, so the wait ends.
    input->queue.release(header);
    HeaderQueue::unprepare(header);
    return kInputGone;
  }
  HeaderQueue::unprepare(header);
  return MMSYSERR_NOERROR;
}

MMRESULT PulseDriver::waveInClose(HWAVEIN handle) {
  LoopLock lock(impl_->loop);
  const std::unique_ptr<Impl::OpenInput> input = impl_->open.remove(handle);
  if (input == nullptr) return MMSYSERR_INVALHANDLE;
  // Headers still queued come back done and empty; nothing is posted for this handle again.
  impl_->release(*input);
  return MMSYSERR_NOERROR;
}

std::string PulseDriver::waveInGetErrorText(MMRESULT code) {
  return errorText(code);
}

// --- wave output

std::uint32_t PulseDriver::waveOutGetNumDevs() {
  LoopLock lock(impl_->loop);
  const Impl::Call call(*impl_);
  impl_->refresh();
  return static_cast<std::uint32_t>(impl_->snapshot.sinks.size());
}

MMRESULT PulseDriver::waveOutGetDevCaps(DeviceId id, WAVEOUTCAPS& caps) {
  LoopLock lock(impl_->loop);
  const Impl::Call call(*impl_);
  impl_->ensureSnapshot();
  const auto& sinks = impl_->snapshot.sinks;
  if (const MMRESULT r = checks::deviceId(id, sinks.size()); r != MMSYSERR_NOERROR) return r;
  caps = outputCaps(sinks[static_cast<std::size_t>(id)]);
  return MMSYSERR_NOERROR;
}

MMRESULT PulseDriver::waveOutGetVolume(DeviceId id, std::uint32_t* volume) {
  if (const MMRESULT r = checks::volume(volume); r != MMSYSERR_NOERROR) return r;
  LoopLock lock(impl_->loop);
  const Impl::Call call(*impl_);
  impl_->ensureSnapshot();
  const auto& sinks = impl_->snapshot.sinks;
  if (const MMRESULT r = checks::deviceId(id, sinks.size()); r != MMSYSERR_NOERROR) return r;
  *volume = outputVolume(sinks[static_cast<std::size_t>(id)]);
  return MMSYSERR_NOERROR;
}

// --- mixers

std::uint32_t PulseDriver::mixerGetNumDevs() {
  LoopLock lock(impl_->loop);
  const Impl::Call call(*impl_);
  impl_->refresh();
  return static_cast<std::uint32_t>(impl_->mixers.size());
}

MMRESULT PulseDriver::mixerGetDevCaps(MixerId id, MIXERCAPS& caps) {
  LoopLock lock(impl_->loop);
  const Impl::Call call(*impl_);
  impl_->ensureSnapshot();
  if (const MMRESULT r = checks::mixerId(id, impl_->mixers.size()); r != MMSYSERR_NOERROR) {
    return r;
  }
  const MixerEntry& mixer = impl_->mixers[id];
  caps.szPname = mixer.name;
  caps.fdwSupport = 0;
  caps.cDestinations = static_cast<std::uint32_t>(mixer.destinations.size());
  return MMSYSERR_NOERROR;
}

MMRESULT PulseDriver::mixerGetLineInfo(MixerId id, MIXERLINE& line, std::uint32_t flags) {
  if (const MMRESULT r = checks::lineInfoFlags(flags); r != MMSYSERR_NOERROR) return r;
  LoopLock lock(impl_->loop);
  const Impl::Call call(*impl_);
  impl_->ensureSnapshot();
  if (const MMRESULT r = checks::mixerId(id, impl_->mixers.size()); r != MMSYSERR_NOERROR) {
    return r;
  }
  const MixerEntry& mixer = impl_->mixers[id];
  if (const MMRESULT r = checks::destination(line, mixer.destinations.size());
      r != MMSYSERR_NOERROR) {
    return r;
  }
  const MixerDestination& destination = mixer.destinations[line.dwDestination];
  if (const MMRESULT r = checks::source(line, flags, destination.connections.size());
      r != MMSYSERR_NOERROR) {
    return r;
  }
  const MIXERLINE* found = flags == MIXER_GETLINEINFOF_SOURCE
                               ? &destination.connections[line.dwSource]
                               : &destination.line;
  line.dwComponentType = found->dwComponentType;
  line.cChannels = found->cChannels;
  line.cConnections = found->cConnections;
  line.cControls = found->cControls;
  line.szShortName = found->szShortName;
  line.szName = found->szName;
  return MMSYSERR_NOERROR;
}

MMRESULT PulseDriver::mixerGetID(DeviceId id, MixerId* mixer, std::uint32_t flags) {
  if (const MMRESULT r = checks::mixerOfInput(mixer, flags); r != MMSYSERR_NOERROR) return r;
  LoopLock lock(impl_->loop);
  const Impl::Call call(*impl_);
  std::size_t position = 0;
  if (const MMRESULT r = impl_->resolveInput(id, position); r != MMSYSERR_NOERROR) {
    // With no server (or no reading of the lists) there is no mixer either.
    return r == kNoSuchInput ? r : MMSYSERR_NODRIVER;
  }
  const std::optional<MixerId> found = mixerOfSource(impl_->snapshot, position);
  if (!found) return MMSYSERR_NODRIVER;
  *mixer = *found;
  return MMSYSERR_NOERROR;
}

}  // namespace kestrel::pulse
