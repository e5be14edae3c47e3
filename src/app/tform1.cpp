// The main window: construction from the design, the handlers, Start and Stop, the device list,
// the notifications and what a block shows.
#include "app/tform1.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSocketNotifier>

#include "app/face_colour_follower.h"
#include "app/help_texts.h"
#include "app/tform2.h"
#include "capture/device_list.h"
#include "diagnostics/capabilities_report.h"
#include "diagnostics/mixer_launcher.h"

namespace kestrel::app {

namespace {

constexpr const char* kDeviceHint =
    "If you have more than one soundcard, select the device you wish to use here.";

QRect rectOf(const Place& place) {
  return {place.left, place.top, place.width, place.height};
}

// A label at its designed left and top, as wide and high as its text.
QLabel* label(QWidget* parent, const char* name, const char* text, int left, int top) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setObjectName(name);
  l->move(left, top);
  l->adjustSize();
  return l;
}

template <typename Control>
Control* control(QWidget* parent, const char* name, const char* text, const QRect& place) {
  auto* c = new Control(QString::fromUtf8(text), parent);
  c->setObjectName(name);
  c->setGeometry(place);
  return c;
}

}  // namespace

TForm1::TForm1(WaveDriver& driver, MessageBoxes& boxes, ProcessStarter& starter, QWidget* parent)
    : QMainWindow(parent),
      driver_(driver),
      boxes_(boxes),
      starter_(starter),
      analyser_(std::make_unique<Analyser>(driver, queue_)),
      view_(std::make_unique<View>(*analyser_, palette().color(QPalette::Button).rgb())) {
  setObjectName("Form1");
  setWindowTitle(QString::fromUtf8(kWindowTitle));
  analyser_->setObserver(this);

  createControls();
  new FaceColourFollower(*this, [this](Rgb face) {
    view_->setButtonFace(face);
    showBlocks();
  });
  createMenus();
  setTabOrder();
  placeControls(view_->layout());
  showSettings();
  refreshDeviceList();
  DeviceSelectCombo->setCurrentIndex(0);

  // The driver's thread only writes to the queue's descriptor; the blocks run here.
  wakeUp_ = new QSocketNotifier(queue_.wakeUpDescriptor(), QSocketNotifier::Read, this);
  connect(wakeUp_, &QSocketNotifier::activated, this, &TForm1::takeNotifications);

  client->setMinimumSize(minimumClientSize().width, minimumClientSize().height);
  setClientSize(kDesignClientWidth, kDesignClientHeight);
  move(kDesignLeft, kDesignTop);
  StartButton->setFocus();
}

TForm1::~TForm1() {
  analyser_->setObserver(nullptr);
  analyser_->stop();
  endServerAction();
}

