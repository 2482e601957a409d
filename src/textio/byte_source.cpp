/*
 * Implements block-buffered byte reading from a descriptor, and the reading of one record line
 * from any ByteSource.
 */
#include "textio/byte_source.h"

#include "textio/units_state.h"

namespace tembrix {

int FdBuffer::next(int fd) {
  // A new block is read only when every byte of the last one has been given; the block is
  // allocated once and then reused.
  if (pos_ == len_) {
    if (!block_) block_ = std::make_unique<char[]>(read_block);
    const long got = units_detail::read_some(fd, block_.get(), read_block);
    if (got < 0) return ByteSource::read_failure;
    if (got == 0) return ByteSource::end_of_input;
    pos_ = 0;
    len_ = static_cast<std::size_t>(got);
  }
  return static_cast<unsigned char>(block_[pos_++]);
}

LineStatus read_record_line(ByteSource& source, std::string& line, std::size_t max_keep) {
  line.clear();
  bool any = false;
  for (;;) {
    const int c = source.next();
    if (c == ByteSource::read_failure) return LineStatus::error;
    // Any byte read, even a lone line feed, makes the record ok.
    if (c == ByteSource::end_of_input) return any ? LineStatus::ok : LineStatus::end_of_file;
    any = true;
    if (c == '\n') return LineStatus::ok;
    // Characters past max_keep are still consumed, so the next call starts at the next record.
    if (line.size() < max_keep) line.push_back(static_cast<char>(c));
  }
}

}  // namespace tembrix
