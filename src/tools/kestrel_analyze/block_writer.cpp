// SPDX-License-Identifier: GPL-3.0-or-later
// JSON lines and CSV rows for analysed blocks, formatted with std::to_chars into one buffer
// that is allocated once and written out in large pieces.
#include "tools/kestrel_analyze/block_writer.h"

#include <charconv>
#include <cstring>

#include "analysis/fft_sizes.h"
#include "base/contract.h"

namespace kestrel::analyze {

namespace {

// The longest a number of ours prints: a signed 64-bit value is at most 20 characters.
constexpr std::size_t kMaxNumber = 20;
// The longest line: the fixed fields with their keys and punctuation (under 256 characters)
// and the two arrays of at most kMaxBins levels, each a 32-bit value (at most 11 characters)
// and a separator. The CSV header (per bin ",average_" and four digits) is shorter than that.
constexpr std::size_t kMaxLine = 256 + 2 * static_cast<std::size_t>(kMaxBins) * 12;
// A chunk: several lines of the default length (about 10 KiB each) per write, small enough
// to stay in the cache between writes.
constexpr std::size_t kChunk = std::size_t{1} << 16;
constexpr std::size_t kCapacity = kChunk + kMaxLine;

}  // namespace

BlockWriter::BlockWriter(std::FILE* out, Format format, Flushing flushing)
    : out_(out), format_(format), flushing_(flushing), buffer_(new char[kCapacity]) {}

BlockWriter::~BlockWriter() {
  flush();
}

bool BlockWriter::flush() {
  if (ok_ && used_ > 0 && std::fwrite(buffer_.get(), 1, used_, out_) != used_) ok_ = false;
  used_ = 0;
  return ok_;
}

void BlockWriter::reserve(std::size_t bytes) {
  KESTREL_EXPECTS(bytes <= kCapacity);
  if (used_ + bytes > kCapacity) flush();
}

void BlockWriter::put(std::string_view text) {
  std::memcpy(buffer_.get() + used_, text.data(), text.size());
  used_ += text.size();
}

void BlockWriter::putInt(std::int64_t value) {
  char* const at = buffer_.get() + used_;
  used_ = static_cast<std::size_t>(std::to_chars(at, at + kMaxNumber, value).ptr - buffer_.get());
}

// The values separated by commas, each formatted straight into the buffer.
void BlockWriter::putLevels(const std::int32_t* levels, std::int32_t count) {
  char* at = buffer_.get() + used_;
  for (std::int32_t i = 0; i < count; ++i) {
    if (i > 0) *at++ = ',';
    at = std::to_chars(at, at + kMaxNumber, levels[i]).ptr;
  }
  used_ = static_cast<std::size_t>(at - buffer_.get());
}

void BlockWriter::writeCsvHeader(std::int32_t bins) {
  reserve(kMaxLine);
  put("block,clip_left,clip_right,peak_left,peak_right");
  for (const std::string_view name : {std::string_view(",level_"), std::string_view(",average_")}) {
    for (std::int32_t i = 0; i < bins; ++i) {
      put(name);
      putInt(i);
    }
  }
  put("\n");
}

void BlockWriter::displayStep(const BlockResult& block) {
  const std::int32_t bins = block.bins();
  KESTREL_EXPECTS(bins <= kMaxBins && block.avgLevels.size() == block.binLevels.size());
  const bool csv = format_ == Format::Csv;
  if (csv && blocks_ == 0) writeCsvHeader(bins);
  reserve(kMaxLine);
  // The same fields in the same order for both formats; only the punctuation differs.
  put(csv ? "" : "{\"block\":");
  putInt(blocks_);
  put(csv ? "," : ",\"clip_left\":");
  put(block.peaks.clipLeft ? "true" : "false");
  put(csv ? "," : ",\"clip_right\":");
  put(block.peaks.clipRight ? "true" : "false");
  put(csv ? "," : ",\"peak_left\":");
  putInt(block.peaks.peakLeft());
  put(csv ? "," : ",\"peak_right\":");
  putInt(block.peaks.peakRight());
  put(csv ? "," : ",\"levels\":[");
  putLevels(block.binLevels.data(), bins);
  put(csv ? "," : "],\"average\":[");
  putLevels(block.avgLevels.data(), bins);
  put(csv ? "\n" : "]}\n");
  ++blocks_;
  if (flushing_ == Flushing::EveryBlock || used_ >= kChunk) flush();
}

}  // namespace kestrel::analyze