void TForm1::createControls() {
  client = new ClientArea(this);
  client->setObjectName("client");
  setCentralWidget(client);

  // Created first, so the plot's frame lies over it.
  Label1 = label(client, "Label1", "CLIP", 368, 24);

  const Layout& design = view_->layout();
  GroupBox4 = control<QGroupBox>(client, "GroupBox4", "Kestrel", rectOf(design.groupBox4));
  Image1 = new SurfaceWidget(view_->amplitudeRuler(), GroupBox4);
  Image1->setObjectName("Image1");
  Image1->setAccessibleName("Amplitude scale");
  Panel1 = new SurfaceWidget(
      view_->plot(), [this] { return view_->takePlotChanges(); }, GroupBox4);
  Panel1->setObjectName("Panel1");
  Panel1->setAccessibleName("Spectrum");
  Panel1->setCursor(Qt::CrossCursor);
  Image2 = new SurfaceWidget(view_->frequencyRuler(), GroupBox4);
  Image2->setObjectName("Image2");
  Image2->setAccessibleName("Frequency scale");

  GroupBox1 = control<QGroupBox>(client, "GroupBox1", "Peak level", rectOf(design.groupBox1));
  Label8 = label(GroupBox1, "Label8", "LEFT", 8, 16);
  Label9 = label(GroupBox1, "Label9", "RIGHT", 8, 40);
  BarGraphL = new SurfaceWidget(view_->barLeft(), GroupBox1);
  BarGraphL->setObjectName("BarGraphL");
  BarGraphL->setAccessibleName("Left peak level");
  BarGraphL->setGeometry(48, 16, kLevelBarWidth, kLevelBarHeight);
  BarGraphR = new SurfaceWidget(view_->barRight(), GroupBox1);
  BarGraphR->setObjectName("BarGraphR");
  BarGraphR->setAccessibleName("Right peak level");
  BarGraphR->setGeometry(48, 40, kLevelBarWidth, kLevelBarHeight);
  ClipL = new ColourPanel(view_->clipLeft(), GroupBox1);
  ClipL->setObjectName("ClipL");
  ClipL->setAccessibleName("Left clip");
  ClipL->setGeometry(360, 16, 41, 9);
  ClipR = new ColourPanel(view_->clipRight(), GroupBox1);
  ClipR->setObjectName("ClipR");
  ClipR->setAccessibleName("Right clip");
  ClipR->setGeometry(360, 40, 41, 9);
  Label3 = label(GroupBox1, "Label3", "-48dB", 32, 24);
  Label7 = label(GroupBox1, "Label7", "-36dB", 110, 24);
  Label6 = label(GroupBox1, "Label6", "-24dB", 180, 24);
  Label5 = label(GroupBox1, "Label5", "-6dB", 288, 24);
  Label2 = label(GroupBox1, "Label2", "0dB", 328, 24);
  Label4 = label(GroupBox1, "Label4", "CLIP", 368, 24);

  GroupBox2 = control<QGroupBox>(client, "GroupBox2", "Analyse", rectOf(design.groupBox2));
  AnLeftRB = control<QRadioButton>(GroupBox2, "AnLeftRB", "Left", {8, 16, 49, 17});
  AnRightRB = control<QRadioButton>(GroupBox2, "AnRightRB", "Right", {8, 32, 49, 17});
  AnSum = control<QRadioButton>(GroupBox2, "AnSum", "(L+R)/2", {64, 16, 57, 17});
  AnDiff = control<QRadioButton>(GroupBox2, "AnDiff", "(L-R)/2", {64, 32, 57, 17});
  // The group is one tab stop, its selected button: Tab enters and leaves the group there, and the
  // arrow keys move within it.
  for (QRadioButton* button : {AnLeftRB, AnRightRB, AnSum, AnDiff}) {
    button->setFocusPolicy(Qt::ClickFocus);
    connect(button, &QRadioButton::toggled, button, [button](bool checked) {
      button->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
    });
  }
  AnSum->setChecked(true);
  connect(AnLeftRB, &QRadioButton::clicked, this, &TForm1::AnLeftRBClick);
  connect(AnRightRB, &QRadioButton::clicked, this, &TForm1::AnRightRBClick);
  connect(AnSum, &QRadioButton::clicked, this, &TForm1::AnSumClick);
  connect(AnDiff, &QRadioButton::clicked, this, &TForm1::AnDiffClick);

  BandwidthLabel = label(client, "BandwidthLabel", "(Approx. xxHz bandwidth per channel)",
                         design.bandwidthLabel.left, design.bandwidthLabel.top);

  DeviceSelectCombo = new DeviceCombo(client);
  DeviceSelectCombo->setObjectName("DeviceSelectCombo");
  DeviceSelectCombo->setGeometry(rectOf(design.deviceSelectCombo));
  DeviceSelectCombo->setToolTip(kDeviceHint);
  DeviceSelectCombo->setAccessibleName("Input device");
  DeviceSelectCombo->setAccessibleDescription(kDeviceHint);
  connect(DeviceSelectCombo, &DeviceCombo::entered, this, &TForm1::DeviceSelectComboEnter);
  connect(DeviceSelectCombo, &DeviceCombo::droppingDown, this, &TForm1::DeviceSelectComboDropDown);

  StartButton = control<QPushButton>(client, "StartButton", "&Start", rectOf(design.startButton));
  connect(StartButton, &QPushButton::clicked, this, &TForm1::StartButtonClick);

  SelfTestCheckBox =
      control<QCheckBox>(client, "SelfTestCheckBox", "Self-test  (1-2kHz-sweep, 0dBFS)",
                         rectOf(design.selfTestCheckBox));
  // Read at every block: the box's state is the switch.
  connect(SelfTestCheckBox, &QCheckBox::toggled, this,
          [this](bool on) { command([on](View& v) { v.setSelfTest(on); }); });

  connect(client, &ClientArea::resized, this, &TForm1::FormResize);
}

