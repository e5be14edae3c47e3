// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum CSV: its exact text, exact round trips, a locale that writes commas, and every
// damaged, truncated or foreign file refused with its line named.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "export/spectrum_csv.h"
#include "export/spectrum_levels.h"

namespace kestrel {
namespace {

// Builds metadata through spectrumMetadata from fixed settings and a fixed time point, so the time
// comment is the same on every run; these settings write flat-top, left, a and 135db. fftSize is
// overwritten afterwards, so a table can claim any size, whatever fftBits gives.
SpectrumMetadata sampleMetadata(std::int32_t fftSize) {
  Settings settings;
  settings.sampleRate = 48000;
  settings.fftBits = 11;
  settings.window = WindowFunction::FlatTop;
  settings.channelMode = ChannelMode::Left;
  settings.weighting = kWeightingA;
  settings.ampScale = kAmp135dB;
  SpectrumMetadata m = spectrumMetadata(
      settings, std::chrono::system_clock::time_point(std::chrono::seconds(1797126453)));
  m.fftSize = fftSize;
  return m;
}

// bins rows at 48 kHz; the traces named filled, with levels that need all 17 digits.
SpectrumTable sampleTable(std::int32_t fftSize, std::initializer_list<Trace> filled,
                          std::uint32_t seed = 1) {
  SpectrumTable table;
  table.metadata = sampleMetadata(fftSize);
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> level(-164.0, 6.0);
  // Rows are bins 0 to fftSize / 2 - 1 at bin * 48000 / fftSize Hz: fftSize 4 gives 0 and 12000
  // Hz, and fftSize 2 gives a single row at 0.
  for (std::int32_t bin = 0; bin < fftSize / 2; ++bin) {
    table.frequencyHz.push_back(static_cast<double>(bin) * 48000.0 / fftSize);
  }
  // One generator serves every filled trace in the order listed, so the same seed and list always
  // give the same levels, uniform in [-164, 6); traces not listed stay absent.
  for (const Trace t : filled) {
    std::vector<double>& values = table.trace(t).emplace();
    for (std::size_t i = 0; i < table.frequencyHz.size(); ++i) values.push_back(level(random));
  }
  return table;
}

// Equal to the bit, -0.0 and 0.0 apart.
void expectSameBits(const std::vector<double>& a, const std::vector<double>& b) {
  // ASSERT_EQ returns from this helper only, so a size mismatch skips the element loop while the
  // calling test goes on.
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Comparing bit patterns rather than values makes -0.0 differ from 0.0; the index is streamed
    // so a failure names the element.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a[i]), std::bit_cast<std::uint64_t>(b[i])) << i;
  }
}

// Eight "# key: value" comment lines, a header naming all six columns, then one row per frequency.
// An absent trace leaves its field empty, whole numbers print without a fraction (0, 12000), and
// kFloorDbfs takes 17 significant digits.
TEST(SpectrumCsv, WritesTheDocumentedText) {
  SpectrumTable table;
  table.metadata = sampleMetadata(4);
  table.frequencyHz = {0.0, 12000.0};
  // trace() gives the optional slot, so assigning a vector marks the trace present; Average and
  // both references stay absent and become empty fields.
  table.trace(Trace::Current) = std::vector<double>{-3.5, kFloorDbfs};
  table.trace(Trace::Hold) = std::vector<double>{0.0, -120.25};
  EXPECT_EQ(writeSpectrumCsv(table),
            "# kestrel: 3.91\n"
            "# time: 2026-12-13T01:47:33Z\n"
            "# sample_rate: 48000\n"
            "# fft_size: 4\n"
            "# window: flat-top\n"
            "# channel: left\n"
            "# weighting: a\n"
            "# scale: 135db\n"
            "frequency_hz,current_dbfs,average_dbfs,hold_dbfs,reference_a_dbfs,reference_b_dbfs\n"
            "0,-3.5,,0,,\n"
            "12000,-164.28839900533876,,-120.25,,\n");
}

TEST(SpectrumCsv, MetadataNamesTheSettingsAsTheCommandLineDoes) {
  Settings settings;  // Hanning, sum, no weighting, x2, 2048 points at 44100 Hz
  settings.sampleRate = 44100;
  const SpectrumMetadata m = spectrumMetadata(settings);
  EXPECT_EQ(m.kestrel, KESTREL_VERSION);
  EXPECT_EQ(m.sampleRate, 44100);
  EXPECT_EQ(m.fftSize, 2048);
  EXPECT_EQ(m.window, "hanning");
  EXPECT_EQ(m.channel, "sum");
  EXPECT_EQ(m.weighting, "zero");
  EXPECT_EQ(m.scale, "x2");
  // No time point is passed here, so only the time's shape is checked: 20 characters ending in Z,
  // like the time comment in the written text.
  EXPECT_EQ(m.time.size(), 20u);
  EXPECT_EQ(m.time.back(), 'Z');
  // Each call builds fresh metadata from the settings passed, so all three names must follow the
  // changed settings.
  settings.ampScale = kAmpSqrt;
  settings.window = WindowFunction::KaiserBessel;
  settings.channelMode = ChannelMode::Diff;
  EXPECT_EQ(spectrumMetadata(settings).scale, "sqrt");
  EXPECT_EQ(spectrumMetadata(settings).window, "kaiser-bessel");
  EXPECT_EQ(spectrumMetadata(settings).channel, "diff");
}

TEST(SpectrumCsv, ARoundTripIsExact) {
  // Sizes run from one row up to 2048 rows, and the seed is the size, so each size gets different
  // levels. Reference A stays empty, so an absent column between filled ones must also come back
  // absent.
  for (const std::int32_t fftSize : {2, 1024, 4096}) {
    const SpectrumTable table =
        sampleTable(fftSize, {Trace::Current, Trace::Average, Trace::Hold, Trace::ReferenceB},
                    static_cast<std::uint32_t>(fftSize));
    const std::string text = writeSpectrumCsv(table);
    const Result<SpectrumTable> read = readSpectrumCsv(text);
    ASSERT_TRUE(read.ok()) << read.error().text;
    EXPECT_EQ(read.value().metadata, table.metadata);
    expectSameBits(read.value().frequencyHz, table.frequencyHz);
    for (std::size_t t = 0; t < kTraceCount; ++t) {
      ASSERT_EQ(read.value().traces[t].has_value(), table.traces[t].has_value()) << t;
      if (table.traces[t]) expectSameBits(*read.value().traces[t], *table.traces[t]);
    }
    // Writing the read table must reproduce the text byte for byte, so the reader keeps everything
    // the writer printed.
    EXPECT_EQ(writeSpectrumCsv(read.value()), text);
  }
}

TEST(SpectrumCsv, ExtremeButFiniteNumbersComeBackExactly) {
  // Size 8 gives 4 rows, matching the four values set below. They include -0.0, whose sign only
  // the bit comparison sees, the smallest subnormal and the largest finite double.
  SpectrumTable table = sampleTable(8, {Trace::Current});
  (*table.trace(Trace::Current)) = {-0.0, std::numeric_limits<double>::denorm_min(),
                                    std::numeric_limits<double>::max(), -1e-300};
  table.frequencyHz = {0.0, 1e-300, 0.1, 1e300};
  const Result<SpectrumTable> read = readSpectrumCsv(writeSpectrumCsv(table));
  ASSERT_TRUE(read.ok()) << read.error().text;
  expectSameBits(*read.value().trace(Trace::Current), *table.trace(Trace::Current));
  expectSameBits(read.value().frequencyHz, table.frequencyHz);
}

TEST(SpectrumCsv, NoPowerIsWrittenAsTheFloorNeverInfinity) {
  // Size 4 gives two rows for the -inf and NaN levels. The writer puts the floor in their place,
  // so neither inf nor nan appears in the text and both levels read back as exactly kFloorDbfs.
  SpectrumTable table = sampleTable(4, {Trace::Current});
  (*table.trace(Trace::Current)) = {-std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::quiet_NaN()};
  const std::string text = writeSpectrumCsv(table);
  EXPECT_EQ(text.find("inf"), std::string::npos);
  EXPECT_EQ(text.find("nan"), std::string::npos);
  const Result<SpectrumTable> read = readSpectrumCsv(text);
  ASSERT_TRUE(read.ok()) << read.error().text;
  EXPECT_EQ(*read.value().trace(Trace::Current), (std::vector<double>{kFloorDbfs, kFloorDbfs}));
}

// Decimal comma and grouping dots, as a German locale has them.
struct CommaDecimals : std::numpunct<char> {
  // Grouping "\3" puts a dot every three digits, so a stream using this facet formats 1234.5 as
  // 1.234,5.
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

class GlobalLocale {
 public:
  // std::locale::global returns the locale it replaces. Keeping it and restoring it in the
  // destructor undoes the change even when an ASSERT leaves the test body early, so later tests
  // see the old global locale.
  explicit GlobalLocale(const std::locale& locale) : old_(std::locale::global(locale)) {}
  ~GlobalLocale() { std::locale::global(old_); }

