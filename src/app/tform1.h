// SPDX-License-Identifier: GPL-3.0-or-later
// Kestrel's main window: every control and menu of the design, each command wired to the view,
// Start and Stop, the device list, the block notifications and the message boxes. A thin shell:
// what it shows and what each command does to it live in the View.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <vector>

#include "app/controls.h"
#include "app/file_dialogs.h"
#include "app/message_boxes.h"
#include "app/surface_widget.h"
#include "capture/analyser.h"
#include "capture/device_list.h"
#include "capture/notification_queue.h"
#include "diagnostics/process_starter.h"
#include "export/atomic_file.h"
#include "view/choices.h"
#include "view/view.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QGroupBox;
class QImage;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QSocketNotifier;

namespace kestrel::app {

class PlotReadouts;
class TForm2;
class MeasurementsWindow;

// The window's title and where the design places it.
inline constexpr const char* kWindowTitle = "Kestrel v3.91";
inline constexpr int kDesignLeft = 199;
inline constexpr int kDesignTop = 142;

class TForm1 final : public QMainWindow, private BlockObserver {
  Q_OBJECT
 public:
  // driver: where the inputs come from; boxes: how messages are shown; starter: how the Mixer
  // command starts a mixer. All three outlive the window.
  TForm1(WaveDriver& driver, MessageBoxes& boxes, ProcessStarter& starter,
         QWidget* parent = nullptr);

  // The capabilities dialog the Help command fills and shows (created after this window).
  void setCapabilitiesDialog(TForm2* dialog) { Form2 = dialog; }
  ~TForm1() override;

  // Resizes the window so that its client area is width x height (the layout follows at once).
  void setClientSize(int width, int height);

  // Hands every notification the driver has posted to the block handler, in order, and shows
  // what the blocks drew. The event loop calls it when the driver wakes it; tests may too.
  void takeNotifications();

  Analyser& analyser() { return *analyser_; }
  // The menu item that chooses the value, null when the menus offer none; and every value of a
  // setting that an enabled item offers, in menu order.
  QAction* actionFor(Choice choice) const;
  std::vector<Choice> offeredChoices(SettingKind kind) const;
  View& view() { return *view_; }
  // The Measurements tool window; null until it is first opened.
  MeasurementsWindow* measurements() const { return Measurements; }
  NotificationQueue& notifications() { return queue_; }
  // The cursor readout and the markers' line over the plot.
  PlotReadouts& readouts() { return *readouts_; }
  // How the Save and Load commands ask for a file: dialogs until it is set again (it must
  // outlive that), or a QFileDialog when null. And what writes the saved files (::write unless
  // a test injects a failing writer).
  void setFileDialogs(FileDialogs* dialogs) { dialogs_ = dialogs ? dialogs : qtDialogs_.get(); }
  void setWriteCall(WriteCall write) { write_ = write; }
  // The whole window as it is on screen, at its device-pixel ratio: what Save picture writes
  // and Copy picture copies.
  QImage picture();

  // --- controls, named as in the design (parents as there)
  ClientArea* client;
  FramedGroupBox* GroupBox4;
  SurfaceWidget* Image1;
  SurfaceWidget* Panel1;
  SurfaceWidget* Image2;
  FramedGroupBox* GroupBox1;
  QLabel* Label8;
  QLabel* Label9;
  SurfaceWidget* BarGraphL;
  SurfaceWidget* BarGraphR;
  ColourPanel* ClipL;
  ColourPanel* ClipR;
  QLabel* Label3;
  QLabel* Label7;
  QLabel* Label6;
  QLabel* Label5;
  QLabel* Label2;
  QLabel* Label4;
  QLabel* Label1;
  FramedGroupBox* GroupBox2;
  QRadioButton* AnLeftRB;
  QRadioButton* AnRightRB;
  QRadioButton* AnSum;
  QRadioButton* AnDiff;
  QLabel* BandwidthLabel;
  DeviceCombo* DeviceSelectCombo;
  QPushButton* StartButton;
  QCheckBox* SelfTestCheckBox;

