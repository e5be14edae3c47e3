// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "app/measurements_window.h"
#include "app/menu_table.h"
#include "app/plot_readouts.h"
#include "app/tform2.h"
#include "capture/device_list.h"
#include "diagnostics/capabilities_report.h"
#include "diagnostics/mixer_launcher.h"
#include "view/notices.h"

namespace kestrel::app {

namespace {

// Used both as the list's tooltip and as its accessible description, so a screen reader gives the
// same hint the pointer does.
constexpr const char* kDeviceHint =
    "If you have more than one soundcard, select the device you wish to use here.";

// Converts a designed place to Qt's rectangle, which takes left, top, width and height; for
// example, left 8 and width 49 give a right edge at 56.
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

// Control must be constructible from a caption and a parent. In this file that covers the radio
// buttons, the push button, the check box and FramedGroupBox. The geometry is fixed here rather
// than left to a layout.
template <typename Control>
Control* control(QWidget* parent, const char* name, const char* text, const QRect& place) {
  auto* c = new Control(QString::fromUtf8(text), parent);
  c->setObjectName(name);
  c->setGeometry(place);
  return c;
}

}  // namespace

// The analyser is built over the driver and the notification queue, and the view over the
// analyser, with the palette's button colour as its face colour.
TForm1::TForm1(WaveDriver& driver, MessageBoxes& boxes, ProcessStarter& starter, QWidget* parent)
    : QMainWindow(parent),
      driver_(driver),
      boxes_(boxes),
      starter_(starter),
      analyser_(std::make_unique<Analyser>(driver, queue_)),
      view_(std::make_unique<View>(*analyser_, palette().color(QPalette::Button).rgb())) {
  setObjectName("Form1");
  qtDialogs_ = std::make_unique<QtFileDialogs>(this);
  dialogs_ = qtDialogs_.get();
  setWindowTitle(QString::fromUtf8(kWindowTitle));
  // Set before anything can report; the destructor clears it again before stopping.
  analyser_->setObserver(this);

  // The order matters: showSettings needs the menu actions, readouts_ and BandwidthLabel,
  // placeControls needs every control, and refreshDeviceList needs the combo, so controls come
  // first, then menus, then layout and settings.
  createControls();
  // Called with a new face colour: the view recolours its surfaces, and the changed parts are
  // repainted.
  new FaceColourFollower(*this, [this](Rgb face) {
    view_->setButtonFace(face);
    showBlocks();
  });
  createMenus();
  setTabOrder();
  placeControls(view_->layout());
  showSettings();
  refreshDeviceList();  // selects the first input, if there is one

  // The driver's thread only writes to the queue's descriptor; the blocks run here.
  wakeUp_ = new QSocketNotifier(queue_.wakeUpDescriptor(), QSocketNotifier::Read, this);
  // Each time the descriptor becomes readable, takeNotifications drains the whole queue on this
  // thread.
  connect(wakeUp_, &QSocketNotifier::activated, this, &TForm1::takeNotifications);

  client->setMinimumSize(minimumClientSize().width, minimumClientSize().height);
  // setClientSize adds the menu bar's height, so the client area, not the whole window, gets the
  // designed size.
  setClientSize(kDesignClientWidth, kDesignClientHeight);
  move(kDesignLeft, kDesignTop);
  // The first stop of the tab order.
  StartButton->setFocus();
}

// The observer is cleared first, so stopping cannot call back into a window being destroyed. A
// server action still open is then ended here instead of by its queued call.
TForm1::~TForm1() {
  analyser_->setObserver(nullptr);
  analyser_->stop();
  endServerAction();
}

// Each control gets its designed place at first; placeControls moves the ones that follow the
// layout when the client area is resized.
void TForm1::createControls() {
  client = new ClientArea(this);
  client->setObjectName("client");
  setCentralWidget(client);

  // Created first, so the plot's frame lies over it.
  Label1 = label(client, "Label1", "CLIP", 368, 24);

  const Layout& design = view_->layout();
  GroupBox4 = control<FramedGroupBox>(client, "GroupBox4", "Kestrel", rectOf(design.groupBox4));
  // The rulers take their changes from their own surfaces, while the plot asks the view, through
  // takePlotChanges, what changed.
  Image1 = new SurfaceWidget(view_->amplitudeRuler(), GroupBox4);
  Image1->setObjectName("Image1");
  Image1->setAccessibleName("Amplitude scale");
  Panel1 = new SurfaceWidget(
      view_->plot(), [this] { return view_->takePlotChanges(); }, GroupBox4);
  Panel1->setObjectName("Panel1");
  Panel1->setAccessibleName("Spectrum");
  Panel1->setCursor(Qt::CrossCursor);
  // After a click or an arrow key has moved a marker, the plot's changed parts are repainted at
  // once instead of waiting for the next block.
  readouts_ = new PlotReadouts(*view_, Panel1, [this] { Panel1->updateChanged(); });
  Image2 = new SurfaceWidget(view_->frequencyRuler(), GroupBox4);
  Image2->setObjectName("Image2");
  Image2->setAccessibleName("Frequency scale");

  GroupBox1 = control<FramedGroupBox>(client, "GroupBox1", "Peak level", rectOf(design.groupBox1));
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
  // A single colour from the view; showBlocks sets it again after every drain of the queue.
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

  GroupBox2 = control<FramedGroupBox>(client, "GroupBox2", "Analyse", rectOf(design.groupBox2));
  // The four buttons share GroupBox2 as their parent, so Qt keeps only one of them checked at a
  // time.
  AnLeftRB = control<QRadioButton>(GroupBox2, "AnLeftRB", "Left", {8, 16, 49, 17});
  AnRightRB = control<QRadioButton>(GroupBox2, "AnRightRB", "Right", {8, 32, 49, 17});
  AnSum = control<QRadioButton>(GroupBox2, "AnSum", "(L+R)/2", {64, 16, 57, 17});
  AnDiff = control<QRadioButton>(GroupBox2, "AnDiff", "(L-R)/2", {64, 32, 57, 17});
  // The group is one tab stop, its selected button: Tab enters and leaves the group there, and the
  // arrow keys move within it.
  for (QRadioButton* button : {AnLeftRB, AnRightRB, AnSum, AnDiff}) {
    button->setFocusPolicy(Qt::ClickFocus);
    connect(button, &QRadioButton::toggled, button, [button](bool checked) {
      // Only the checked button is a Tab stop. Because this connection is made before AnSum is
      // checked below, AnSum starts out as the group's stop.
      button->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
    });
  }
  AnSum->setChecked(true);
  // These are connected to clicked rather than toggled, so setChecked from code never runs a
  // command.
  connect(AnLeftRB, &QRadioButton::clicked, this, &TForm1::AnLeftRBClick);
  connect(AnRightRB, &QRadioButton::clicked, this, &TForm1::AnRightRBClick);
  connect(AnSum, &QRadioButton::clicked, this, &TForm1::AnSumClick);
  connect(AnDiff, &QRadioButton::clicked, this, &TForm1::AnDiffClick);

  // Placeholder text only; showSettings replaces it with the view's bandwidth label.
  BandwidthLabel = label(client, "BandwidthLabel", "(Approx. xxHz bandwidth per channel)",
                         design.bandwidthLabel.left, design.bandwidthLabel.top);

  DeviceSelectCombo = new DeviceCombo(client);
  DeviceSelectCombo->setObjectName("DeviceSelectCombo");
  DeviceSelectCombo->setGeometry(rectOf(design.deviceSelectCombo));
  DeviceSelectCombo->setToolTip(kDeviceHint);
  DeviceSelectCombo->setAccessibleName("Input device");
  DeviceSelectCombo->setAccessibleDescription(kDeviceHint);
  // Entering the list or opening it rebuilds it from the driver, so newly attached devices appear.
  connect(DeviceSelectCombo, &DeviceCombo::entered, this, &TForm1::DeviceSelectComboEnter);
  connect(DeviceSelectCombo, &DeviceCombo::droppingDown, this, &TForm1::DeviceSelectComboDropDown);
  // The user's pick is the chosen input from now on, wherever it moves in the list. (A rebuild
  // of the list changes the index quietly.)
  connect(DeviceSelectCombo, &QComboBox::currentIndexChanged, this,
          [this](int index) { devices_.choose(index); });

  // The '&' gives the Alt mnemonic; setCapturing swaps the caption between Start and Stop.
  StartButton = control<QPushButton>(client, "StartButton", "&Start", rectOf(design.startButton));
  connect(StartButton, &QPushButton::clicked, this, &TForm1::StartButtonClick);

  SelfTestCheckBox =
      control<QCheckBox>(client, "SelfTestCheckBox", "Self-test  (1-2kHz-sweep, 0dBFS)",
                         rectOf(design.selfTestCheckBox));
  // Read at every block: the box's state is the switch.
  connect(SelfTestCheckBox, &QCheckBox::toggled, this,
          [this](bool on) { command([on](View& v) { v.setSelfTest(on); }); });

  // Each resize of the client area goes through FormResize to the view's layout.
  connect(client, &ClientArea::resized, this, &TForm1::FormResize);
}

// Builds the menu bar from the table. Each row's pointer-to-member fills the matching QAction or
// QMenu member, so the table must name every member that the handlers and showSettings use.
void TForm1::createMenus() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName("MainMenu1");
  for (const MenuBarRow& entry : menuBarTable()) {
    // For such a row, command and handler are expected to be set.
    if (entry.menu == nullptr) {  // a command on the menu bar itself
      QAction* action = MainMenu1->addAction(QString::fromUtf8(entry.caption));
      action->setObjectName(entry.name);
      this->*entry.command = action;
      connect(action, &QAction::triggered, this, entry.handler);
      continue;
    }
    QMenu* menu = MainMenu1->addMenu(QString::fromUtf8(entry.caption));
    menu->setObjectName(entry.name);
    // The "Action" suffix keeps the menu's bar entry apart from the menu itself when looking up
    // objects by name.
    menu->menuAction()->setObjectName(QString(entry.name) + "Action");
    this->*entry.menu = menu;
    // Groups are indexed by row.group and made fresh for each menu, so group 0 in one menu and
    // group 0 in another are separate exclusive groups.
    std::vector<QActionGroup*> groups;
    for (const MenuItemRow& row : entry.items) {
      if (row.separatorBefore) menu->addSeparator();
      QAction* action = menu->addAction(QString::fromUtf8(row.caption));
      action->setObjectName(row.name);
      this->*row.member = action;
      switch (row.kind) {
        case ItemKind::Radio:
          action->setCheckable(true);
          // Growing the vector fills new slots with null. For example, rows with groups 0 and 2
          // give three slots, and slot 1 stays null with no group ever made.
          if (groups.size() <= static_cast<std::size_t>(row.group)) groups.resize(row.group + 1);
          if (groups[row.group] == nullptr) groups[row.group] = new QActionGroup(this);
          action->setActionGroup(groups[row.group]);
          // Every Radio row must carry a choice. choices_ is what showSettings, choose, actionFor
          // and offeredChoices walk.
          choices_.emplace_back(action, *row.choice);
          break;
        case ItemKind::Check:
          action->setCheckable(true);
          // Radio marks are not set here: showSettings sets them from the view's settings.
          action->setChecked(row.checkedAtStart);
          break;
        case ItemKind::Command:
          break;
      }
      if (row.shortcut != nullptr) {
        action->setShortcut(QKeySequence(QString::fromUtf8(row.shortcut)));
        // Works while any widget of this window has focus.
        action->setShortcutContext(Qt::WindowShortcut);
      }
      action->setEnabled(row.enabled);
      // triggered fires on user activation, not on the setChecked calls in showSettings, so
      // marking the settings does not run handlers again.
      connect(action, &QAction::triggered, this, row.handler);
    }
  }
}

