// SPDX-License-Identifier: GPL-3.0-or-later
// kestrel-snapshot: Kestrel's real window without a screen. Plays a file or the self-test sweep
// through a simulated input, one buffer at a time, choosing the settings with the window's own
// menus and buttons, and writes a picture of the whole window (and, if asked, its surfaces).
#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/tform1.h"
#include "diagnostics/real_process_starter.h"
#include "tools/kestrel_analyze/input.h"
#include "tools/kestrel_analyze/options.h"
#include "view/view_pictures.h"

namespace {

using namespace kestrel;

// Boxes have no one to answer them here: each is a failure, said on stderr.
class PrintedBoxes final : public app::MessageBoxes {
 public:
  void show(const app::MessageBox& box) override {
    ++shown;
    last = box.text;
    if (quiet) return;
    std::fprintf(stderr, "kestrel-snapshot: the window says: %s%s%s\n", box.caption.c_str(),
                 box.caption.empty() ? "" : ": ", box.text.c_str());
  }
  bool replaceOpen(const app::MessageBox&) override { return false; }
  int shown = 0;
  std::string last;    // the last box's text
  bool quiet = false;  // kept for the caller to say, not printed
};

// A private XDG_RUNTIME_DIR for the run when there is none, removed afterwards.
class RuntimeDirectory {
 public:
  RuntimeDirectory() {
    if (std::getenv("XDG_RUNTIME_DIR") != nullptr) return;
    char path[] = "/tmp/kestrel-snapshot-XXXXXX";  // mkdtemp makes it 0700
    if (mkdtemp(path) == nullptr) return;
    path_ = path;
    setenv("XDG_RUNTIME_DIR", path, 1);
  }
  ~RuntimeDirectory() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::string path_;
};

// The Load reference command's dialog, answered with the file of the command line.
class GivenFile final : public app::FileDialogs {
 public:
  std::optional<std::string> saveFileName(const std::string&, const std::string&,
                                          const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> openFileName(const std::string&, const std::string&) override {
    return file;
  }
  std::string file;
};

// The Measure menu's traces of the command line, through the window's own commands.
std::string showTraces(app::TForm1& w, const analyze::Options& options, PrintedBoxes& boxes) {
  GivenFile dialog;
  w.setFileDialogs(&dialog);
  const struct {
    const std::optional<std::string>& file;
    QAction* load;
    QAction* show;
  } references[] = {{options.referenceA, w.LoadReferenceA1, w.ShowA1},
                    {options.referenceB, w.LoadReferenceB1, w.ShowB1}};
  for (const auto& r : references) {
    if (!r.file) continue;
    dialog.file = *r.file;
    boxes.quiet = true;
    r.load->trigger();
    boxes.quiet = false;
    if (boxes.shown > 0) return boxes.last;
    r.show->trigger();
  }
  if (options.peakHold) w.PeakHold1->trigger();
  w.setFileDialogs(nullptr);
  return {};
}

int usageError(const std::string& why) {
  std::fprintf(stderr, "kestrel-snapshot: %s\n%s", why.c_str(), analyze::kSnapshotUsage);
  return 2;
}

int fail(const std::string& why) {
  std::fprintf(stderr, "kestrel-snapshot: %s\n", why.c_str());
  return 1;
}

// Chooses every setting of the command line as a user would: menu items and radio buttons.
std::string chooseSettings(app::TForm1& w, const Settings& s) {
  QAction* rate = w.actionFor(sampleRateChoice(s.sampleRate));
  if (rate == nullptr || !rate->isEnabled()) {
    std::string offered;
    for (const Choice& c : w.offeredChoices(SettingKind::SampleRate)) {
      offered += (offered.empty() ? "" : ", ") + std::to_string(c.value);
    }
    return std::to_string(s.sampleRate) + " Hz is not a sample rate the window offers (" + offered +
           "); give one of them with --rate";
  }
  rate->trigger();
  // The frequency scale before the visualisation, as a user would choose them.
  for (const SettingKind kind :
       {SettingKind::FftBits, SettingKind::Window, SettingKind::AmpScale, SettingKind::Weighting,
        SettingKind::FreqScale, SettingKind::Visualisation}) {
    QAction* item = w.actionFor(heldChoice(s, kind));
    if (item == nullptr || !item->isEnabled()) return "the window offers no such setting";
    item->trigger();
  }
  switch (s.channelMode) {
    case ChannelMode::Left:
      w.AnLeftRB->click();
      break;
    case ChannelMode::Right:
      w.AnRightRB->click();
      break;
    case ChannelMode::Sum:
      w.AnSum->click();
      break;
    case ChannelMode::Diff:
      w.AnDiff->click();
      break;
  }
  w.SelfTestCheckBox->setChecked(s.selfTest);
  return {};
}

int run(const analyze::Options& options, int argc, char** argv) {
  auto input = analyze::openAnalysisInput(options);
  if (!input) return fail(input.error().text);

  // No screen: the window draws into memory exactly as it would on one.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Without a login session there is no runtime directory; Qt then warns about it on stderr.
  // A private one for this run keeps stderr for what the tool has to say.
  RuntimeDirectory runtime;
  app::Application application(argc, argv);
  PrintedBoxes boxes;
  application.setMessageBoxes(&boxes);
  sim::SimulatedDriver driver(input->device);
  RealProcessStarter starter;  // the Mixer command is never chosen here
  app::TForm1 window(driver, boxes, starter);
  window.show();
  window.setClientSize(options.clientWidth, options.clientHeight);
  QCoreApplication::processEvents();

  if (const std::string why = chooseSettings(window, analyze::settingsAt(options, input->rate));
      !why.empty()) {
    return fail(why);
  }
  if (const std::string why = showTraces(window, options, boxes); !why.empty()) return fail(why);
  window.StartButton->click();
  if (!window.analyser().capturing() || boxes.shown > 0) return fail("the capture did not start");
  // As kestrel-analyze: blocks follow the frames actually read, up to --blocks.
  for (std::int64_t block = 0; !input->blocks || block < *input->blocks; ++block) {
    const analyze::Delivery delivered = analyze::deliverNextBlock(driver, *input);
    if (delivered == analyze::Delivery::End) {
      // The buffer past the end holds no frame of the file: the window never sees it.
      WaveMessage past;
      while (window.notifications().tryTake(past)) {
      }
      break;
    }
    if (delivered == analyze::Delivery::ReadFailed)
      return fail(analyze::readFailure(*input, block));
    if (delivered == analyze::Delivery::Stopped) return fail("the input stopped delivering");
    window.takeNotifications();
    if (boxes.shown > 0) return fail("a block failed");
  }
  QCoreApplication::processEvents();

  const QImage picture = window.grab().toImage();
  if (!picture.save(QString::fromStdString(*options.out), "PNG")) {
    return fail("cannot write '" + *options.out + "'");
  }
  if (options.surfacesDir) {
    if (auto written = writeViewPictures(window.view(), *options.surfacesDir); !written) {
      return fail(written.error().text);
    }
  }
  window.close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto parsed = kestrel::analyze::parseOptions(args, kestrel::analyze::Tool::Snapshot);
  if (parsed.options && parsed.options->help) {
    std::fputs(kestrel::analyze::kSnapshotUsage, stdout);
    return 0;
  }
  if (parsed.options && parsed.options->version) {
    std::fputs(kestrel::analyze::versionText(kestrel::analyze::Tool::Snapshot).c_str(), stdout);
    return 0;
  }
  if (!parsed.options) return usageError(parsed.error);
  return run(*parsed.options, argc, argv);
}
