/*
 * Turns a stream into number tokens for the state readers. refill keeps the unread tail at the
 * front of one buffer and tops it up with fread, so a token of up to max_token bytes is whole in
 * the buffer once refill has run. skip_blanks counts line ends as it passes, and each token's line
 * is recorded before it is read, so messages name that line. real and integer read a token through
 * next_token, then check turns any TokenFault into a ReadError.
 */
#include "statefile/number_scanner.h"

#include <cerrno>
#include <cstring>

#include "statefile/number_token.h"
#include "statefile/read_error.h"

namespace tembrix::statefile {

namespace {

// Shows a token in a message: printable bytes as they are, others as \xNN,
// and at most 40 of them.
std::string shown(std::string_view token) {
  std::string s = "\"";
  static const char hex[] = "0123456789abcdef";
  // A 50-byte token shows its first 40 bytes followed by "...".
  for (std::size_t i = 0; i < token.size() && i < 40; ++i) {
    const auto c = static_cast<unsigned char>(token[i]);
    // A quote or backslash is escaped like a control byte, so the shown token cannot close its own
    // quotes: byte 0x07 shows as \x07.
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      s += static_cast<char>(c);
    } else {
      s += "\\x";
      s += hex[c >> 4];
      s += hex[c & 15];
    }
  }
  if (token.size() > 40) s += "...";
  return s + "\"";
}

}  // namespace

std::string What::str() const {
  // Record 0 means no record, so only the text is shown; with a record the message reads like
  // "body 7, item 3 (position y)".
  if (record == 0) return std::string(text);
  return std::string(kind) + " " + std::to_string(record) + ", item " + std::to_string(item) + " (" + std::string(text) + ")";
}

NumberScanner::NumberScanner(std::FILE* file, std::string name, std::size_t buffer_bytes)
    : file_(file), name_(std::move(name)), buf_(buffer_bytes > 2 * max_token ? buffer_bytes : 2 * max_token) {}

ReadError NumberScanner::error(const std::string& message) const {
  return ReadError(name_, token_line_, message);
}

void NumberScanner::refill() {
  // More than max_token unread bytes means the next token is already whole, so nothing is moved.
  if (eof_ || end_ - pos_ > max_token) return;
  // Keep the unread tail and fill the buffer up behind it.
  std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
  consumed_ += pos_;
  end_ -= pos_;
  pos_ = 0;
  // fread may return fewer bytes than asked, so it loops; a return of 0 without an error marks the
  // end of the file.
  while (!eof_ && end_ < buf_.size()) {
    const std::size_t n = std::fread(buf_.data() + end_, 1, buf_.size() - end_, file_);
    end_ += n;
    if (n == 0) {
      if (std::ferror(file_)) {
        // A read failure names the current line, not the line of the last token.
        throw ReadError(name_, line_, std::string("read failed: ") + std::strerror(errno));
      }
      eof_ = true;
    }
  }
}

bool NumberScanner::skip_blanks() {
  for (;;) {
    if (pos_ == end_) refill();
    if (pos_ == end_) return false;
    const char c = buf_[pos_];
    if (!is_separator(c)) return true;
    // Only LF counts a line, so CR LF counts once.
    if (c == '\n') ++line_;
    ++pos_;
  }
}

bool NumberScanner::at_end() { return !skip_blanks(); }

void NumberScanner::expect_end(std::string_view after) {
  if (!skip_blanks()) return;
  token_line_ = line_;
  refill();
  std::size_t n = 0;
  while (pos_ + n < end_ && n <= max_token && !is_separator(buf_[pos_ + n])) ++n;
  throw error("expected the end of the file after " + std::string(after) + ", found " +
              shown(std::string_view(buf_.data() + pos_, n)));
}

void NumberScanner::bad_token(What what, std::string_view kind, std::string_view why) const {
  throw error("expected " + std::string(kind) + " for " + what.str() + ", found " + shown(token_) +
              std::string(why));
}

void NumberScanner::next_token(What what, std::string_view kind) {
  if (!skip_blanks()) {
    token_line_ = line_;
    throw error("expected " + std::string(kind) + " for " + what.str() + ", found the end of the file");
  }
  token_line_ = line_;
  refill();  // the whole token is now in the buffer, unless it is too long
  std::size_t n = 0;
  while (pos_ + n < end_ && !is_separator(buf_[pos_ + n])) {
    // refill made max_token + 1 bytes available, so reaching max_token with no separator yet means
    // the token is longer than 64 characters.
    if (n == max_token) {
      token_.assign(buf_.data() + pos_, n);
      bad_token(what, kind, " (a token of more than 64 characters)");
    }
    ++n;
  }
  token_.assign(buf_.data() + pos_, n);
  pos_ += n;
}

void NumberScanner::check(TokenFault fault, What what, std::string_view kind, std::string_view range) const {
  // TokenFault::none falls through both tests and returns.
  if (fault == TokenFault::beyond_range) bad_token(what, kind, range);
  if (fault == TokenFault::malformed) bad_token(what, kind, "");
}

double NumberScanner::real(What what) {
  static constexpr std::string_view kind = "a real";
  next_token(what, kind);
  double value = 0.0;
  check(real_from_token(token_, value), what, kind, " (beyond the range of a double)");
  return value;
}

std::int32_t NumberScanner::integer(What what) {
  static constexpr std::string_view kind = "an integer";
  next_token(what, kind);
  std::int32_t value = 0;
  check(integer_from_token(token_, value), what, kind, " (beyond the 32-bit range)");
  return value;
}

}  // namespace tembrix::statefile
