// SPDX-License-Identifier: GPL-3.0-or-later
// Writing and reading the spectrum CSV. Numbers go through to_chars/from_chars: shortest exact,
// '.' as the decimal point, no locale anywhere.
#include "export/spectrum_csv.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <string>
#include <system_error>
#include <utility>

#include "base/contract.h"
#include "export/spectrum_levels.h"

namespace kestrel {

namespace {

// The reader compares the header row with this byte for byte, so a file whose columns are named or
// ordered in any other way is refused; the level columns follow the order of table.traces.
constexpr std::string_view kHeader =
    "frequency_hz,current_dbfs,average_dbfs,hold_dbfs,reference_a_dbfs,reference_b_dbfs";
// One frequency column, then one per trace; the reader refuses a row with any other number of
// cells.
constexpr std::size_t kColumns = 1 + kTraceCount;
// The largest FFT a file may claim: far above the engine's, and it bounds what a reader expects.
constexpr std::int32_t kLargestFft = 1 << 20;

// to_chars without a precision writes the shortest text that reads back as the same double, which
// fits well inside 32 characters; a failure breaks the contract.
void appendNumber(std::string& out, double value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  KESTREL_EXPECTS(ec == std::errc());
  out.append(buffer, end);
}

// An int32 takes at most 11 characters ("-2147483648"), so 16 always fits.
void appendInteger(std::string& out, std::int32_t value) {
  char buffer[16];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  KESTREL_EXPECTS(ec == std::errc());
  out.append(buffer, end);
}

// Sum falls out of the switch with any value outside the enumerators, so every value gets a name
// while each enumerator still has a case.
const char* channelName(ChannelMode mode) {
  switch (mode) {
    case ChannelMode::Left:
      return "left";
    case ChannelMode::Right:
      return "right";
    case ChannelMode::Diff:
      return "diff";
    case ChannelMode::Sum:
      break;
  }
  return "sum";
}

// A log scale of value v is written "<v>db", and any other scale v (a linear factor) "x<v>".
std::string scaleName(std::int32_t ampScale) {
  if (ampScale == kAmpSqrt) return "sqrt";
  if (isLogScale(ampScale)) return std::to_string(ampScale) + "db";
  // Appended, not "x" + ...: GCC 12 warns falsely (-Wrestrict) of that at -O3.
  std::string name = "x";
  name += std::to_string(ampScale);
  return name;
}

// Every read error carries EINVAL and the 1-based line number as Lines counts it.
Error lineError(std::size_t line, const std::string& what) {
  return Error{EINVAL, "line " + std::to_string(line) + ": " + what};
}

// Well-formed UTF-8 without control characters (a tab is allowed).
bool isCleanText(std::string_view text) {
  // Walks one code point at a time: ASCII controls other than tab and DEL are refused, and a lead
  // byte from 0x80 to 0xc1 (a continuation byte or an overlong two-byte form) or from 0xf5 up is
  // refused at once.
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    if (c >= 0xc2 && c <= 0xdf) {
      length = 2;
      codePoint = c & 0x1fu;
    } else if (c >= 0xe0 && c <= 0xef) {
      length = 3;
      codePoint = c & 0x0fu;
    } else if (c >= 0xf0 && c <= 0xf4) {
      length = 4;
      codePoint = c & 0x07u;
    } else {
      return false;
    }
    // A sequence cut short by the end of the text is refused before any byte past the end is read.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0u) != 0x80u) return false;
      // Example: e2 82 ac gives 0x2, then 0x82, then 0x20ac; three bytes and at least 0x800, so it
      // is accepted.
      codePoint = (codePoint << 6) | (next & 0x3fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000) ||
        (codePoint >= 0xd800 && codePoint <= 0xdfff) || codePoint > 0x10ffff)
      return false;
    i += length;
  }
  return true;
}

