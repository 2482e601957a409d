// Files read outside the unit table: opened as a unit opens an input, read
// through the unit's buffer, each failure the run's condition and message.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "textio/byte_source.h"
#include "textio/free_format_scanner.h"
#include "textio/input_file.h"

namespace tembrix {
namespace {

TEST(InputFile, OpensAsTheRunOpensAnInput) {
  test::ScratchDir dir;
  dir.write("two.dat", "1 2.5\n3 4.5\n");
  std::filesystem::create_directory(dir.path() / "folder");
  const struct {
    const char* name;
    OpenMode mode;
    const char* message;  // of the opening's failure; "" when it opens
    int first;            // the first byte read
  } cases[] = {
      {"missing.dat", OpenMode::must_exist, "run-time error F0002: OPEN(missing.dat) - file not found", -1},
      // The run creates it empty: its reads meet the end of the file.
      {"missing.dat", OpenMode::create_or_open, "", -1},
      {"folder", OpenMode::create_or_open, "run-time error F0003: OPEN(folder) - file cannot be opened or created", -1},
      {"folder", OpenMode::must_exist, "run-time error F0003: OPEN(folder) - file cannot be opened or created", -1},
      {"two.dat", OpenMode::must_exist, "", '1'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InputFile file(dir.path() / c.name, c.name, c.mode);
    EXPECT_EQ(file.open_failure() ? file.open_failure()->message() : "", c.message);
    EXPECT_EQ(file.next(), c.first);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.dat"));  // nothing created
}

// Values of the file, and the line of a failure after them: below, at and past the last line feed.
TEST(InputFile, FailuresNameTheFileAndTheLine) {
  test::ScratchDir dir;
  dir.write("r.dat", "1 2.5\n\n3 x\n");
  InputFile file(dir.path() / "r.dat", "r.dat", OpenMode::create_or_open);
  std::int32_t k = 0;
  double v = 0.0;
  const ReadTarget targets[] = {&k, &v};
  EXPECT_FALSE(scan_values(file, targets));
  EXPECT_EQ(v, 2.5);
  const auto fault = scan_values(file, targets);
  ASSERT_TRUE(fault);
  EXPECT_EQ(*fault, IoCondition::bad_real);
  const InputFailure failure = file.failure(*fault);
  EXPECT_EQ(failure.line, 3);
  EXPECT_EQ(failure.message(), "run-time error F0009: READ(r.dat) - invalid real value");
  // The end of the file: the line after the last, whether or not a line feed ends it.
  for (const char* text : {"1 2.5\n", "1 2.5"}) {
    dir.write("e.dat", text);
    InputFile ends(dir.path() / "e.dat", "e.dat", OpenMode::must_exist);
    EXPECT_FALSE(scan_values(ends, targets));
    EXPECT_EQ(scan_values(ends, targets), IoCondition::end_of_file);
    EXPECT_EQ(ends.failure(IoCondition::end_of_file).line, 2) << text;
  }
}

// A device without end: the reader holds one block of it, and a value longer
// than the scanner takes ends the read at once.
TEST(InputFile, ADeviceWithoutEndEndsInTheLengthLimit) {
  InputFile zero("/dev/zero", "/dev/zero", OpenMode::create_or_open);
  ASSERT_FALSE(zero.open_failure());
  for (std::size_t i = 0; i <= 2 * FdBuffer::read_block; ++i) ASSERT_EQ(zero.next(), 0) << i;
  std::int32_t k = 0;
  double v = 0.0;
  const ReadTarget targets[] = {&k, &v};
  EXPECT_EQ(scan_values(zero, targets), IoCondition::value_too_long);
}

// A source that fails its read after `good` bytes of text.
class FailingSource final : public ByteSource {
 public:
  FailingSource(std::string text, std::size_t good) : text_(std::move(text)), good_(good) {}
  int next() override {
    if (at_ >= good_) return read_failure;
    return at_ < text_.size() ? static_cast<unsigned char>(text_[at_++]) : end_of_input;
  }

 private:
  std::string text_;
  std::size_t good_;
  std::size_t at_ = 0;
};

// A failed read is read_failed wherever it comes: in a value, in a CR's rest
// of the record, in the rest of the record after the last value.
TEST(FreeFormatScanner, AFailedReadIsReadFailed) {
  const std::string text = "12 2.5 rest\r tail\n";
  for (std::size_t good = 0; good < text.size(); ++good) {
    SCOPED_TRACE(good);
    FailingSource source(text, good);
    std::int32_t k = 0;
    double v = 0.0;
    const ReadTarget targets[] = {&k, &v};
    EXPECT_EQ(scan_values(source, targets), IoCondition::read_failed);
  }
  FailingSource whole(text, text.size());  // the line feed read: the record is complete
  std::int32_t k = 0;
  double v = 0.0;
  const ReadTarget targets[] = {&k, &v};
  EXPECT_FALSE(scan_values(whole, targets));
}

// Records read with a bound on what is kept (show keeps 4,096 characters of
// each): a record below, at and above the bound keeps its first characters
// and the next record starts after its line feed; in a file, also a record
// that crosses the 64 KiB read block of the file's buffer.
TEST(InputFile, RecordLinesKeepUpToTheirBound) {
  constexpr std::size_t keep = 4096;
  constexpr std::size_t block = FdBuffer::read_block;
  test::ScratchDir dir;
  for (const std::size_t before : {std::size_t{0}, block - 2, block - 1, block}) {
    for (const std::size_t length : {keep - 1, keep, keep + 1, block + 1}) {
      SCOPED_TRACE("record of " + std::to_string(length) + " after " + std::to_string(before));
      std::string long_record;
      for (std::size_t i = 0; i < length; ++i) long_record.push_back(static_cast<char>('a' + i % 26));
      const std::string text = std::string(before, 'x') + "\n" + long_record + "\nlast";
      dir.write("r.dat", text);
      InputFile file(dir.path() / "r.dat", "r.dat", OpenMode::must_exist);
      TextSource source(text);
      for (ByteSource* from : {static_cast<ByteSource*>(&file), static_cast<ByteSource*>(&source)}) {
        std::string line;
        ASSERT_EQ(read_record_line(*from, line, keep), LineStatus::ok);
        EXPECT_EQ(line, std::string(std::min(before, keep), 'x'));
        ASSERT_EQ(read_record_line(*from, line, keep), LineStatus::ok);
        EXPECT_EQ(line, long_record.substr(0, keep));
        ASSERT_EQ(read_record_line(*from, line, keep), LineStatus::ok);
        EXPECT_EQ(line, "last");
        EXPECT_EQ(read_record_line(*from, line, keep), LineStatus::end_of_file);
      }
    }
  }
}

}  // namespace
}  // namespace tembrix