  // --- the menu bar and its menus
  QMenuBar* MainMenu1;
  QMenu* Scales1;
  QAction* x1linear1;
  QAction* x2linear1;
  QAction* x4linear1;
  QAction* x8linear1;
  QAction* x16linear1;
  QAction* x32linear1;
  QAction* squarerootcompressed1;
  QAction* N100dBlogarithmic1;
  QAction* N135dBlogarithmic1;
  QAction* ZeroWeighted1;
  QAction* Aweighted1;
  QMenu* Horizontalscale1;
  QAction* HNormal1;
  QAction* HStretchedx21;
  QAction* HStretchedx31;
  QAction* HLogarithmic1;
  QAction* LaunchRecordingmixer1;
  QMenu* Spectrogram1;
  QAction* Spectrograph1;
  QAction* SpectrographAve1;
  QAction* Spectrogram2;
  QAction* SpectrogramV1;
  QAction* Stereovec1;
  QMenu* Samplerate1;
  QAction* N2kHz1;
  QAction* N4kHz1;
  QAction* N8kHz1;
  QAction* N16kHz1;
  QAction* N2205kHz1;
  QAction* N24kHz1;
  QAction* N32kHz1;
  QAction* N441kHz1;
  QAction* N48kHz1;
  QMenu* F1;
  QAction* N10241;
  QAction* N20481;
  QAction* N40961;
  QMenu* FFTWindow1;
  QAction* Hanningraisedcosine1;
  QAction* KaiserBessel1;
  QAction* Flattop1;
  QMenu* Measure1;
  QAction* CursorReadout1;
  QAction* MarkerToPeak1;
  QAction* NextPeak1;
  QAction* PeakMarker1;
  QAction* ClearMarkers1;
  QAction* Measurements1;
  QAction* PeakHold1;
  QAction* ResetHold1;
  QAction* Freeze1;
  QAction* StoreA1;
  QAction* ShowA1;
  QAction* ClearA1;
  QAction* SaveReferenceA1;
  QAction* LoadReferenceA1;
  QAction* StoreB1;
  QAction* ShowB1;
  QAction* ClearB1;
  QAction* SaveReferenceB1;
  QAction* LoadReferenceB1;
  QAction* SaveSpectrum1;
  QAction* SavePicture1;
  QAction* CopyPicture1;
  QMenu* Help1;
  QAction* Devicecapabilities1;
  QAction* Releasenotes1;
  QAction* About1;

 public slots:
  // --- the handlers
  void StartButtonClick();
  void FormResize();
  void DeviceSelectComboEnter();
  void DeviceSelectComboDropDown();
  void refreshDeviceList();
  void AnLeftRBClick();
  void AnRightRBClick();
  void AnSumClick();
  void AnDiffClick();
  void x1linear1Click();
  void x2linear1Click();
  void x4linear1Click();
  void x8linear1Click();
  void x16linear1Click();
  void x32linear1Click();
  void squarerootcompressed1Click();
  void N100dBlogarithmic1Click();
  void N135dBlogarithmic1Click();
  void ZeroWeighted1Click();
  void Aweighted1Click();
  void HNormal1Click();
  void HStretchedx21Click();
  void HStretchedx31Click();
  void HLogarithmic1Click();
  void Spectrograph1Click();
  void SpectrographAve1Click();
  void Spectrogram2Click();
  void SpectrogramV1Click();
  void Stereovec1Click();
  void N2kHz1Click();
  void N4kHz1Click();
  void N8kHz1Click();
  void N16kHz1Click();
  void N2205kHz1Click();
  void N24kHz1Click();
  void N32kHz1Click();
  void N441kHz1Click();
  void N48kHz1Click();
  void N10241Click();
  void N20481Click();
  void N40961Click();
  void Hanningraisedcosine1Click();
  void KaiserBessel1Click();
  void Flattop1Click();
  void CursorReadout1Click();
  void MarkerToPeak1Click();
  void NextPeak1Click();
  void PeakMarker1Click();
  void ClearMarkers1Click();
  void LaunchRecordingmixer1Click();
  void Measurements1Click();
  void Devicecapabilities1Click();
  void Releasenotes1Click();
  void About1Click();
  void PeakHold1Click();
  void ResetHold1Click();
  void Freeze1Click();
  void StoreA1Click();
  void ShowA1Click();
  void ClearA1Click();
  void SaveReferenceA1Click();
  void LoadReferenceA1Click();
  void StoreB1Click();
  void ShowB1Click();
  void ClearB1Click();
  void SaveReferenceB1Click();
  void LoadReferenceB1Click();
  void SaveSpectrum1Click();
  void SavePicture1Click();
  void CopyPicture1Click();