// The lines of a text, each without its '\n' (and without a '\r' before it, as an editor on
// another system may leave).
class Lines {
 public:
  // Holds only a view: the text must outlive the Lines.
  explicit Lines(std::string_view text) : text_(text) {}
  // The next line, or nothing at the end. Sets complete to whether it ended with '\n'.
  std::optional<std::string_view> next(bool& complete) {
    if (text_.empty()) return std::nullopt;
    // Counts lines handed out, so after next() it is the returned line's number; after the end it
    // stays at the last one, which is why callers name number() + 1 for a missing line.
    ++number_;
    const auto end = text_.find('\n');
    std::string_view line = text_.substr(0, end);
    complete = end != std::string_view::npos;
    // A text ending in '\n' yields no empty line after it; a last line without one leaves nothing,
    // so atEnd() is true.
    text_ = complete ? text_.substr(end + 1) : std::string_view{};
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
  }
  std::size_t number() const { return number_; }
  bool atEnd() const { return text_.empty(); }

 private:
  std::string_view text_;
  std::size_t number_ = 0;
};

// The whole text must be the number: a leading '+', spaces, trailing characters, zero, negatives
// and values past int32 are all refused.
bool parsePositive(std::string_view text, std::int32_t& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value > 0;
}

// A finite number written as to_chars writes it (no '+', no spaces, no "inf" or "nan").
bool parseNumber(std::string_view text, double& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  // The general format takes both plain and exponent forms; from_chars would read "inf" and "nan",
  // which isfinite then refuses.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

// seen lets a key given twice be refused and, after the comment lines, a missing one be named.
struct MetadataKey {
  std::string_view name;
  bool seen = false;
};

}  // namespace

const char* kestrelVersion() {
  return KESTREL_VERSION;
}

// gmtime_r fills a local tm; the format always gives 20 characters, within the buffer.
std::string utcTimestamp(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char buffer[32];
  const std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return std::string(buffer, length);
}

// Same fallback as channelName; windowNamed finds a window by comparing with these names, so the
// two always agree.
const char* windowName(WindowFunction window) {
  switch (window) {
    case WindowFunction::KaiserBessel:
      return "kaiser-bessel";
    case WindowFunction::FlatTop:
      return "flat-top";
    case WindowFunction::Hanning:
      break;
  }
  return "hanning";
}

std::optional<WindowFunction> windowNamed(std::string_view name) {
  for (const WindowFunction window :
       {WindowFunction::Hanning, WindowFunction::KaiserBessel, WindowFunction::FlatTop}) {
    if (name == windowName(window)) return window;
  }
  return std::nullopt;
}

SpectrumMetadata spectrumMetadata(const Settings& settings,
                                  std::chrono::system_clock::time_point time) {
  SpectrumMetadata metadata;
  metadata.kestrel = kestrelVersion();
  metadata.time = utcTimestamp(time);
  metadata.sampleRate = settings.sampleRate;
  metadata.fftSize = settings.fftSize();
  metadata.window = windowName(settings.window);
  metadata.channel = channelName(settings.channelMode);
  // Every weighting other than kWeightingA is written as "zero".
  metadata.weighting = settings.weighting == kWeightingA ? "a" : "zero";
  metadata.scale = scaleName(settings.ampScale);
  return metadata;
}

std::string writeSpectrumCsv(const SpectrumTable& table) {
  const std::size_t rows = table.frequencyHz.size();
  // Each present trace must hold exactly one level per frequency row.
  for (const auto& trace : table.traces) KESTREL_EXPECTS(!trace || trace->size() == rows);
  std::string out;
  out.reserve(512 + rows * 64);
  const SpectrumMetadata& m = table.metadata;
  auto comment = [&out](std::string_view key, std::string_view value) {
    // A line break in a value would split the comment line and make the file unreadable.
    KESTREL_EXPECTS(value.find_first_of("\r\n") == std::string_view::npos);
    out += "# ";
    out += key;
    out += ": ";
    out += value;
    out += '\n';
  };
  auto integerComment = [&](std::string_view key, std::int32_t value) {
    std::string text;
    appendInteger(text, value);
    comment(key, text);
  };
  // The kestrel line must come first: the reader refuses a file that does not begin with it.
  comment("kestrel", m.kestrel);
  comment("time", m.time);
  integerComment("sample_rate", m.sampleRate);
  integerComment("fft_size", m.fftSize);
  comment("window", m.window);
  comment("channel", m.channel);
  comment("weighting", m.weighting);
  comment("scale", m.scale);
  out += kHeader;
  out += '\n';
  // The reader expects exactly fft_size / 2 rows, so the table's rows must match the metadata's
  // FFT size.
  for (std::size_t row = 0; row < rows; ++row) {
    appendNumber(out, table.frequencyHz[row]);
    for (const auto& trace : table.traces) {
      out += ',';
      // An absent trace leaves its cell empty in every row, which the reader takes as no trace.
      if (!trace) continue;
      const double level = (*trace)[row];
      // Never "-inf" or "nan" in a file: a level that is not a number is no power at all.
      appendNumber(out, std::isfinite(level) ? level : kFloorDbfs);
    }
    out += '\n';
  }
  return out;
}