// A linear search in table order; returns the first action offering the choice, or null when no
// Radio row carries it.
QAction* TForm1::actionFor(Choice choice) const {
  for (const auto& [action, c] : choices_)
    if (c == choice) return action;
  return nullptr;
}

// Disabled items are left out, for example the stretched and logarithmic scales while showSettings
// has greyed them.
std::vector<Choice> TForm1::offeredChoices(SettingKind kind) const {
  std::vector<Choice> offered;
  for (const auto& [action, c] : choices_)
    if (c.kind == kind && action->isEnabled()) offered.push_back(c);
  return offered;
}

void TForm1::setTabOrder() {
  // StartButton 0, then the list 3, the channel buttons 4 and the self-test box 5; the frames
  // (1, 2) take no focus themselves.
  QWidget::setTabOrder(StartButton, DeviceSelectCombo);
  // Each call puts the second widget right after the first, building one chain from StartButton to
  // SelfTestCheckBox.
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
  // Only moved: the label keeps the size its text gave it.
  BandwidthLabel->move(layout.bandwidthLabel.left, layout.bandwidthLabel.top);
  StartButton->setGeometry(rectOf(layout.startButton));
  DeviceSelectCombo->setGeometry(rectOf(layout.deviceSelectCombo));
  SelfTestCheckBox->setGeometry(rectOf(layout.selfTestCheckBox));
}

