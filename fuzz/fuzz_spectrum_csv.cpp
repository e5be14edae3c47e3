// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the spectrum CSV reader ("Load reference", any file a user picks). What it
// accepts must write back and read again to the same table; what it refuses gets one line that
// names the line of the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "export/spectrum_csv.h"

namespace {

void checkError(const kestrel::Error& error) {
  if (!error.text.starts_with("line ") || error.text.find('\n') != std::string::npos) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const kestrel::Result<kestrel::SpectrumTable> read = kestrel::readSpectrumCsv(text);
  const kestrel::Result<kestrel::ReferenceTrace> reference = kestrel::readReference(text);
  if (!read.ok()) {
    checkError(read.error());
    if (reference.ok() || reference.error().text != read.error().text) __builtin_trap();
    return 0;
  }
  // Written back, it reads as the same table, and writing that gives the same text.
  const std::string written = kestrel::writeSpectrumCsv(read.value());
  const kestrel::Result<kestrel::SpectrumTable> again = kestrel::readSpectrumCsv(written);
  if (!again.ok() || !(again.value() == read.value())) __builtin_trap();
  if (kestrel::writeSpectrumCsv(again.value()) != written) __builtin_trap();
  // A reference is the first filled column, when there is one.
  bool anyTrace = false;
  for (const auto& trace : read.value().traces) anyTrace = anyTrace || trace.has_value();
  if (reference.ok() != anyTrace) __builtin_trap();
  if (!reference.ok()) checkError(reference.error());
  return 0;
}