 private:
  std::locale old_;
};

TEST(SpectrumCsv, ALocaleWithADecimalCommaStillWritesPoints) {
  // A locale built from a facet pointer takes ownership of that facet and deletes it once no
  // locale refers to it.
  std::vector<std::locale> locales{std::locale(std::locale::classic(), new CommaDecimals)};
  try {
    // Naming a locale that is not installed makes the constructor throw std::runtime_error, so the
    // list then holds only the facet locale.
    locales.emplace_back("de_DE.UTF-8");
  } catch (const std::runtime_error&) {
    // Not installed here; the facet above stands in for it.
  }
  SpectrumTable table = sampleTable(4, {Trace::ReferenceA});
  table.frequencyHz = {0.0, 12345.5};
  (*table.trace(Trace::ReferenceA)) = {-1234.25, -0.5};
  // Reference A is the fifth column. Under the comma locale these numbers would print as -1.234,25
  // and 12.345,5, so these rows show the writer ignores the global locale.
  const std::string expectedRows = "0,,,,-1234.25,\n12345.5,,,,-0.5,\n";
  for (const std::locale& locale : locales) {
    GlobalLocale global(locale);
    std::ostringstream proof;  // the locale is in force: a stream formats with it
    // std::locale() is a copy of the current global locale, so this proves the locale really
    // changes how 1234.5 is formatted; without the check, a locale that changed nothing would pass
    // without testing anything.
    proof.imbue(std::locale());
    proof << 1234.5;
    EXPECT_NE(proof.str(), "1234.5");
    const std::string text = writeSpectrumCsv(table);
    EXPECT_TRUE(text.ends_with(expectedRows)) << text;
    const Result<SpectrumTable> read = readSpectrumCsv(text);
    ASSERT_TRUE(read.ok()) << read.error().text;
    // Reading under the same locale must give an equal table, so the reader also parses points and
    // not commas.
    EXPECT_EQ(read.value(), table);
  }
}

TEST(SpectrumCsv, WindowsLineEndsAndAByteOrderMarkAreRead) {
  const SpectrumTable table = sampleTable(8, {Trace::Average});
  std::string text = writeSpectrumCsv(table);
  // The byte order mark goes first, and the loop then puts \r before every \n, so each line ends
  // in \r\n.
  std::string crlf = "\xef\xbb\xbf";
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const Result<SpectrumTable> read = readSpectrumCsv(crlf);
  ASSERT_TRUE(read.ok()) << read.error().text;
  EXPECT_EQ(read.value(), table);
}

// The lines of a good file of 4 rows: comments on lines 1-8, the header on 9, rows on 10-13.
std::vector<std::string> goodLines() {
  // Size 8 gives 4 rows: 8 comment lines, the header and 4 rows make the 13 lines asserted below.
  SpectrumTable table = sampleTable(8, {Trace::Current, Trace::Hold});
  std::vector<std::string> lines;
  std::istringstream in(writeSpectrumCsv(table));
  // getline drops each \n and joined puts one back after every line, so joined(goodLines()) reads
  // as a good file again.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(SpectrumCsv, DamagedTruncatedAndForeignFilesAreRefusedWithTheLineNamed) {
  const std::vector<std::string> good = goodLines();
  ASSERT_EQ(good.size(), 13u);
  ASSERT_TRUE(readSpectrumCsv(joined(good)).ok());
  // Line numbers are 1-based, as in the error messages, so edited(9, ...) replaces the header.
  auto edited = [&good](std::size_t line, const std::string& replacement) {
    std::vector<std::string> lines = good;
    lines[line - 1] = replacement;
    return joined(lines);
  };
  auto without = [&good](std::size_t line) {
    std::vector<std::string> lines = good;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line - 1));
    return joined(lines);
  };
  const std::string whole = joined(good);
  const std::size_t row12 = whole.find(good[11]);

