// SPDX-License-Identifier: GPL-3.0-or-later
// Device names as a real server passes them: long and non-ASCII, with control characters, line
// separators and bytes that are not UTF-8. The input list, the capabilities report and
// kestrel-analyze show each one whole, as valid UTF-8 on one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "capture/device_list.h"
#include "capture/device_name.h"
#include "capture/drivers/pulse/pulse_driver.h"
#include "diagnostics/capabilities_report.h"
#include "odd_names.h"
#include "pulse_server.h"
#include "tools/tool_runner.h"

namespace kestrel::testing {
namespace {

using Lines = std::vector<std::string>;

bool contains(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

Lines linesOf(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

ToolRun analyze(const std::string& args) {
  return runTool("env",
                 "PULSE_SERVER=" + shellQuoted(sharedServer().address()) + " " +
                     shellQuoted(KESTREL_ANALYZE_PATH) + " " + args,
                 testOutputDir("odd-names"));
}

TEST(OddDeviceNames, AreShownSafelyAndWholeInTheListTheReportAndTheTools) {
  const OddNamedSinks sinks(sharedServer());
  std::string why;
  ASSERT_TRUE(sinks.loaded(why)) << why;
  pulse::PulseOptions options;
  options.server = sharedServer().address();
  pulse::PulseDriver driver(options);
  const Lines inputs = inputDeviceNames(driver);
  const Lines report = capabilitiesReport(driver);
  for (const OddName& name : oddNames()) {
    SCOPED_TRACE(name.sink);
    EXPECT_TRUE(contains(inputs, "Monitor of " + name.shown));
    EXPECT_TRUE(contains(report, name.shown));
    EXPECT_TRUE(contains(report, "Monitor of " + name.shown));
  }
  // Nothing left to make safe: valid UTF-8, no control character, no line break.
  for (const std::string& line : inputs) EXPECT_EQ(printableName(line), line);
  for (const std::string& line : report) EXPECT_EQ(printableName(line), line);

  // One line per input, its id, a tab and the name as the list shows it.
  const ToolRun list = analyze("--list-devices");
  ASSERT_EQ(list.status, 0) << list.err;
  const Lines listed = linesOf(list.out);
  ASSERT_EQ(listed.size(), inputs.size()) << list.out;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    EXPECT_EQ(listed[i], std::to_string(i) + "\t" + inputs[i]);
  }
  // The report, line for line.
  const ToolRun capabilities = analyze("--capabilities");
  ASSERT_EQ(capabilities.status, 0) << capabilities.err;
  EXPECT_EQ(linesOf(capabilities.out), report);
}

}  // namespace
}  // namespace kestrel::testing