void TForm1::createMenus() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName("MainMenu1");

  auto menu = [this](QMenu*& member, const char* name, const char* caption) {
    member = MainMenu1->addMenu(QString::fromUtf8(caption));
    member->setObjectName(name);
    member->menuAction()->setObjectName(QString(name) + "Action");
  };
  // A radio item of group (or a plain command without one).
  auto item = [this](QMenu* parent, QActionGroup* group, QAction*& member, const char* name,
                     const char* caption, void (TForm1::*handler)()) {
    member = parent->addAction(QString::fromUtf8(caption));
    member->setObjectName(name);
    if (group != nullptr) {
      member->setCheckable(true);
      member->setActionGroup(group);
    }
    connect(member, &QAction::triggered, this, handler);
  };

  menu(Scales1, "Scales1", "&Amplitude scale");
  auto* amp = new QActionGroup(this);
  item(Scales1, amp, x1linear1, "x1linear1", "x1 linear", &TForm1::x1linear1Click);
  item(Scales1, amp, x2linear1, "x2linear1", "x2 linear", &TForm1::x2linear1Click);
  item(Scales1, amp, x4linear1, "x4linear1", "x4 linear", &TForm1::x4linear1Click);
  item(Scales1, amp, x8linear1, "x8linear1", "x8 linear", &TForm1::x8linear1Click);
  item(Scales1, amp, x16linear1, "x16linear1", "x16 linear", &TForm1::x16linear1Click);
  item(Scales1, amp, x32linear1, "x32linear1", "x32 linear", &TForm1::x32linear1Click);
  item(Scales1, amp, squarerootcompressed1, "squarerootcompressed1", "square-root compressed",
       &TForm1::squarerootcompressed1Click);
  item(Scales1, amp, N100dBlogarithmic1, "N100dBlogarithmic1", "100dB logarithmic",
       &TForm1::N100dBlogarithmic1Click);
  item(Scales1, amp, N135dBlogarithmic1, "N135dBlogarithmic1", "135dB logarithmic",
       &TForm1::N135dBlogarithmic1Click);
  // The weighting is a second column of the menu; a menu here has one column, so a separator
  // stands for the break.
  Scales1->addSeparator();
  auto* weighting = new QActionGroup(this);
  item(Scales1, weighting, ZeroWeighted1, "ZeroWeighted1", "Zero-weighted",
       &TForm1::ZeroWeighted1Click);
  item(Scales1, weighting, Aweighted1, "Aweighted1", "A-weighted", &TForm1::Aweighted1Click);
  ampMarks_ = {{x1linear1, 1},
               {x2linear1, 2},
               {x4linear1, 4},
               {x8linear1, 8},
               {x16linear1, 16},
               {x32linear1, 32},
               {squarerootcompressed1, kAmpSqrt},
               {N100dBlogarithmic1, kAmp100dB},
               {N135dBlogarithmic1, kAmp135dB}};
  weightingMarks_ = {{ZeroWeighted1, kWeightingNone}, {Aweighted1, kWeightingA}};

  menu(Horizontalscale1, "Horizontalscale1", "&Frequency scale");
  auto* freq = new QActionGroup(this);
  item(Horizontalscale1, freq, HNormal1, "HNormal1", "Normal", &TForm1::HNormal1Click);
  item(Horizontalscale1, freq, HStretchedx21, "HStretchedx21", "Stretched x2",
       &TForm1::HStretchedx21Click);
  item(Horizontalscale1, freq, HStretchedx31, "HStretchedx31", "Stretched x3",
       &TForm1::HStretchedx31Click);
  item(Horizontalscale1, freq, HLogarithmic1, "HLogarithmic1", "Logarithmic",
       &TForm1::HLogarithmic1Click);
  freqMarks_ = {{HNormal1, 1}, {HStretchedx21, 2}, {HStretchedx31, 3}, {HLogarithmic1, kFreqLog}};

  // A command on the menu bar itself.
  LaunchRecordingmixer1 = MainMenu1->addAction("&Mixer...");
  LaunchRecordingmixer1->setObjectName("LaunchRecordingmixer1");
  connect(LaunchRecordingmixer1, &QAction::triggered, this, &TForm1::LaunchRecordingmixer1Click);

  menu(Spectrogram1, "Spectrogram1", "&Visualisation");
  auto* vis = new QActionGroup(this);
  item(Spectrogram1, vis, Spectrograph1, "Spectrograph1", "Spectrograph",
       &TForm1::Spectrograph1Click);
  item(Spectrogram1, vis, SpectrographAve1, "SpectrographAve1", "Spectrograph with average",
       &TForm1::SpectrographAve1Click);
  item(Spectrogram1, vis, Spectrogram2, "Spectrogram2", "Spectrogram (H)",
       &TForm1::Spectrogram2Click);
  item(Spectrogram1, vis, SpectrogramV1, "SpectrogramV1", "Spectrogram (V)",
       &TForm1::SpectrogramV1Click);
  item(Spectrogram1, vis, Stereovec1, "Stereovec1", "Stereo vector analyser ",
       &TForm1::Stereovec1Click);
  Stereovec1->setEnabled(false);  // for the whole run
  visualisationMarks_ = {{Spectrograph1, Visualisation::Spectrograph},
                         {SpectrographAve1, Visualisation::SpectrographAverage},
                         {Spectrogram2, Visualisation::SpectrogramH},
                         {SpectrogramV1, Visualisation::SpectrogramV},
                         {Stereovec1, Visualisation::StereoVector}};

  menu(Samplerate1, "Samplerate1", "Sample &rate");
  auto* rate = new QActionGroup(this);
  item(Samplerate1, rate, N2kHz1, "N2kHz1", "(2kHz)", &TForm1::N2kHz1Click);
  item(Samplerate1, rate, N4kHz1, "N4kHz1", "(4kHz)", &TForm1::N4kHz1Click);
  item(Samplerate1, rate, N8kHz1, "N8kHz1", "8kHz", &TForm1::N8kHz1Click);
  item(Samplerate1, rate, N16kHz1, "N16kHz1", "16kHz", &TForm1::N16kHz1Click);
  item(Samplerate1, rate, N2205kHz1, "N2205kHz1", "22.05kHz", &TForm1::N2205kHz1Click);
  item(Samplerate1, rate, N24kHz1, "N24kHz1", "24kHz", &TForm1::N24kHz1Click);
  item(Samplerate1, rate, N32kHz1, "N32kHz1", "32kHz", &TForm1::N32kHz1Click);
  item(Samplerate1, rate, N441kHz1, "N441kHz1", "44.1kHz", &TForm1::N441kHz1Click);
  item(Samplerate1, rate, N48kHz1, "N48kHz1", "48kHz", &TForm1::N48kHz1Click);
  N2kHz1->setEnabled(false);  // for the whole run
  N4kHz1->setEnabled(false);
  rateMarks_ = {{N2kHz1, 2000},   {N4kHz1, 4000},     {N8kHz1, 8000},
                {N16kHz1, 16000}, {N2205kHz1, 22050}, {N24kHz1, 24000},
                {N32kHz1, 32000}, {N441kHz1, 44100},  {N48kHz1, 48000}};

  menu(F1, "F1", "FF&T size");
  auto* fft = new QActionGroup(this);
  item(F1, fft, N10241, "N10241", "&1024", &TForm1::N10241Click);
  item(F1, fft, N20481, "N20481", "&2048", &TForm1::N20481Click);
  item(F1, fft, N40961, "N40961", "&4096", &TForm1::N40961Click);
  fftMarks_ = {{N10241, 10}, {N20481, 11}, {N40961, 12}};

  menu(FFTWindow1, "FFTWindow1", "FFT &Window");
  auto* window = new QActionGroup(this);
  item(FFTWindow1, window, Hanningraisedcosine1, "Hanningraisedcosine1", "Hanning (raised cosine)",
       &TForm1::Hanningraisedcosine1Click);
  item(FFTWindow1, window, KaiserBessel1, "KaiserBessel1", "Kaiser-Bessel (beta)",
       &TForm1::KaiserBessel1Click);
  item(FFTWindow1, window, Flattop1, "Flattop1", "Flat-top (ISO)", &TForm1::Flattop1Click);
  windowMarks_ = {{Hanningraisedcosine1, WindowFunction::Hanning},
                  {KaiserBessel1, WindowFunction::KaiserBessel},
                  {Flattop1, WindowFunction::FlatTop}};

  menu(Help1, "Help1", "&Help");
  item(Help1, nullptr, Devicecapabilities1, "Devicecapabilities1",
       "&System audio device capabilities...", &TForm1::Devicecapabilities1Click);
  item(Help1, nullptr, Releasenotes1, "Releasenotes1", "&Release notes...",
       &TForm1::Releasenotes1Click);
  item(Help1, nullptr, About1, "About1", "&About...", &TForm1::About1Click);
}

