// SPDX-License-Identifier: GPL-3.0-or-later
// The capabilities report against the test server: every sink and every source by its whole
// name, a long UTF-8 one among them, and no mixer (the server has no cards); and
// kestrel-analyze --capabilities printing the same report.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "capture/drivers/pulse/pulse_driver.h"
#include "diagnostics/capabilities_report.h"
#include "pulse_server.h"
#include "tools/tool_runner.h"

namespace kestrel::testing {
namespace {

using Lines = std::vector<std::string>;

const std::string kLongName =
    "Ünïcödé Äudio Ïnterface — Analog Stereo 🎤 für die Überwachung des Aufnahmepegels "
    "(Rückseite, Kanal 1+2)";

// A null sink with a long UTF-8 description (and so a monitor source named after it), loaded for
// the life of the object.
class LongNamedSink {
 public:
  LongNamedSink() {
    std::string out;
    const int status = sharedServer().pactl(
        R"(load-module module-null-sink sink_name=kestrel_long "sink_properties=\"device.description=')" +
            kLongName + R"('\"")",
        &out);
    if (status == 0) module_ = out.substr(0, out.find('\n'));
    why_ = out;
  }
  ~LongNamedSink() {
    if (!module_.empty()) sharedServer().pactl("unload-module " + module_);
  }
  bool loaded() const { return !module_.empty(); }
  const std::string& why() const { return why_; }

 private:
  std::string module_;
  std::string why_;
};

// The descriptions pactl lists for "sinks" or "sources", in the server's order.
Lines descriptions(const std::string& what) {
  std::string out;
  EXPECT_EQ(sharedServer().pactl("list " + what, &out), 0) << out;
  Lines names;
  std::istringstream in(out);
  const std::string key = "\tDescription: ";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key, 0) == 0) names.push_back(line.substr(key.size()));
  }
  return names;
}

// The lines between a section's heading and the next heading (or the end).
Lines section(const Lines& report, const std::string& heading) {
  Lines body;
  auto at = std::find(report.begin(), report.end(), heading);
  if (at == report.end()) return {"<no " + heading + ">"};
  for (++at; at != report.end() && at->rfind("*** ", 0) != 0; ++at) body.push_back(*at);
  // The empty line before the next heading belongs to it.
  if (at != report.end() && !body.empty()) body.pop_back();
  return body;
}

// The device names of a section: its lines that are neither empty nor indented.
Lines names(const Lines& body) {
  Lines result;
  for (const std::string& line : body) {
    if (!line.empty() && line.front() != ' ') result.push_back(line);
  }
  return result;
}

pulse::PulseOptions sharedOptions() {
  pulse::PulseOptions options;
  options.server = sharedServer().address();
  return options;
}

TEST(CapabilitiesReport, ListsEverySinkAndSourceByItsWholeNameAndNoMixer) {
  const LongNamedSink sink;
  ASSERT_TRUE(sink.loaded()) << sink.why();
  pulse::PulseDriver driver(sharedOptions());
  const Lines report = capabilitiesReport(driver);

  const Lines sinks = descriptions("sinks");
  const Lines sources = descriptions("sources");
  ASSERT_EQ(sinks.size(), 3u);    // KestrelTest, KestrelSecond and the long one
  ASSERT_EQ(sources.size(), 3u);  // their monitors
  EXPECT_EQ(names(section(report, "*** waveOut devices ***")), sinks);
  EXPECT_EQ(names(section(report, "*** waveIn devices ***")), sources);
  EXPECT_NE(std::find(report.begin(), report.end(), kLongName), report.end());
  EXPECT_NE(std::find(report.begin(), report.end(), "Monitor of " + kLongName), report.end());
  // The test server has no cards: the mixer heading is the last line.
  EXPECT_EQ(report.back(), "*** 'Mixer' devices ***");
}

TEST(KestrelAnalyzeCapabilities, PrintsTheSameReportLineForLine) {
  const LongNamedSink sink;
  ASSERT_TRUE(sink.loaded()) << sink.why();
  pulse::PulseDriver driver(sharedOptions());
  std::string expected;
  for (const std::string& line : capabilitiesReport(driver)) expected += line + "\n";

  const ToolRun run = runTool(
      "env",
      "PULSE_SERVER='" + sharedServer().address() + "' '" KESTREL_ANALYZE_PATH "' --capabilities",
      testOutputDir("capabilities/server"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, expected);
  EXPECT_NE(run.out.find("\n" + kLongName + "\n"), std::string::npos);
}

}  // namespace
}  // namespace kestrel::testing
