// Sequential bytes of a text input: the one buffered read path of the run's
// units and of the files a solve reads outside the unit table, and the
// record reading both share.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tembrix {

// A sequential source of bytes: next() gives 0..255, end_of_input at the end
// of the file (and again on every later call), or read_failure when the
// system fails a read.
class ByteSource {
 public:
  static constexpr int end_of_input = -1;
  static constexpr int read_failure = -2;
  virtual int next() = 0;

 protected:
  ~ByteSource() = default;
};

// The bytes of a text held in memory, in order.
class TextSource final : public ByteSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  int next() override { return at_ < text_.size() ? static_cast<unsigned char>(text_[at_++]) : end_of_input; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The read buffer of one file descriptor: bytes are taken from the file in
// blocks of read_block, so a long file costs few system calls and any file,
// however long (a device that never ends), holds one block in memory.
class FdBuffer {
 public:
  static constexpr std::size_t read_block = std::size_t{1} << 16;
  // The next byte of fd, ByteSource::end_of_input or ByteSource::read_failure.
  int next(int fd);
  // Forgets the bytes taken but not yet given (the file was cut or moved).
  void forget() { pos_ = len_ = 0; }

 private:
  std::unique_ptr<char[]> block_;  // allocated at the first read
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

enum class LineStatus { ok, end_of_file, error };

// Reads the next record of source (up to the line feed, which is not kept)
// into line, keeping at most max_keep characters of it; the rest of the
// record is passed over. A last record needs no line feed; end_of_file when
// no byte is left, error when a read fails.
LineStatus read_record_line(ByteSource& source, std::string& line, std::size_t max_keep);

}  // namespace tembrix
