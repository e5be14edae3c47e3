// The input that kestrel-analyze and kestrel-snapshot play through a simulated device: FILE, or
// silence for the self-test to replace, with the sample rate and the number of blocks to run.
#pragma once

#include <cstdint>

#include "base/result.h"
#include "capture/drivers/simulated/simulated_driver.h"
#include "tools/kestrel_analyze/options.h"

namespace kestrel::analyze {

struct AnalysisInput {
  sim::Config device;       // one input device, stepped
  std::int32_t rate = 0;    // --rate, or the file's
  std::int64_t blocks = 0;  // --blocks, or as many as the file fills (the last one padded)
};

// The error is one line naming the file and what is wrong with it.
Result<AnalysisInput> openAnalysisInput(const Options& options);

}  // namespace kestrel::analyze