void TForm1::setTabOrder() {
  // StartButton 0, then the list 3, the channel buttons 4 and the self-test box 5; the frames
  // (1, 2) take no focus themselves.
  QWidget::setTabOrder(StartButton, DeviceSelectCombo);
  QWidget::setTabOrder(DeviceSelectCombo, AnLeftRB);
  QWidget::setTabOrder(AnLeftRB, AnRightRB);
  QWidget::setTabOrder(AnRightRB, AnSum);
  QWidget::setTabOrder(AnSum, AnDiff);
  QWidget::setTabOrder(AnDiff, SelfTestCheckBox);
}

void TForm1::placeControls(const Layout& layout) {
  GroupBox4->setGeometry(rectOf(layout.groupBox4));
  Image1->setGeometry(rectOf(layout.image1));
  Panel1->setGeometry(rectOf(layout.panel1));
  Image2->setGeometry(rectOf(layout.image2));
  GroupBox1->setGeometry(rectOf(layout.groupBox1));
  GroupBox2->setGeometry(rectOf(layout.groupBox2));
  BandwidthLabel->move(layout.bandwidthLabel.left, layout.bandwidthLabel.top);
  StartButton->setGeometry(rectOf(layout.startButton));
  DeviceSelectCombo->setGeometry(rectOf(layout.deviceSelectCombo));
  SelfTestCheckBox->setGeometry(rectOf(layout.selfTestCheckBox));
}