void TForm1::setClientSize(int width, int height) {
  // A native menu bar sits outside the window and takes no height. Otherwise its height is added;
  // for example, a client of 600 by 400 with a 22-pixel bar resizes the window to 600 by 422.
  const int menuHeight = MainMenu1->isNativeMenuBar() ? 0 : MainMenu1->sizeHint().height();
  resize(width, height + menuHeight);
  // Lays the client area out now, rather than when the event loop next runs.
  if (QLayout* l = layout()) l->activate();
}

// --- notifications and blocks

void TForm1::takeNotifications() {
  // The wake-up is cleared before draining, so a message posted during the drain wakes the loop
  // again rather than being missed.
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

// Null until the Measurements item has first been used.
void TForm1::framesCaptured(std::span<const std::int16_t> frames) {
  if (Measurements != nullptr) Measurements->framesCaptured(frames);
}

// Only the parts of the plot and bars that changed are repainted; the rulers are updated in
// showSettings.
void TForm1::showBlocks() {
  Panel1->updateChanged();
  BarGraphL->updateChanged();
  BarGraphR->updateChanged();
  ClipL->setColour(view_->clipLeft());
  ClipR->setColour(view_->clipRight());
}

void TForm1::showFailure(const MessageBox& box) {
  // Boxes run their own event loop, in which blocks keep being handled and another failure may
  // arrive; the count tells deviceLost whether a failure box is on the screen.
  ++failureBoxesOpen_;
  boxes_.show(box);
  --failureBoxesOpen_;
}

void TForm1::requeueFailed(MMRESULT code) {
  // Some codes give no box; then nothing is drawn early or shown.
  const std::optional<MessageBox> box = requeueFailureBox(code);
  if (!box) return;
  showBlocks();  // what this block drew stays on the screen behind the box
  showFailure(*box);
}

void TForm1::deviceLost() {
  // Reported while blocks are handled, which may happen inside another handler's action.
  const bool opened = serverAction();
  setCapturing(false);
  showBlocks();
  // The list again: the lost input shows as unavailable, and whether only the device went or the
  // whole sound server did is what the list's answer says.
  refreshDeviceList();
  // Uses the list just rebuilt, so the box matches what the list now shows.
  const MessageBox box = deviceLostBox(devices_.shown().serverReachable);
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
  // One action covers both the list refresh and the start; the serverAction call inside
  // refreshDeviceList returns false while this one is open.
  serverAction();
  refreshDeviceList();
  // The input the user chose, even when it has moved in the list or disappeared from it.
  const StartInput input = devices_.startInput();
  if (!input.available) {
    // Never the default input in its place: that would record from a device nobody chose.
    endServerAction();
    boxes_.show(unavailableInputBox(input.name));
    return;
  }
  // The action is ended right after the start, before any box's modal loop can run.
  const StartResult started = analyser_->start(input.id);
  endServerAction();
  // A box is only given when the start failed; capturing is then not switched on.
  if (const std::optional<MessageBox> box = startBox(started)) {
    boxes_.show(*box);
    return;
  }
  setCapturing(true);
}

void TForm1::stopCapture() {
  analyser_->stop();
  setCapturing(false);
}

void TForm1::setCapturing(bool capturing) {
  // While capturing, the input and the sample rate cannot be changed.
  DeviceSelectCombo->setEnabled(!capturing);
  StartButton->setText(capturing ? "&Stop" : "&Start");
  Samplerate1->menuAction()->setEnabled(!capturing);
  if (Measurements != nullptr) Measurements->captureChanged(capturing);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Controls and menus stay as they are; the device is closed before the window goes.
  if (analyser_->capturing()) analyser_->stop();
  event->accept();
}

// --- the sound server's actions

bool TForm1::serverAction() {
  // Nested calls are no-ops and return false, telling the caller not to end the action. For
  // example, startCapture gets true, refreshDeviceList then gets false, and startCapture ends it.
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
  // Safe to call repeatedly; only the first call after a begin reaches the driver.
  if (!actionOpen_) return;
  actionOpen_ = false;
  driver_.endAction();
}

// --- the device list

void TForm1::refreshDeviceList() {
  // Not ended here: either the caller ends it or the queued call from serverAction does.
  serverAction();
  const DeviceListItems& list = devices_.refresh(driver_);
  // Blocks currentIndexChanged, so rebuilding the list and restoring the selection never counts as
  // the user's pick.
  const QSignalBlocker quiet(DeviceSelectCombo);
  DeviceSelectCombo->clear();
  for (const std::string& name : list.items) {
    DeviceSelectCombo->addItem(QString::fromStdString(name));
  }
  DeviceSelectCombo->setCurrentIndex(list.selected);
  // An empty list says why, in its placeholder: it stays empty, with no selection.
  if (list.items.empty()) {
    // The placeholder only shows while the combo has no current item.
    DeviceSelectCombo->setPlaceholderText(list.serverReachable ? "No input device"
                                                               : "No sound server");
  }
}

void TForm1::DeviceSelectComboEnter() {
  refreshDeviceList();
}

void TForm1::DeviceSelectComboDropDown() {
  refreshDeviceList();
}

// --- commands

void TForm1::command(const std::function<void(View&)>& change) {
  // Every command re-marks the menus and repaints the rulers and plot from the settings that
  // result.
  change(*view_);
  showSettings();
}

void TForm1::CursorReadout1Click() {
  // Not a view setting: it only switches the readout label, so it bypasses command.
  readouts_->setCursorReadout(CursorReadout1->isChecked());
}
void TForm1::MarkerToPeak1Click() {
  command([](View& v) { v.markerToPeak(); });
}
void TForm1::NextPeak1Click() {
  command([](View& v) { v.nextPeak(); });
}
void TForm1::PeakMarker1Click() {
  // The item's checked state is read at click time and captured in the change.
  command([on = PeakMarker1->isChecked()](View& v) { v.setPeakMarker(on); });
}
void TForm1::ClearMarkers1Click() {
  command([](View& v) { v.clearMarkers(); });
}

void TForm1::choose(QAction* item) {
  for (const auto& [action, choice] : choices_) {
    // An action that is not a Radio item matches nothing, so nothing changes.
    if (action == item) command([c = choice](View& v) { kestrel::choose(v, c); });
  }
}

void TForm1::showSettings() {
  const Settings& s = view_->settings();
  // The marks follow the view's settings, not the last click.
  for (const auto& [action, choice] : choices_) action->setChecked(isChosen(s, choice));
  // The stretched and logarithmic scales are greyed while the view rules out frequency scales.
  const bool scales = view_->frequencyScalesEnabled();
  HStretchedx21->setEnabled(scales);
  HStretchedx31->setEnabled(scales);
  HLogarithmic1->setEnabled(scales);
  showTraceMarks();
  // The markers' line names the references shown against the live settings.
  readouts_->markersChanged();

  const QString bandwidth = QString::fromStdString(view_->bandwidthLabel());
  // The label is only resized when its text has changed, so it fits the new text.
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
  // Each item's handler passes its own action, whose choice is looked up in choices_.
  choose(x1linear1);
}
void TForm1::x2linear1Click() {
  choose(x2linear1);
}
void TForm1::x4linear1Click() {
  choose(x4linear1);
}
void TForm1::x8linear1Click() {
  choose(x8linear1);
}
void TForm1::x16linear1Click() {
  choose(x16linear1);
}
void TForm1::x32linear1Click() {
  choose(x32linear1);
}
void TForm1::squarerootcompressed1Click() {
  choose(squarerootcompressed1);
}
void TForm1::N100dBlogarithmic1Click() {
  choose(N100dBlogarithmic1);
}
void TForm1::N135dBlogarithmic1Click() {
  choose(N135dBlogarithmic1);
}

void TForm1::ZeroWeighted1Click() {
  choose(ZeroWeighted1);
}
void TForm1::Aweighted1Click() {
  choose(Aweighted1);
}

void TForm1::HNormal1Click() {
  choose(HNormal1);
}
void TForm1::HStretchedx21Click() {
  choose(HStretchedx21);
}
void TForm1::HStretchedx31Click() {
  choose(HStretchedx31);
}
void TForm1::HLogarithmic1Click() {
  choose(HLogarithmic1);
}

void TForm1::Spectrograph1Click() {
  choose(Spectrograph1);
}
void TForm1::SpectrographAve1Click() {
  choose(SpectrographAve1);
}
void TForm1::Spectrogram2Click() {
  choose(Spectrogram2);
}
void TForm1::SpectrogramV1Click() {
  choose(SpectrogramV1);
}
void TForm1::Stereovec1Click() {
  choose(Stereovec1);
}

void TForm1::N2kHz1Click() {
  choose(N2kHz1);
}
void TForm1::N4kHz1Click() {
  choose(N4kHz1);
}
void TForm1::N8kHz1Click() {
  choose(N8kHz1);
}
void TForm1::N16kHz1Click() {
  choose(N16kHz1);
}
void TForm1::N2205kHz1Click() {
  choose(N2205kHz1);
}
void TForm1::N24kHz1Click() {
  choose(N24kHz1);
}
void TForm1::N32kHz1Click() {
  choose(N32kHz1);
}
void TForm1::N441kHz1Click() {
  choose(N441kHz1);
}
void TForm1::N48kHz1Click() {
  choose(N48kHz1);
}

void TForm1::N10241Click() {
  choose(N10241);
}
void TForm1::N20481Click() {
  choose(N20481);
}
void TForm1::N40961Click() {
  choose(N40961);
}

void TForm1::Hanningraisedcosine1Click() {
  choose(Hanningraisedcosine1);
}
void TForm1::KaiserBessel1Click() {
  choose(KaiserBessel1);
}
void TForm1::Flattop1Click() {
  choose(Flattop1);
}

void TForm1::FormResize() {
  // When the view has no room for the plot, the controls and surfaces stay as they were.
  if (!view_->resize(client->width(), client->height())) return;  // no room for the plot
  placeControls(view_->layout());
  showSettings();
}

// --- Help and Mixer

void TForm1::LaunchRecordingmixer1Click() {
  // A device plugged in since the list was last opened counts.
  serverAction();
  refreshDeviceList();
  // Gives a message only when there is something to tell the user.
  const std::optional<MixerMessage> message =
      launchRecordingMixer(driver_, devices_.mixerDevice(), starter_);
  endServerAction();
  if (!message) return;
  boxes_.show(
      {std::string(message->text), std::string(message->caption),
       message->icon == MessageIcon::Information ? BoxIcon::Information : BoxIcon::Exclamation,
       BoxOwner::Application});
}

void TForm1::Measurements1Click() {
  // Created once, with the window as its parent, and kept; from then on it gets the captured
  // frames and the capture's start and stop.
  if (Measurements == nullptr) Measurements = new MeasurementsWindow(*analyser_, this);
  Measurements->show();
  Measurements->raise();
  Measurements->activateWindow();
}

void TForm1::Devicecapabilities1Click() {
  if (Form2 == nullptr) return;
  serverAction();
  // The report is gathered inside one server action, which ends before the dialog's modal loop
  // starts.
  Form2->setReport(capabilitiesReport(driver_));
  endServerAction();
  // Modal, in its own event loop: a running capture keeps drawing behind it.
  Form2->exec();
}

void TForm1::Releasenotes1Click() {
  // The last field marks the text as preformatted, so it goes to the scrolling text box with its
  // line breaks kept.
  boxes_.show({releaseNotesText(), std::string(kReleaseNotesCaption), BoxIcon::None,
               BoxOwner::Application, true});
}

void TForm1::About1Click() {
  boxes_.show(
      {aboutText(), std::string(kAboutCaption), BoxIcon::None, BoxOwner::Application, true});
}

}  // namespace kestrel::app