// Strict: the comment lines, then the header row, then exactly fft_size / 2 rows, with every line
// ending in '\n'.
Result<SpectrumTable> readSpectrumCsv(std::string_view text) {
  // An editor may have put a byte order mark before the first line.
  if (text.starts_with("\xef\xbb\xbf")) text.remove_prefix(3);
  Lines lines(text);
  bool complete = false;
  SpectrumTable table;
  SpectrumMetadata& m = table.metadata;

  // The loop below starts from this line, so the kestrel key is recorded with the other comment
  // lines.
  std::optional<std::string_view> line = lines.next(complete);
  if (!line || !line->starts_with("# kestrel: ")) {
    return lineError(1, "not a Kestrel spectrum file (it does not begin with \"# kestrel: \")");
  }
  std::array<MetadataKey, 8> keys{{{"kestrel"},
                                   {"time"},
                                   {"sample_rate"},
                                   {"fft_size"},
                                   {"window"},
                                   {"channel"},
                                   {"weighting"},
                                   {"scale"}}};
  // The comment lines, up to the header row.
  for (;; line = lines.next(complete)) {
    if (!line) {
      return lineError(lines.number() + 1, "the file ends before the header row (truncated?)");
    }
    const std::size_t n = lines.number();
    if (!complete) return lineError(n, "the file ends inside this line (truncated?)");
    // The first line not starting with '#' ends the comments and must be the header row.
    if (!line->starts_with("#")) break;
    const auto colon = line->find(": ");
    // The key runs to the first ": ", so a value may contain ": " but a key may not; "# scale: x4"
    // gives key "scale" and value "x4".
    if (!line->starts_with("# ") || colon == std::string_view::npos) {
      return lineError(n, "a comment line must read \"# key: value\"");
    }
    const std::string_view key = line->substr(2, colon - 2);
    const std::string_view value = line->substr(colon + 2);
    if (!isCleanText(value))
      return lineError(n, "the value of " + std::string(key) + " is not text");
    MetadataKey* known = nullptr;
    for (MetadataKey& k : keys) {
      if (k.name == key) known = &k;
    }
    // Keys this version does not know (a later one may add some) are passed over.
    if (known == nullptr) continue;
    if (known->seen) return lineError(n, std::string(key) + " is given twice");
    known->seen = true;
    if (key == "sample_rate") {
      if (!parsePositive(value, m.sampleRate)) {
        return lineError(n, "sample_rate must be a whole number of Hz above 0");
      }
    } else if (key == "fft_size") {
      // n & (n - 1) is zero only for a power of two: 1024 & 1023 is 0, 1000 & 999 is 992.
      if (!parsePositive(value, m.fftSize) || m.fftSize < 2 || m.fftSize > kLargestFft ||
          (m.fftSize & (m.fftSize - 1)) != 0) {
        return lineError(n, "fft_size must be a power of two from 2 to 1048576");
      }
    } else {
      // Only the six text keys reach here, so scale is the remaining choice.
      std::string& field = key == "kestrel"     ? m.kestrel
                           : key == "time"      ? m.time
                           : key == "window"    ? m.window
                           : key == "channel"   ? m.channel
                           : key == "weighting" ? m.weighting
                                                : m.scale;
      // Kept as text: window, channel, weighting and scale are not checked against known names
      // here.
      field = value;
    }
  }
  // The loop stopped at the header row, so this is its line number.
  const std::size_t headerLine = lines.number();
  for (const MetadataKey& k : keys) {
    if (!k.seen) {
      return lineError(headerLine, "the comment lines lack \"# " + std::string(k.name) + ": \"");
    }
  }
  if (*line != kHeader) {
    return lineError(headerLine, "the header row must be \"" + std::string(kHeader) + "\"");
  }

  // For example, an fft_size of 4096 means 2048 rows.
  const auto rows = static_cast<std::size_t>(m.fftSize / 2);
  std::array<std::vector<double>, kTraceCount> levels;
  std::array<bool, kTraceCount> filled{};
  for (std::size_t row = 0; row < rows; ++row) {
    line = lines.next(complete);
    if (!line) {
      return lineError(lines.number() + 1, "the file ends after " + std::to_string(row) + " of " +
                                               std::to_string(rows) + " rows (truncated?)");
    }
    const std::size_t n = lines.number();
    if (!complete) return lineError(n, "the file ends inside this line (truncated?)");
    std::array<std::string_view, kColumns> cells;
    std::size_t count = 0;
    std::string_view rest = *line;
    for (;;) {
      const auto comma = rest.find(',');
      // Checked before storing, so a line with too many commas cannot write past the array; a
      // trailing comma counts as an extra empty cell.
      if (count == kColumns)
        return lineError(n, "more than " + std::to_string(kColumns) + " columns");
      cells[count++] = rest.substr(0, comma);
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
    if (count != kColumns) {
      return lineError(
          n, "has " + std::to_string(count) + " of the " + std::to_string(kColumns) + " columns");
    }
    double frequency = 0.0;
    if (!parseNumber(cells[0], frequency) || frequency < 0.0) {
      return lineError(n, "frequency_hz is not a frequency: \"" + std::string(cells[0]) + "\"");
    }
    // The negated comparison refuses equal frequencies as well as falling ones.
    if (row > 0 && !(frequency > table.frequencyHz.back())) {
      return lineError(n, "frequency_hz does not rise from the row before");
    }
    table.frequencyHz.push_back(frequency);
    for (std::size_t t = 0; t < kTraceCount; ++t) {
      const std::string_view cell = cells[t + 1];
      // A trace is in every row or in none.
      if (row == 0) filled[t] = !cell.empty();
      if (filled[t] != !cell.empty()) {
        return lineError(n, "column " + std::to_string(t + 2) +
                                (cell.empty() ? " is empty here but not in the first row"
                                              : " is filled here but empty in the first row"));
      }
      if (!filled[t]) continue;
      double level = 0.0;
      if (!parseNumber(cell, level)) {
        return lineError(n, "column " + std::to_string(t + 2) + " is not a level in dBFS: \"" +
                                std::string(cell) + "\"");
      }
      levels[t].push_back(level);
    }
  }
  // Anything after the last row, even one empty line, is refused.
  if (!lines.atEnd()) {
    return lineError(lines.number() + 1,
                     "more rows than fft_size / 2 (" + std::to_string(rows) + ")");
  }
  for (std::size_t t = 0; t < kTraceCount; ++t) {
    // A trace empty in every row stays without a value.
    if (filled[t]) table.traces[t] = std::move(levels[t]);
  }
  return table;
}

Result<ReferenceTrace> readReference(std::string_view text) {
  Result<SpectrumTable> read = readSpectrumCsv(text);
  if (!read) return read.error();
  SpectrumTable& table = *read;
  // The first filled level column, in header order, becomes the reference; later ones are not
  // read.
  for (auto& trace : table.traces) {
    if (trace) {
      return ReferenceTrace{std::move(table.metadata), std::move(table.frequencyHz),
                            std::move(*trace)};
    }
  }
  // Named at the first row, which shows every level column empty: the file ends with the rows.
  std::size_t lineCount = 0;
  for (char c : text) lineCount += c == '\n' ? 1 : 0;
  // Every line ends in '\n', so the rows are the last ones: 8 comment lines, a header and 2048
  // rows make 2057 lines, and 2057 - 2048 + 1 = 10 names the first row.
  return lineError(lineCount - table.frequencyHz.size() + 1,
                   "no level column is filled: there is no trace to load");
}

}  // namespace kestrel
