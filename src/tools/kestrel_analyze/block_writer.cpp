// SPDX-License-Identifier: GPL-3.0-or-later
// JSON lines and CSV rows for analysed blocks, formatted with std::to_chars into one buffer
// that is allocated once and written out in large pieces.
#include "tools/kestrel_analyze/block_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "analysis/fft_sizes.h"
#include "base/contract.h"
#include "tools/kestrel_analyze/measurement.h"

namespace kestrel::analyze {

namespace {

// The longest a number of ours prints: a signed 64-bit value is at most 20 characters.
constexpr std::size_t kMaxNumber = 20;
// The longest line: the fixed fields with their keys and punctuation (under 256 characters)
// and the two arrays of at most kMaxBins levels, each a 32-bit value (at most 11 characters)
// and a separator. The CSV header (per bin ",average_" and four digits) is shorter than that.
// The measurements add their keys (under 256 characters) and 19 figures of at most 32.
constexpr std::size_t kMeasureChars = 256 + 19 * 32;
constexpr std::size_t kMaxLine = 256 + kMeasureChars + 2 * static_cast<std::size_t>(kMaxBins) * 12;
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
  if (measureBlocks_) putMeasureColumns();
  put("\n");
}

namespace {
// The figures' names, as JSON keys and CSV columns, and the decimals they are written with:
// 0.0001 Hz and 0.001 dB, well inside the analyser's accuracy (0.01 Hz, 0.02 dB); percentages
// with 4 significant digits (marked by a negative count), whatever their size.
struct Figure {
  std::string_view name;
  std::optional<double> measure::ToneResults::*value;
  int decimals;
};
constexpr int kSignificant4 = -4;
constexpr Figure kFigures[] = {
    {"frequency_hz", &measure::ToneResults::frequencyHz, 4},
    {"level_dbfs", &measure::ToneResults::levelDbfs, 3},
    {"thd_db", &measure::ToneResults::thdDb, 3},
    {"thd_percent", &measure::ToneResults::thdPercent, kSignificant4},
    {"thdn_db", &measure::ToneResults::thdnDb, 3},
    {"thdn_percent", &measure::ToneResults::thdnPercent, kSignificant4},
    {"sinad_db", &measure::ToneResults::sinadDb, 3},
    {"snr_db", &measure::ToneResults::snrDb, 3},
    {"sfdr_dbc", &measure::ToneResults::sfdrDbc, 3},
    {"enob", &measure::ToneResults::enob, 3},
};
constexpr int kHarmonicDecimals = 3;
}  // namespace

void BlockWriter::putMeasureColumns() {
  for (const Figure& figure : kFigures) {
    put(",");
    put(figure.name);
  }
  for (int k = measure::kFirstHarmonic; k <= measure::kLastHarmonic; ++k) {
    put(",h");
    putInt(k);
    put("_dbc");
  }
}

void BlockWriter::putFigure(const std::optional<double>& value, int decimals) {
  const bool csv = format_ == Format::Csv;
  if (!value || !std::isfinite(*value)) {
    put(csv ? "" : "null");
    return;
  }
  char* const at = buffer_.get() + used_;
  constexpr std::size_t kRoom = 32;
  const auto written =
      decimals >= 0 ? std::to_chars(at, at + kRoom, *value, std::chars_format::fixed, decimals)
                    : std::to_chars(at, at + kRoom, *value, std::chars_format::general, -decimals);
  if (written.ec != std::errc()) {  // more digits than room: no figure of ours comes near
    put(csv ? "" : "null");
    return;
  }
  char* end = written.ptr;
  // What rounds to zero is written without a sign: "0.000", never "-0.000".
  if (*at == '-' && std::all_of(at + 1, end, [](char c) { return c == '0' || c == '.'; })) {
    std::memmove(at, at + 1, static_cast<std::size_t>(end - at - 1));
    --end;
  }
  used_ = static_cast<std::size_t>(end - buffer_.get());
}

void BlockWriter::putMeasure(const std::optional<measure::ToneResults>& results) {
  const bool csv = format_ == Format::Csv;
  if (csv) {
    for (const Figure& figure : kFigures) {
      put(",");
      putFigure(results ? (*results).*figure.value : std::nullopt, figure.decimals);
    }
    for (int k = measure::kFirstHarmonic; k <= measure::kLastHarmonic; ++k) {
      put(",");
      putFigure(results ? results->harmonicDbc(k) : std::nullopt, kHarmonicDecimals);
    }
    return;
  }
  if (!results) {
    put("null");
    return;
  }
  char separator = '{';
  for (const Figure& figure : kFigures) {
    put(std::string_view(&separator, 1));
    put("\"");
    put(figure.name);
    put("\":");
    putFigure((*results).*figure.value, figure.decimals);
    separator = ',';
  }
  put(",\"harmonics_dbc\":[");
  for (int k = measure::kFirstHarmonic; k <= measure::kLastHarmonic; ++k) {
    if (k > measure::kFirstHarmonic) put(",");
    putFigure(results->harmonicDbc(k), kHarmonicDecimals);
  }
  put("]}");
}

void BlockWriter::setMeasurement(Measurement* measurement, bool blocksToo) {
  measurement_ = measurement;
  measureBlocks_ = measurement != nullptr && blocksToo;
}

namespace {
// name as a JSON string's contents: quotes, backslashes and control characters escaped.
std::string jsonEscaped(std::string_view name) {
  std::string text;
  for (const char c : name) {
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      constexpr char kHex[] = "0123456789abcdef";
      text += "\\u00";
      text += kHex[(c >> 4) & 0xf];
      text += kHex[c & 0xf];
    } else {
      text += c;
    }
  }
  return text;
}

// name as a CSV field: quoted, with its quotes doubled, when it holds a comma, a quote or a
// line break.
std::string csvField(std::string_view name) {
  if (name.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(name);
  std::string text = "\"";
  for (const char c : name) {
    if (c == '"') text += '"';
    text += c;
  }
  return text + "\"";
}
}  // namespace

void BlockWriter::writeSummary(std::string_view key, std::string_view name, std::int32_t bins) {
  KESTREL_EXPECTS(measurement_ != nullptr);
  const std::optional<measure::ToneResults> summary = measurement_->summary();
  const bool csv = format_ == Format::Csv;
  // The name may be long: it goes out on its own, before the figures.
  std::string head;
  if (csv && !measureBlocks_) {
    flush();
    reserve(kMaxLine);
    put(key);
    putMeasureColumns();
    put("\n");
    head = csvField(name);
  } else if (csv) {
    if (blocks_ == 0) writeCsvHeader(bins);
    head = "summary,,,,";
    head.append(2 * static_cast<std::size_t>(bins), ',');
  } else {
    head = "{\"";
    head += key;
    head += "\":\"";
    head += jsonEscaped(name);
    head += "\",\"summary\":";
  }
  flush();
  if (ok_ && std::fwrite(head.data(), 1, head.size(), out_) != head.size()) ok_ = false;
  reserve(kMaxLine);
  putMeasure(summary);
  put(csv ? "\n" : "}\n");
  flush();
}

void BlockWriter::displayStep(const BlockResult& block) {
  if (measurement_ != nullptr && !measureBlocks_) {
    // --measure-only: the blocks are counted, not printed.
    ++blocks_;
    return;
  }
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
  if (measureBlocks_) {
    put(csv ? "" : "],\"measure\":");
    putMeasure(measurement_->blockResults());
    put(csv ? "\n" : "}\n");
  } else {
    put(csv ? "\n" : "]}\n");
  }
  ++blocks_;
  if (flushing_ == Flushing::EveryBlock || used_ >= kChunk) flush();
}

}  // namespace kestrel::analyze
