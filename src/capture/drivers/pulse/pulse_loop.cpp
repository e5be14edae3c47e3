// SPDX-License-Identifier: GPL-3.0-or-later
// The threaded main loop, its lock, the state mirrors and the timer that ends every wait.
#include "capture/drivers/pulse/pulse_loop.h"

#include <pulse/rtclock.h>

#include <algorithm>
#include <cstdint>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace kestrel::pulse {

ContextState contextState(pa_context* context) {
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_UNCONNECTED:
      return ContextState::Unconnected;
    case PA_CONTEXT_CONNECTING:
      return ContextState::Connecting;
    case PA_CONTEXT_AUTHORIZING:
      return ContextState::Authorizing;
    case PA_CONTEXT_SETTING_NAME:
      return ContextState::SettingName;
    case PA_CONTEXT_READY:
      return ContextState::Ready;
    case PA_CONTEXT_FAILED:
      return ContextState::Failed;
    case PA_CONTEXT_TERMINATED:
      return ContextState::Terminated;
  }
  return ContextState::Failed;
}

StreamState streamState(pa_stream* stream) {
  switch (pa_stream_get_state(stream)) {
    case PA_STREAM_UNCONNECTED:
      return StreamState::Unconnected;
    case PA_STREAM_CREATING:
      return StreamState::Creating;
    case PA_STREAM_READY:
      return StreamState::Ready;
    case PA_STREAM_FAILED:
      return StreamState::Failed;
    case PA_STREAM_TERMINATED:
      return StreamState::Terminated;
  }
  return StreamState::Failed;
}

MainLoop::MainLoop() : loop_(pa_threaded_mainloop_new()) {
  if (loop_ == nullptr) return;
  pa_threaded_mainloop_set_name(loop_, "kestrel-pulse");
  running_ = pa_threaded_mainloop_start(loop_) >= 0;
}

MainLoop::~MainLoop() {
  if (loop_ == nullptr) return;
  // Stopping joins the loop's thread; it must not be called with the lock held.
  if (running_) pa_threaded_mainloop_stop(loop_);
  held();  // the loop's thread has ended: all it did is behind us
  pa_threaded_mainloop_free(loop_);
}

pa_mainloop_api* MainLoop::api() const {
  return pa_threaded_mainloop_get_api(loop_);
}

void MainLoop::signal() {
  pa_threaded_mainloop_signal(loop_, 0);
}

void MainLoop::waitOnce() {
  // The wait gives the lock up and takes it again.
  releasing();
  pa_threaded_mainloop_wait(loop_);
  held();
}

#if defined(__SANITIZE_THREAD__)
namespace {
char loopLockMark;  // the address ThreadSanitizer is told about
}  // namespace
#endif

void MainLoop::held() {
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(&loopLockMark);
#endif
}

void MainLoop::releasing() {
#if defined(__SANITIZE_THREAD__)
  __tsan_release(&loopLockMark);
#endif
}

bool MainLoop::startTimer(Timer& timer, pa_context* context, Deadline deadline) {
  timer.loop = this;
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
      deadline - std::chrono::steady_clock::now());
  const pa_usec_t due =
      pa_rtclock_now() + static_cast<pa_usec_t>(std::max<std::int64_t>(left.count(), 0));
  timer.event = pa_context_rttime_new(
      context, due,
      [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
        const LoopCallback held;
        auto* t = static_cast<Timer*>(userdata);
        t->fired = true;
        t->loop->signal();
      },
      &timer);
  return timer.event != nullptr;
}

void MainLoop::stopTimer(Timer& timer) {
  // Freed with the lock held, so its callback is not running and never runs later.
  api()->time_free(timer.event);
  timer.event = nullptr;
}

bool MainLoop::finish(pa_context* context, pa_operation* operation, Deadline deadline) {
  if (operation == nullptr) return false;
  const bool done = waitUntil(context, deadline, [operation] {
    return pa_operation_get_state(operation) != PA_OPERATION_RUNNING;
  });
  if (!done) pa_operation_cancel(operation);
  const bool succeeded = done && pa_operation_get_state(operation) == PA_OPERATION_DONE;
  pa_operation_unref(operation);
  return succeeded;
}

LoopLock::LoopLock(MainLoop& loop) : loop_(loop) {
  pa_threaded_mainloop_lock(loop_.loop_);
  MainLoop::held();
}

LoopLock::~LoopLock() {
  MainLoop::releasing();
  pa_threaded_mainloop_unlock(loop_.loop_);
}

}  // namespace kestrel::pulse