void TForm1::setClientSize(int width, int height) {
  const int menuHeight = MainMenu1->isNativeMenuBar() ? 0 : MainMenu1->sizeHint().height();
  resize(width, height + menuHeight);
  // Lays the client area out now, rather than when the event loop next runs.
  if (QLayout* l = layout()) l->activate();
}

// --- notifications and blocks

void TForm1::takeNotifications() {
  queue_.clearWakeUp();
  WaveMessage message;
  while (queue_.tryTake(message)) analyser_->handleMessage(message);
  showBlocks();
}

void TForm1::levelsMeasured(const PeakScan& peaks) {
  view_->levelsMeasured(peaks);
}

void TForm1::displayStep(const BlockResult& block) {
  view_->displayStep(block);
}

void TForm1::showBlocks() {
  Panel1->updateChanged();
  BarGraphL->updateChanged();
  BarGraphR->updateChanged();
  ClipL->setColour(view_->clipLeft());
  ClipR->setColour(view_->clipRight());
}

void TForm1::showFailure(const MessageBox& box) {
  ++failureBoxesOpen_;
  boxes_.show(box);
  --failureBoxesOpen_;
}

void TForm1::requeueFailed(MMRESULT code) {
  // A device that has gone away fails every requeue; its loss is reported once, by
  // deviceLost, and that box is the only one.
  if (code == MMSYSERR_NODEVICE || code == MMSYSERR_INVALHANDLE || code == MMSYSERR_NODRIVER) {
    return;
  }
  showBlocks();  // what this block drew stays on the screen behind the box
  showFailure({"Failed to read block from device", "", BoxIcon::Exclamation, BoxOwner::Window});
}

