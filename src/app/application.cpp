// SPDX-License-Identifier: GPL-3.0-or-later
// The application object.
#include "app/application.h"

#include "app/design_font.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QIcon>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <exception>

namespace kestrel::app {

namespace {

// Written by the signal handler, read by the event loop: the only thing a handler may do here.
int signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName("Kestrel");
  // The installed desktop entry, by which a desktop finds the window's icon and name.
  setDesktopFileName("org.kestrel_analyser.Kestrel");
  setWindowIcon(QIcon::fromTheme("org.kestrel_analyser.Kestrel"));
  setFont(designFont());
}

Application::~Application() {
  if (signalPipe[0] >= 0) {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
  }
}

void Application::closeOnTerminationSignals(QWidget* window) {
  if (signalPipe[0] < 0 && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
    return;  // no way to hear the signals: they keep their default effect
  }
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
  QPointer<QWidget> target(window);
  connect(notifier, &QSocketNotifier::activated, this, [target] {
    char byte = 0;
    [[maybe_unused]] const ssize_t got = read(signalPipe[0], &byte, 1);
    if (target) target->close();
  });
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    showException(e.what());
  } catch (...) {
    showException("");
  }
  return false;
}

void Application::showException(const std::string& text) {
  if (failed_) return;  // one is enough: the application is on its way out
  failed_ = true;
  if (boxes_ != nullptr) {
    boxes_->show({text, "Kestrel", BoxIcon::Exclamation, BoxOwner::Application});
  }
  exit(0);
}

}  // namespace kestrel::app