  struct Case {
    const char* what;
    std::string text;
    std::string expected;  // the start of the error text
  };
  const std::vector<Case> cases = {
      {"empty", "", "line 1: not a Kestrel spectrum file"},
      {"a WAV file", std::string("RIFF\x24\0\0\0WAVEfmt ", 16),
       "line 1: not a Kestrel spectrum file"},
      {"another CSV", "frequency,level\n0,-3\n", "line 1: not a Kestrel spectrum file"},
      {"cut in the comments", whole.substr(0, whole.find(good[5])),
       "line 6: the file ends before the header row"},
      {"cut between rows", whole.substr(0, row12), "line 12: the file ends after 2 of 4 rows"},
      {"cut inside a row", whole.substr(0, row12 + 5), "line 12: the file ends inside this line"},
      {"no header row", joined({good.begin(), good.begin() + 8}),
       "line 9: the file ends before the header row"},
      {"a foreign header", edited(9, "frequency_hz,level"), "line 9: the header row must be"},
      {"a comment without key", edited(5, "#window hanning"), "line 5: a comment line must read"},
      {"a key missing", without(5), "line 8: the comment lines lack \"# window: \""},
      {"a key twice", edited(6, "# window: hanning"), "line 6: window is given twice"},
      {"sample rate 0", edited(3, "# sample_rate: 0"), "line 3: sample_rate must be"},
      {"sample rate not a number", edited(3, "# sample_rate: 48k"), "line 3: sample_rate must be"},
      {"fft size not a power of two", edited(4, "# fft_size: 1000"), "line 4: fft_size must be"},
      {"fft size too large", edited(4, "# fft_size: 2097152"), "line 4: fft_size must be"},
      {"not UTF-8",
       edited(6,
              "# channel: l\xe9"
              "ft"),
       "line 6: the value of channel is not text"},
      {"a damaged level", edited(11, "6000,-12.5x,,-3,,"), "line 11: column 2 is not a level"},
      {"nan", edited(11, "6000,nan,,-3,,"), "line 11: column 2 is not a level"},
      {"-inf", edited(11, "6000,-12,,-inf,,"), "line 11: column 4 is not a level"},
      {"a plus sign", edited(11, "6000,+1,,-3,,"), "line 11: column 2 is not a level"},
      {"a decimal comma", edited(11, "6000,\"-1,5\",,-3,,"), "line 11: more than 6 columns"},
      {"a column missing", edited(11, "6000,-1,,-3,"), "line 11: has 5 of the 6 columns"},
      {"a column too many", edited(11, "6000,-1,,-3,,,"), "line 11: more than 6 columns"},
      {"a damaged frequency", edited(12, "12OOO,-1,,-3,,"),
       "line 12: frequency_hz is not a frequency"},
      {"a negative frequency", edited(10, "-1,-1,,-3,,"),
       "line 10: frequency_hz is not a frequency"},
      {"frequencies out of order", edited(12, "1000,-1,,-3,,"),
       "line 12: frequency_hz does not rise"},
      {"a trace with a hole", edited(12, "12000,,,-3,,"), "line 12: column 2 is empty here"},
      {"a trace that starts late", edited(12, "12000,-1,-2,-3,,"),
       "line 12: column 3 is filled here"},
      {"an empty line", edited(12, ""), "line 12: has 1 of the 6 columns"},
      {"a row too many", whole + "24000,-1,,-3,,\n", "line 14: more rows than fft_size / 2 (4)"},
  };
  // Each case also goes to readReference, which must refuse it with the very same text, not only
  // the same start.
  for (const Case& c : cases) {
    const Result<SpectrumTable> read = readSpectrumCsv(c.text);
    ASSERT_FALSE(read.ok()) << c.what;
    EXPECT_TRUE(read.error().text.starts_with(c.expected))
        << c.what << ": \"" << read.error().text << "\", expected \"" << c.expected << "\"";
    // A reference is read with the same checks.
    const Result<ReferenceTrace> reference = readReference(c.text);
    ASSERT_FALSE(reference.ok()) << c.what;
    EXPECT_EQ(reference.error().text, read.error().text);
  }
}