void TForm1::deviceLost() {
  // Reported while blocks are handled, which may happen inside another handler's action.
  const bool opened = serverAction();
  setCapturing(false);
  showBlocks();
  // Whether only the device went or the whole sound server did: read the list again.
  const MessageBox box{
      soundSystemReachable(driver_)
          ? "The input device has gone away (unplugged or removed), so the capture has stopped. "
            "Reconnect it or choose another input, then press Start."
          : "The sound server has gone away (stopped or restarted), so the capture has stopped. "
            "When it is running again, press Start.",
      "Capture stopped", BoxIcon::Exclamation, BoxOwner::Window};
  if (opened) endServerAction();
  // A failure box already open tells this instead of a second box.
  if (failureBoxesOpen_ > 0 && boxes_.replaceOpen(box)) return;
  showFailure(box);
}

// --- Start, Stop and close

void TForm1::StartButtonClick() {
  if (analyser_->capturing()) {
    stopCapture();
  } else {
    startCapture();
  }
}

void TForm1::startCapture() {
  // Every notification posted before this click is handled first, as without a capture.
  takeNotifications();
  serverAction();
  refreshDeviceList();
  const DeviceId id = DeviceSelectCombo->currentIndex();
  const StartResult started = analyser_->start(id);
  endServerAction();
  switch (started.outcome) {
    case StartOutcome::Started:
      setCapturing(true);
      return;
    case StartOutcome::OpenFailed:
      boxes_.show({started.errorText, "Failed to open waveform input device.", BoxIcon::Exclamation,
                   BoxOwner::Application});
      return;
    case StartOutcome::QueueFailed:
      boxes_.show({"Failed to read block from device", "", BoxIcon::Exclamation, BoxOwner::Window});
      return;
    case StartOutcome::StartFailed:
      boxes_.show({"Failed to start recording", "", BoxIcon::Exclamation, BoxOwner::Window});
      return;
  }
}

void TForm1::stopCapture() {
  analyser_->stop();
  setCapturing(false);
}

void TForm1::setCapturing(bool capturing) {
  DeviceSelectCombo->setEnabled(!capturing);
  StartButton->setText(capturing ? "&Stop" : "&Start");
  Samplerate1->menuAction()->setEnabled(!capturing);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Controls and menus stay as they are; the device is closed before the window goes.
  if (analyser_->capturing()) analyser_->stop();
  event->accept();
}

// --- the sound server's actions

bool TForm1::serverAction() {
  if (actionOpen_) return false;
  actionOpen_ = true;
  driver_.beginAction(kActionBudget);
  // Unless a handler has ended it already, and another has begun since.
  const int opened = ++actionsBegun_;
  QMetaObject::invokeMethod(
      this,
      [this, opened] {
        if (opened == actionsBegun_) endServerAction();
      },
      Qt::QueuedConnection);
  return true;
}

void TForm1::endServerAction() {
  if (!actionOpen_) return;
  actionOpen_ = false;
  driver_.endAction();
}

// --- the device list

