// SPDX-License-Identifier: GPL-3.0-or-later
// Names shown safely: whole, valid UTF-8, on one line.
#include <gtest/gtest.h>

#include <string>

#include "capture/device_name.h"

namespace kestrel {
namespace {

constexpr const char* kFffd = "\xEF\xBF\xBD";

TEST(PrintableName, KeepsGoodNamesWholeAndReplacesOnlyWhatCannotBeShown) {
  const std::string longName =
      "Ünïcödé Äudio Ïnterface — Analog Stereo Duplex 🎤 Mikrofon (Rückseite) für Überwachung";
  struct Case {
    std::string raw;
    std::string shown;
  };
  const Case cases[] = {
      {"", ""},
      {"Line In", "Line In"},
      {longName, longName},                // nothing is cut, however long
      {"Line\nIn", "Line\xE2\x90\x8AIn"},  // U+240A
      {"A\r\tB",
       "A\xE2\x90\x8D\xE2\x90\x89"
       "B"},  // U+240D, U+2409
      {std::string("A\0B", 3),
       "A\xE2\x90\x80"
       "B"},                       // U+2400
      {"A\x7F", "A\xE2\x90\xA1"},  // DEL: U+2421
      {"A\xC2\x85"
       "B",
       std::string("A") + kFffd + "B"},  // NEL, a C1 control
      {"A\xE2\x80\xA8"
       "B\xE2\x80\xA9",
       std::string("A") + kFffd + "B" + kFffd},
      {"Caf\xE9", std::string("Caf") + kFffd},    // Latin-1, not UTF-8
      {"\x80x", std::string(kFffd) + "x"},        // a stray continuation byte
      {"ab\xE2\x82", std::string("ab") + kFffd},  // cut at the end: one replacement
      {"\xF0\x9F\x98"
       "A",
       std::string(kFffd) + "A"},
      {"\xC0\xAF", std::string(kFffd) + kFffd},                          // overlong
      {"\xED\xA0\x80", std::string(kFffd) + kFffd + kFffd},              // a surrogate
      {"\xF4\x90\x80\x80", std::string(kFffd) + kFffd + kFffd + kFffd},  // above U+10FFFF
      {"\xF0\x9F\x8E\xA4\xC2\xA0\xE2\x82\xAC", "\xF0\x9F\x8E\xA4\xC2\xA0\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printableName(c.raw), c.shown) << c.raw;
  }
}

}  // namespace
}  // namespace kestrel
