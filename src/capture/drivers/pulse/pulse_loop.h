// SPDX-License-Identifier: GPL-3.0-or-later
// libpulse's threaded main loop with a scope lock, its context and stream states mirrored as our
// own enums, and the one bounded wait every call into the server goes through.
#pragma once

#include <pulse/context.h>
#include <pulse/operation.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <chrono>

namespace kestrel::pulse {

enum class ContextState {
  Unconnected,
  Connecting,
  Authorizing,
  SettingName,
  Ready,
  Failed,
  Terminated
};
enum class StreamState { Unconnected, Creating, Ready, Failed, Terminated };

ContextState contextState(pa_context* context);
StreamState streamState(pa_stream* stream);
inline bool isFinal(ContextState s) {
  return s == ContextState::Ready || s == ContextState::Failed || s == ContextState::Terminated;
}
inline bool isFinal(StreamState s) {
  return s == StreamState::Ready || s == StreamState::Failed || s == StreamState::Terminated;
}

// When a wait gives up: the steady clock (CLOCK_MONOTONIC, the clock of libpulse's timers).
using Deadline = std::chrono::steady_clock::time_point;

// Owns the loop and its thread. Every libpulse call outside a callback is made with the lock
// held (LoopLock); callbacks run on the loop's thread with the lock already held.
class MainLoop {
 public:
  MainLoop();
  ~MainLoop();
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  bool running() const { return running_; }
  pa_mainloop_api* api() const;
  // From a callback: wakes a caller blocked in waitUntil.
  void signal();

  // The caller's thread, lock held: waits until done() holds or the deadline has passed,
  // whichever is first; the wait is woken by signal() and by a timer set at the deadline. True
  // when done() holds. A deadline already passed does not wait at all. A context is needed for
  // the timer.
  template <typename Done>
  bool waitUntil(pa_context* context, Deadline deadline, Done done);

  // The caller's thread, lock held: waits (until the deadline) for an operation to finish and
  // unrefs it; an operation still running at the deadline is cancelled, so its callback never
  // runs afterwards.
  bool finish(pa_context* context, pa_operation* operation, Deadline deadline);

  // ThreadSanitizer does not see the loop's lock: libpulse is not instrumented, and the
  // suppressions of the "tsan" preset make it ignore what libpulse calls, the locking included.
  // These tell it where a loop's lock is taken (held) and given back (releasing); they do
  // nothing in other builds. LoopLock, the waits and LoopCallback call them. One mark stands for
  // every loop: a callback must not read anything (not even which loop) before it has said so.
  static void held();
  static void releasing();

 private:
  friend class LoopLock;
  // Fires once at the deadline and wakes the waiter; lives on the waiter's stack.
  struct Timer {
    MainLoop* loop = nullptr;
    pa_time_event* event = nullptr;
    bool fired = false;
  };
  bool startTimer(Timer& timer, pa_context* context, Deadline deadline);
  void stopTimer(Timer& timer);
  void waitOnce();

  pa_threaded_mainloop* loop_ = nullptr;
  bool running_ = false;
};

class LoopLock {
 public:
  explicit LoopLock(MainLoop& loop);
  ~LoopLock();
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  MainLoop& loop_;
};

// First thing in every callback: libpulse runs it on the loop's thread with the lock held,
// which this says to ThreadSanitizer (see MainLoop::held).
class LoopCallback {
 public:
  LoopCallback() { MainLoop::held(); }
  ~LoopCallback() { MainLoop::releasing(); }
  LoopCallback(const LoopCallback&) = delete;
  LoopCallback& operator=(const LoopCallback&) = delete;
};

template <typename Done>
bool MainLoop::waitUntil(pa_context* context, Deadline deadline, Done done) {
  if (done()) return true;
  if (std::chrono::steady_clock::now() >= deadline) return false;
  Timer timer;
  if (!startTimer(timer, context, deadline)) return done();
  while (!done() && !timer.fired) waitOnce();
  stopTimer(timer);
  return done();
}

}  // namespace kestrel::pulse