TEST(SpectrumCsv, AKeyOfALaterVersionIsPassedOver) {
  std::vector<std::string> lines = goodLines();
  lines.insert(lines.begin() + 2, "# device: Line in");
  const Result<SpectrumTable> read = readSpectrumCsv(joined(lines));
  ASSERT_TRUE(read.ok()) << read.error().text;
  EXPECT_EQ(read.value().frequencyHz.size(), 4u);
}

TEST(SpectrumCsv, AReferenceIsTheFrequenciesAndTheFirstFilledColumn) {
  struct Case {
    std::initializer_list<Trace> filled;
    Trace first;
  };
  // Columns are searched in the order current, average, hold, reference A, reference B, so Hold
  // wins over Reference A and Current wins over Hold.
  for (const Case& c :
       {Case{{Trace::ReferenceA}, Trace::ReferenceA}, Case{{Trace::ReferenceB}, Trace::ReferenceB},
        Case{{Trace::Current, Trace::Hold}, Trace::Current},
        Case{{Trace::Hold, Trace::ReferenceA}, Trace::Hold}}) {
    const SpectrumTable table = sampleTable(1024, c.filled);
    const Result<ReferenceTrace> reference = readReference(writeSpectrumCsv(table));
    ASSERT_TRUE(reference.ok()) << reference.error().text;
    EXPECT_EQ(reference.value().metadata, table.metadata);
    EXPECT_EQ(reference.value().frequencyHz, table.frequencyHz);
    // This uses plain vector equality, not the bit comparison.
    EXPECT_EQ(reference.value().levelDbfs, *table.trace(c.first));
  }
}

TEST(SpectrumCsv, AReferenceFileWithoutLevelsIsRefusedAtItsFirstRow) {
  const SpectrumTable table = sampleTable(8, {});
  const std::string text = writeSpectrumCsv(table);
  ASSERT_TRUE(readSpectrumCsv(text).ok());
  const Result<ReferenceTrace> reference = readReference(text);
  ASSERT_FALSE(reference.ok());
  EXPECT_EQ(reference.error().text,
            "line 10: no level column is filled: there is no trace to load");
}

}  // namespace
}  // namespace kestrel
