// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding a driver's name as UTF-8 and replacing what could not be shown on one line.
#include "capture/device_name.h"

namespace kestrel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The well-formed sequences of UTF-8: a lead byte, how many bytes follow it, and the range its
// second byte must be in (the others are always 0x80-0xBF). The narrowed second-byte ranges
// exclude overlong forms, the surrogates and everything above U+10FFFF.
struct Lead {
  int following = -1;  // -1: not a lead byte
  unsigned char low = 0x80, high = 0xBF;
};

Lead leadOf(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if (b == 0xED) return {2, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
  if (b == 0xF4) return {3, 0x80, 0x8F};
  return {};
}

// A C0 control or DEL as its picture in the Control Pictures block: U+2400 + c, U+2421 for DEL.
void appendPicture(std::string& out, unsigned char c) {
  const unsigned offset = c == 0x7F ? 0x21u : c;
  out += '\xE2';
  out += '\x90';
  out += static_cast<char>(0x80u + offset);
}

}  // namespace

std::string printableName(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  std::size_t at = 0;
  while (at < raw.size()) {
    const auto b = static_cast<unsigned char>(raw[at]);
    if (b < 0x80) {
      if (b < 0x20 || b == 0x7F) {
        appendPicture(out, b);
      } else {
        out += static_cast<char>(b);
      }
      ++at;
      continue;
    }
    const Lead lead = leadOf(b);
    if (lead.following < 0) {  // a stray continuation byte or a byte UTF-8 never uses
      out += kReplacement;
      ++at;
      continue;
    }
    // Take as many following bytes as fit; the first that does not ends an ill-formed part.
    int taken = 0;
    while (taken < lead.following && at + 1 + taken < raw.size()) {
      const auto next = static_cast<unsigned char>(raw[at + 1 + taken]);
      const unsigned char low = taken == 0 ? lead.low : 0x80;
      const unsigned char high = taken == 0 ? lead.high : 0xBF;
      if (next < low || next > high) break;
      ++taken;
    }
    if (taken < lead.following) {
      out += kReplacement;
      at += 1 + static_cast<std::size_t>(taken);
      continue;
    }
    const std::string_view character = raw.substr(at, 1 + static_cast<std::size_t>(taken));
    at += character.size();
    // C1 controls (U+0080-U+009F: C2 80-C2 9F) and U+2028/U+2029 (E2 80 A8/A9), which text
    // widgets take as line breaks.
    const auto second = static_cast<unsigned char>(character[1]);
    const bool c1 = b == 0xC2 && second <= 0x9F;
    const bool separator =
        b == 0xE2 && second == 0x80 && (character[2] == '\xA8' || character[2] == '\xA9');
    if (c1 || separator) {
      out += kReplacement;
    } else {
      out += character;
    }
  }
  return out;
}

}  // namespace kestrel