 protected:
  // FormClose: a running capture ends (bounded waits, the device closed) before the window goes.
  void closeEvent(QCloseEvent* event) override;

 private:
  // BlockObserver: what a block hands the window.
  void levelsMeasured(const PeakScan& peaks) override;
  void displayStep(const BlockResult& block) override;
  void framesCaptured(std::span<const std::int16_t> frames) override;
  void requeueFailed(MMRESULT code) override;
  void deviceLost() override;

  void createControls();
  void createMenus();
  void setTabOrder();
  void placeControls(const Layout& layout);
  void startCapture();
  void stopCapture();
  void setCapturing(bool capturing);
  // After a command: the marks, enabled states, rulers and plot as the view now has them.
  void showSettings();
  // After blocks: what they drew.
  void showBlocks();
  void showFailure(const MessageBox& box);
  // Every handler that may wait for the sound server calls this first. The window is frozen from
  // the event that started a handler until its event loop runs again, so that span is one action
  // (WaveDriver::beginAction) with one budget, kActionBudget: it opens here unless it is open
  // (true: this call opened it) and ends when the event loop next runs, or before, when the
  // handler has asked all it asks and shows a box or dialog: waiting for the user is no part of
  // it. A click on the closed device list gives the list the focus and opens it within one
  // mouse press, so its two refreshes are one action.
  bool serverAction();
  void endServerAction();
  // Runs a command of the view, then shows what it changed.
  void command(const std::function<void(View&)>& change);
  // A settings item's handler: the choice its row carries.
  void choose(QAction* item);
  // The Measure menu's file commands (tform1_traces.cpp).
  void storeReference(ReferenceSlot slot);
  void saveReference(ReferenceSlot slot);
  void loadReference(ReferenceSlot slot);
  void saveSpectrum();
  void savePicture();
  void copyPicture();
  // Writes contents to path atomically; a failure is shown in a box. True when written.
  bool writeFile(const std::string& path, std::string_view contents);
  // The marks of the Measure menu's check items as the view has them.
  void showTraceMarks();

  WaveDriver& driver_;
  MessageBoxes& boxes_;
  ProcessStarter& starter_;
  TForm2* Form2 = nullptr;
  MeasurementsWindow* Measurements = nullptr;  // made when first opened
  NotificationQueue queue_{NotificationQueue::WakeUp::Descriptor};
  std::unique_ptr<Analyser> analyser_;  // large: the buffers and working arrays live inside
  std::unique_ptr<View> view_;
  DeviceSelection devices_;  // the chosen input, by identity
  QSocketNotifier* wakeUp_ = nullptr;
  PlotReadouts* readouts_ = nullptr;
  int failureBoxesOpen_ = 0;  // capture failure boxes open right now (nested loops)
  bool actionOpen_ = false;   // an action is open on the driver (serverAction)
  int actionsBegun_ = 0;      // which one the pending end belongs to
  std::unique_ptr<QtFileDialogs> qtDialogs_;
  FileDialogs* dialogs_ = nullptr;
  WriteCall write_ = nullptr;

  // Every settings item with the value it chooses, from the menu table; the marks follow them.
  std::vector<std::pair<QAction*, Choice>> choices_;
};

}  // namespace kestrel::app
