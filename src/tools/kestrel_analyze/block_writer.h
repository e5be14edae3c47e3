// SPDX-License-Identifier: GPL-3.0-or-later
// Writes what the analyser computed for every block: one JSON object per line, or CSV rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "capture/analyser.h"
#include "measure/tone_results.h"
#include "tools/kestrel_analyze/options.h"

namespace kestrel::analyze {

class Measurement;

// When the formatted lines go out: after every block (a live capture, where a reader waits for
// each line) or in chunks of many blocks (a file, where only the total time counts). Either way
// only whole lines are written.
enum class Flushing { EveryBlock, InChunks };

class BlockWriter final : public BlockObserver {
 public:
  BlockWriter(std::FILE* out, Format format, Flushing flushing = Flushing::EveryBlock);
  ~BlockWriter() override;
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  void displayStep(const BlockResult& block) override;

  // With a measurement, every block's line ends with its "measure" object (blocksToo), or no
  // block is printed at all and only writeSummary() writes (--measure-only). Blocks are counted
  // either way.
  void setMeasurement(Measurement* measurement, bool blocksToo);
  // After the last block: the whole input's figures, {"<key>":NAME,"summary":{...}} in JSON; in
  // CSV the row whose block column is "summary" (a header first when no block came), or with
  // --measure-only a header and one row whose first column, headed <key>, is NAME. bins: the
  // blocks' bins.
  void writeSummary(std::string_view key, std::string_view name, std::int32_t bins);

  // Writes the lines still held; false once any write failed.
  bool flush();

  std::int64_t blocksWritten() const { return blocks_; }
  // False once a write failed (a closed pipe, a full disk).
  bool ok() const { return ok_; }

 private:
  void writeCsvHeader(std::int32_t bins);
  // Makes room for `bytes` more, writing out what is held when they would not fit.
  void reserve(std::size_t bytes);
  void put(std::string_view text);
  void putInt(std::int64_t value);
  void putLevels(const std::int32_t* levels, std::int32_t count);
  void putMeasureColumns();
  // The "measure" object (or null) in JSON, or the measure columns' values (after a comma each).
  void putMeasure(const std::optional<measure::ToneResults>& results);
  void putFigure(const std::optional<double>& value, int decimals);

  std::FILE* out_;
  Format format_;
  Flushing flushing_;
  std::unique_ptr<char[]> buffer_;  // formatted lines not yet written, allocated once
  std::size_t used_ = 0;
  std::int64_t blocks_ = 0;
  bool ok_ = true;
  Measurement* measurement_ = nullptr;
  bool measureBlocks_ = false;
};

}  // namespace kestrel::analyze
