// SPDX-License-Identifier: GPL-3.0-or-later
// Null sinks named as a desktop may really name its devices: a long non-ASCII description,
// control characters, a C1 control and a line separator, and bytes that are not UTF-8; each with
// the name Kestrel must show for it. Loaded into a test server for the life of the object.
#pragma once

#include <string>
#include <vector>

#include "pulse_server.h"

namespace kestrel::testing {

struct OddName {
  std::string sink;         // the sink's name on the server
  std::string description;  // the bytes given as its description
  std::string shown;        // how the device list, the report and the tools show the sink
};

inline std::vector<OddName> oddNames() {
  std::string longName;
  for (int i = 0; i < 4; ++i) {
    longName += "Ünïcödé Äudio Ïnterface — Analog Stereo 🎤 für die Überwachung des Pegels " +
                std::to_string(i) + " ";
  }
  return {
      {"kestrel_long", longName, longName},
      // C0 controls and DEL as their pictures: nothing can break a line or colour a terminal.
      {"kestrel_controls", "Line\tIn\nOut\x1b[31mRed\x7f", "Line␉In␊Out␛[31mRed␡"},
      // A C1 control (NEL) and U+2028, which text widgets take as line breaks.
      {"kestrel_separators",
       "A\xc2\x85"
       "B\xe2\x80\xa8"
       "C",
       "A\xef\xbf\xbd"
       "B\xef\xbf\xbd"
       "C"},
      // PulseAudio passes no description that is not UTF-8 on to its clients: it refuses one
      // given as text, and for one given as bytes it sends "(null)". The sink is shown by its
      // name, its monitor by the server's "Monitor of" and that name.
      {"kestrel_bad", "Bad\xff\xfeName\xc3(", "kestrel_bad"},
  };
}

// The sinks of oddNames(), loaded with their descriptions as raw bytes (the property's hex form,
// which takes any bytes), unloaded again at the end.
class OddNamedSinks {
 public:
  explicit OddNamedSinks(const PulseServer& server) : server_(server) {
    for (const OddName& name : oddNames()) {
      std::string out;
      const int status =
          server_.pactl("load-module module-null-sink sink_name=" + name.sink +
                            " sink_properties=device.description=hex:" + hexOf(name.description),
                        &out);
      if (status != 0) {
        why_ += name.sink + ": " + out;
        continue;
      }
      modules_.push_back(out.substr(0, out.find('\n')));
    }
  }
  ~OddNamedSinks() {
    for (const std::string& module : modules_) server_.pactl("unload-module " + module);
  }
  OddNamedSinks(const OddNamedSinks&) = delete;
  OddNamedSinks& operator=(const OddNamedSinks&) = delete;

  bool loaded(std::string& why) const {
    why = why_;
    return why_.empty();
  }

 private:
  // The bytes in hex, with the terminating NUL a string property holds.
  static std::string hexOf(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      hex += kDigits[b >> 4];
      hex += kDigits[b & 15];
    }
    return hex + "00";
  }

  const PulseServer& server_;
  std::vector<std::string> modules_;
  std::string why_;
};

}  // namespace kestrel::testing