void TForm1::refreshDeviceList() {
  serverAction();
  const int remembered = DeviceSelectCombo->currentIndex();
  const QSignalBlocker quiet(DeviceSelectCombo);
  DeviceSelectCombo->clear();
  const std::vector<std::string> names = inputDeviceNames(driver_);
  for (const std::string& name : names) DeviceSelectCombo->addItem(QString::fromStdString(name));
  const std::int32_t kept = keptSelection(remembered, static_cast<std::uint32_t>(names.size()));
  if (kept != DeviceSelectCombo->currentIndex()) DeviceSelectCombo->setCurrentIndex(kept);
}

void TForm1::DeviceSelectComboEnter() {
  refreshDeviceList();
}

void TForm1::DeviceSelectComboDropDown() {
  refreshDeviceList();
}

// --- commands

void TForm1::command(const std::function<void(View&)>& change) {
  change(*view_);
  showSettings();
}

void TForm1::showSettings() {
  const Settings& s = view_->settings();
  auto mark = [](const auto& marks, const auto& value) {
    for (const auto& m : marks) m.action->setChecked(m.value == value);
  };
  mark(ampMarks_, s.ampScale);
  mark(weightingMarks_, s.weighting);
  mark(freqMarks_, s.freqScale);
  mark(visualisationMarks_, s.visualisation);
  mark(rateMarks_, s.sampleRate);
  mark(fftMarks_, s.fftBits);
  mark(windowMarks_, s.window);
  const bool scales = view_->frequencyScalesEnabled();
  HStretchedx21->setEnabled(scales);
  HStretchedx31->setEnabled(scales);
  HLogarithmic1->setEnabled(scales);

  const QString bandwidth = QString::fromStdString(view_->bandwidthLabel());
  if (BandwidthLabel->text() != bandwidth) {
    BandwidthLabel->setText(bandwidth);
    BandwidthLabel->adjustSize();
  }
  Image1->updateChanged();
  Image2->updateChanged();
  Panel1->updateChanged();
}

void TForm1::AnLeftRBClick() {
  command([](View& v) { v.setChannel(ChannelMode::Left); });
}
void TForm1::AnRightRBClick() {
  command([](View& v) { v.setChannel(ChannelMode::Right); });
}
void TForm1::AnSumClick() {
  command([](View& v) { v.setChannel(ChannelMode::Sum); });
}
void TForm1::AnDiffClick() {
  command([](View& v) { v.setChannel(ChannelMode::Diff); });
}

void TForm1::x1linear1Click() {
  command([](View& v) { v.setAmplitudeScale(1); });
}
void TForm1::x2linear1Click() {
  command([](View& v) { v.setAmplitudeScale(2); });
}
void TForm1::x4linear1Click() {
  command([](View& v) { v.setAmplitudeScale(4); });
}
void TForm1::x8linear1Click() {
  command([](View& v) { v.setAmplitudeScale(8); });
}
void TForm1::x16linear1Click() {
  command([](View& v) { v.setAmplitudeScale(16); });
}
void TForm1::x32linear1Click() {
  command([](View& v) { v.setAmplitudeScale(32); });
}
void TForm1::squarerootcompressed1Click() {
  command([](View& v) { v.setAmplitudeScale(kAmpSqrt); });
}
void TForm1::N100dBlogarithmic1Click() {
  command([](View& v) { v.setAmplitudeScale(kAmp100dB); });
}
void TForm1::N135dBlogarithmic1Click() {
  command([](View& v) { v.setAmplitudeScale(kAmp135dB); });
}

void TForm1::ZeroWeighted1Click() {
  command([](View& v) { v.setWeighting(kWeightingNone); });
}
void TForm1::Aweighted1Click() {
  command([](View& v) { v.setWeighting(kWeightingA); });
}

