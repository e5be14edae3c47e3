// SPDX-License-Identifier: GPL-3.0-or-later
// Writes what the analyser computed for every block: one JSON object per line, or CSV rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "capture/analyser.h"
#include "tools/kestrel_analyze/options.h"

namespace kestrel::analyze {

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

  std::FILE* out_;
  Format format_;
  Flushing flushing_;
  std::unique_ptr<char[]> buffer_;  // formatted lines not yet written, allocated once
  std::size_t used_ = 0;
  std::int64_t blocks_ = 0;
  bool ok_ = true;
};

}  // namespace kestrel::analyze
