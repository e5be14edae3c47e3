// SPDX-License-Identifier: GPL-3.0-or-later
// The Measure menu's trace commands: peak hold, freeze, the reference traces, and saving what the
// window shows (spectrum CSV, picture).
#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <string>

#include "app/tform1.h"
#include "export/file_text.h"
#include "export/spectrum_csv.h"

namespace kestrel::app {

namespace {

// Each filter pairs a description with its patterns; the CSV and PNG suffix that saveFileName is
// given goes separately as its last argument.
constexpr const char* kCsvFilter = "Spectrum files (*.csv);;All files (*)";
constexpr const char* kPngFilter = "PNG pictures (*.png);;All files (*)";

// Any slot other than A gives "B".
const char* letterOf(ReferenceSlot slot) {
  return slot == ReferenceSlot::A ? "A" : "B";
}

// Every failure in this file is shown in this form: an exclamation box owned by the window, its
// text passed in and its second text empty.
MessageBox problemBox(std::string text) {
  return {std::move(text), "", BoxIcon::Exclamation, BoxOwner::Window};
}

}  // namespace

// The item's check state is read at click time and captured by value, so the view is told the
// state the user just set.
void TForm1::PeakHold1Click() {
  command([on = PeakHold1->isChecked()](View& v) { v.setPeakHold(on); });
}
void TForm1::ResetHold1Click() {
  command([](View& v) { v.resetHold(); });
}
void TForm1::Freeze1Click() {
  command([on = Freeze1->isChecked()](View& v) { v.setFrozen(on); });
}
void TForm1::StoreA1Click() {
  storeReference(ReferenceSlot::A);
}
void TForm1::ShowA1Click() {
  command([on = ShowA1->isChecked()](View& v) { v.showReference(ReferenceSlot::A, on); });
}
void TForm1::ClearA1Click() {
  command([](View& v) { v.setReference(ReferenceSlot::A, std::nullopt); });
}
void TForm1::SaveReferenceA1Click() {
  saveReference(ReferenceSlot::A);
}
void TForm1::LoadReferenceA1Click() {
  loadReference(ReferenceSlot::A);
}
void TForm1::StoreB1Click() {
  storeReference(ReferenceSlot::B);
}
void TForm1::ShowB1Click() {
  command([on = ShowB1->isChecked()](View& v) { v.showReference(ReferenceSlot::B, on); });
}
void TForm1::ClearB1Click() {
  command([](View& v) { v.setReference(ReferenceSlot::B, std::nullopt); });
}
void TForm1::SaveReferenceB1Click() {
  saveReference(ReferenceSlot::B);
}
void TForm1::LoadReferenceB1Click() {
  loadReference(ReferenceSlot::B);
}
void TForm1::SaveSpectrum1Click() {
  saveSpectrum();
}
void TForm1::SavePicture1Click() {
  savePicture();
}
void TForm1::CopyPicture1Click() {
  copyPicture();
}

// The menus' check marks are set from the view rather than kept by the items, so the view's state
// is what the menu shows.
void TForm1::showTraceMarks() {
  PeakHold1->setChecked(view_->peakHold());
  Freeze1->setChecked(view_->frozen());
  ShowA1->setChecked(view_->referenceShown(ReferenceSlot::A));
  ShowB1->setChecked(view_->referenceShown(ReferenceSlot::B));
}

// The file is written through writeFileAtomically with the injected write_ call; on failure the
// error text ends a sentence, e.g. "Nothing was saved: <text>.", and the caller gets false.
bool TForm1::writeFile(const std::string& path, std::string_view contents) {
  const Result<Written> written = writeFileAtomically(path, contents, write_);
  if (written) return true;
  boxes_.show(problemBox("Nothing was saved: " + written.error().text + "."));
  return false;
}

// stored is captured by reference, so command must have run the lambda before it is read here;
// false means the view had no spectrum to store in this slot.
void TForm1::storeReference(ReferenceSlot slot) {
  bool stored = false;
  command([slot, &stored](View& v) { stored = v.storeReference(slot); });
  if (stored) return;
  boxes_.show(problemBox(std::string("There is no spectrum to store as ") + letterOf(slot) +
                         " yet: start a capture, or wait for its first block at this FFT size."));
}

// A reference that is absent and one with no frequencies are both treated as nothing to save. Only
// the slot's own trace column of the table is filled, alongside the reference's metadata and
// frequencies.
void TForm1::saveReference(ReferenceSlot slot) {
  const std::optional<ReferenceTrace>& reference = view_->reference(slot);
  const std::string letter = letterOf(slot);
  if (!reference || reference->frequencyHz.empty()) {
    boxes_.show(
        problemBox("There is no reference " + letter + " to save: store or load one first."));
    return;
  }
  const std::optional<std::string> path =
      dialogs_->saveFileName("Save reference " + letter, kCsvFilter, "csv");
  // A cancelled dialog gives no path, and nothing is written or shown.
  if (!path) return;
  SpectrumTable table;
  table.metadata = reference->metadata;
  table.frequencyHz = reference->frequencyHz;
  table.trace(slot == ReferenceSlot::A ? Trace::ReferenceA : Trace::ReferenceB) =
      reference->levelDbfs;
  writeFile(*path, writeSpectrumCsv(table));
}

// The file is read, then parsed, and only a parsed trace replaces the slot, so a failed read or
// parse leaves the slot as it was.
void TForm1::loadReference(ReferenceSlot slot) {
  const std::string letter = letterOf(slot);
  const std::optional<std::string> path =
      dialogs_->openFileName("Load reference " + letter, kCsvFilter);
  if (!path) return;
  const Result<std::string> text = readFileText(*path);
  if (!text) {
    boxes_.show(problemBox("Reference " + letter + " was not loaded: " + text.error().text + "."));
    return;
  }
  Result<ReferenceTrace> trace = readReference(text.value());
  if (!trace) {
    // Nothing shown changes: the slot keeps what it had.
    boxes_.show(problemBox("Reference " + letter + " was not loaded: '" + *path +
                           "' is not a spectrum file: " + trace.error().text + "."));
    return;
  }
  // The trace is moved into the view inside command; it is captured by reference, so it must still
  // be alive when the lambda runs.
  command([slot, &trace](View& v) { v.setReference(slot, std::move(*trace)); });
}

void TForm1::saveSpectrum() {
  const std::optional<std::string> path =
      dialogs_->saveFileName("Save spectrum", kCsvFilter, "csv");
  if (!path) return;
  writeFile(*path, writeSpectrumCsv(view_->spectrumTable()));
}

QImage TForm1::picture() {
  // grab() renders at the window's device-pixel ratio, as the screen shows it.
  return grab().toImage();
}

// The picture is encoded into memory before anything is written, so a PNG encoding failure leaves
// any existing file at the path untouched.
void TForm1::savePicture() {
  const std::optional<std::string> path = dialogs_->saveFileName("Save picture", kPngFilter, "png");
  if (!path) return;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!picture().save(&buffer, "PNG")) {
    boxes_.show(problemBox("Nothing was saved: the picture could not be encoded as PNG."));
    return;
  }
  // The byte count is a signed Qt size, cast to std::size_t for the view.
  writeFile(*path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void TForm1::copyPicture() {
  // Unlike Save picture, copying has no failure box; the clipboard simply receives the grabbed
  // image.
  QGuiApplication::clipboard()->setImage(picture());
}

}  // namespace kestrel::app