void TForm1::HNormal1Click() {
  command([](View& v) { v.setFrequencyScale(1); });
}
void TForm1::HStretchedx21Click() {
  command([](View& v) { v.setFrequencyScale(2); });
}
void TForm1::HStretchedx31Click() {
  command([](View& v) { v.setFrequencyScale(3); });
}
void TForm1::HLogarithmic1Click() {
  command([](View& v) { v.setFrequencyScale(kFreqLog); });
}

void TForm1::Spectrograph1Click() {
  command([](View& v) { v.setVisualisation(Visualisation::Spectrograph); });
}
void TForm1::SpectrographAve1Click() {
  command([](View& v) { v.setVisualisation(Visualisation::SpectrographAverage); });
}
void TForm1::Spectrogram2Click() {
  command([](View& v) { v.setVisualisation(Visualisation::SpectrogramH); });
}
void TForm1::SpectrogramV1Click() {
  command([](View& v) { v.setVisualisation(Visualisation::SpectrogramV); });
}
void TForm1::Stereovec1Click() {
  command([](View& v) { v.setVisualisation(Visualisation::StereoVector); });
}

void TForm1::N2kHz1Click() {
  command([](View& v) { v.setSampleRate(2000); });
}
void TForm1::N4kHz1Click() {
  command([](View& v) { v.setSampleRate(4000); });
}
void TForm1::N8kHz1Click() {
  command([](View& v) { v.setSampleRate(8000); });
}
void TForm1::N16kHz1Click() {
  command([](View& v) { v.setSampleRate(16000); });
}
void TForm1::N2205kHz1Click() {
  command([](View& v) { v.setSampleRate(22050); });
}
void TForm1::N24kHz1Click() {
  command([](View& v) { v.setSampleRate(24000); });
}
void TForm1::N32kHz1Click() {
  command([](View& v) { v.setSampleRate(32000); });
}
void TForm1::N441kHz1Click() {
  command([](View& v) { v.setSampleRate(44100); });
}
void TForm1::N48kHz1Click() {
  command([](View& v) { v.setSampleRate(48000); });
}

void TForm1::N10241Click() {
  command([](View& v) { v.changeFftSize(10); });
}
void TForm1::N20481Click() {
  command([](View& v) { v.changeFftSize(11); });
}
void TForm1::N40961Click() {
  command([](View& v) { v.changeFftSize(12); });
}

void TForm1::Hanningraisedcosine1Click() {
  command([](View& v) { v.setWindow(WindowFunction::Hanning); });
}
void TForm1::KaiserBessel1Click() {
  command([](View& v) { v.setWindow(WindowFunction::KaiserBessel); });
}
void TForm1::Flattop1Click() {
  command([](View& v) { v.setWindow(WindowFunction::FlatTop); });
}

void TForm1::FormResize() {
  if (!view_->resize(client->width(), client->height())) return;  // no room for the plot
  placeControls(view_->layout());
  showSettings();
}

// --- Help and Mixer

void TForm1::LaunchRecordingmixer1Click() {
  // A device plugged in since the list was last opened counts.
  serverAction();
  refreshDeviceList();
  const std::optional<MixerMessage> message =
      launchRecordingMixer(driver_, DeviceSelectCombo->currentIndex(), starter_);
  endServerAction();
  if (!message) return;
  boxes_.show(
      {std::string(message->text), std::string(message->caption),
       message->icon == MessageIcon::Information ? BoxIcon::Information : BoxIcon::Exclamation,
       BoxOwner::Application});
}

void TForm1::Devicecapabilities1Click() {
  if (Form2 == nullptr) return;
  serverAction();
  Form2->setReport(capabilitiesReport(driver_));
  endServerAction();
  // Modal, in its own event loop: a running capture keeps drawing behind it.
  Form2->exec();
}

void TForm1::Releasenotes1Click() {
  boxes_.show({releaseNotesText(), std::string(kReleaseNotesCaption), BoxIcon::None,
               BoxOwner::Application});
}

void TForm1::About1Click() {
  boxes_.show({aboutText(), std::string(kAboutCaption), BoxIcon::None, BoxOwner::Application});
}

}  // namespace kestrel::app
