#include "statefile/split_reading.h"


#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "statefile/number_scanner.h"
#include "statefile/number_token.h"
#include "statefile/read_error.h"
#include "statefile/state_records.h"

namespace tembrix::statefile {

namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// A stream over bytes in memory, for the token scanner.
FilePtr memory_stream(std::span<const char> bytes) {
  // fmemopen in mode "r" only reads the buffer it is given.
  return FilePtr(fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r"), std::fclose);
}

// One piece of the bytes after the header: [begin, end) of the whole file.
// A number belongs to the piece its first byte is in.
struct Piece {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::uint64_t numbers = 0;     // numbers that begin in the piece (counted, or expected)
  std::uint64_t first = 0;       // index of its first one among those after the header
  std::uint64_t read = 0;        // numbers read from the piece
  std::size_t trailer_at = 0;    // where the trailer begins, when in the piece (else 0)
};

// Calls work(i) for every i in 0..count-1 on `threads` threads, each taking
// the next undone index; when the system refuses a thread, those running take
// every index. The first exception work() throws (bad_alloc, say) is thrown
// here once every thread has stopped; the indices left are not done.
void run_pieces(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_lock;
  const auto drain = [&] {
    try {
      for (std::size_t i; (i = next.fetch_add(1)) < count;) work(i);
    } catch (...) {
      next = count;
      const std::lock_guard<std::mutex> lock(failure_lock);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  const std::size_t n = std::min<std::size_t>(threads, count);
  helpers.reserve(n);
  for (std::size_t t = 1; t < n; ++t) {
    try {
      helpers.emplace_back(drain);
    } catch (const std::system_error&) {
      break;
    }
  }
  drain();
  for (std::thread& h : helpers) h.join();
  if (failure) std::rethrow_exception(failure);
}

// is_separator, quicker where most bytes are none: every separator is a
// control byte or the blank, and a number holds neither.
bool is_blank(char c) { return static_cast<unsigned char>(c) <= ' ' && is_separator(c); }

// The numbers that begin in [begin, end) of `data`: bytes that are no
// separator and follow one. Byte begin - 1 exists (the header precedes).
// This pass runs over every byte, so on x86-64 (SSE2) it takes 16 bytes
// at a time; the rest goes byte by byte.
std::uint64_t count_numbers(const char* data, std::size_t begin, std::size_t end) {
  std::uint64_t count = 0;
  std::size_t i = begin;
#if defined(__SSE2__) && defined(__x86_64__)
  constexpr std::size_t block = 16;
  const auto separators = [](__m128i v) {
    return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
                        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
  };
  // Bytes of 0xff where a number begins, added up lane by lane into two
  // 64-bit sums of 255 per number.
  __m128i before = _mm_slli_si128(_mm_cvtsi32_si128(is_separator(data[i - 1]) ? 0xff : 0), 15);
  __m128i sums = _mm_setzero_si128();
  for (; end - i >= block; i += block) {
    const __m128i sep = separators(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)));
    const __m128i starts = _mm_andnot_si128(sep, _mm_or_si128(_mm_slli_si128(sep, 1), _mm_srli_si128(before, 15)));
    sums = _mm_add_epi64(sums, _mm_sad_epu8(starts, _mm_setzero_si128()));
    before = sep;
  }
  count = (static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
           static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)))) / 255;
#endif
  for (; i < end; ++i) count += !is_separator(data[i]) && is_separator(data[i - 1]);
  return count;
}

// Reads the real whose first byte is at `p`; on success stores it in `value`
// and moves `p` past it. The form and value are those of real_from_token;
// from_chars alone, straight on the bytes, reads every token it takes whole
// that is finite and has no plus sign, the product's form.
bool read_real(const char*& p, const char* end, double& value) {
  if (*p != '+') {
    const auto [stop, ec] = std::from_chars(p, end, value);
    if (ec == std::errc() && (stop == end || is_blank(*stop)) &&
        static_cast<std::size_t>(stop - p) <= max_token_chars && std::isfinite(value)) {
      p = stop;
      return true;
    }
  }
  const char* stop = p;
  while (stop < end && !is_separator(*stop)) ++stop;
  if (real_from_token({p, static_cast<std::size_t>(stop - p)}, value) != TokenFault::none) return false;
  p = stop;
  return true;
}

// Reads the numbers of one piece into their columns: number k after the
// header is item k % 15 of body k / 15 while k < body_numbers; at
// body_numbers the trailer begins, and the piece ends. Sets piece.read and
// piece.trailer_at; false on a number that is not a real.
bool read_piece(std::span<const char> bytes, Piece& piece, std::uint64_t body_numbers,
                const std::array<double*, body_items>& columns) {
  const char* const data = bytes.data();
  const char* const end = data + bytes.size();
  const char* const stop = data + piece.end;
  const char* p = data + piece.begin;
  if (!is_separator(p[-1])) {
    while (p < end && !is_separator(*p)) ++p;  // a number begun before the piece is an earlier piece's
  }
  std::uint64_t k = piece.first;
  std::size_t body = static_cast<std::size_t>(k / body_items);
  std::size_t item = static_cast<std::size_t>(k % body_items);
  for (;;) {
    while (p < end && is_blank(*p)) ++p;
    if (p >= stop) break;
    if (k == body_numbers) {
      piece.trailer_at = static_cast<std::size_t>(p - data);
      break;
    }
    // A reserved item counts for its form only: most often that is certain
    // without a conversion; else it is converted into `unused`.
    double unused;
    const char* certain_end = columns[item] == nullptr ? certain_real_end(p, end) : nullptr;
    if (certain_end != nullptr) {
      p = certain_end;
    } else if (!read_real(p, end, columns[item] != nullptr ? columns[item][body] : unused)) {
      return false;
    }
    ++k;
    if (++item == body_items) {
      item = 0;
      ++body;
    }
  }
  piece.read = k - piece.first;
  return true;
}

// Reads every piece on `threads` threads; false when a number is not a real,
// or, with `as_expected`, when a piece does not hold the numbers it should
// (the others are then left undone).
bool read_pieces(std::span<const char> bytes, std::vector<Piece>& pieces, unsigned threads,
                 std::uint64_t body_numbers, const std::array<double*, body_items>& columns, bool as_expected) {
  std::atomic<bool> failed{false};
  run_pieces(pieces.size(), threads, [&](std::size_t i) {
    Piece& piece = pieces[i];
    if (failed.load(std::memory_order_relaxed) || piece.first > body_numbers) return;
    if (!read_piece(bytes, piece, body_numbers, columns)) failed = true;
    // The last piece holds the trailer's start; no other does.
    const bool last = i + 1 == pieces.size();
    if (as_expected && (piece.read != piece.numbers || (piece.trailer_at != 0) != last)) failed = true;
  });
  return !failed;
}

// Where the trailer begins: the one piece that holds its start says.
std::size_t trailer_start(const std::vector<Piece>& pieces) {
  for (const Piece& piece : pieces) {
    if (piece.trailer_at != 0) return piece.trailer_at;
  }
  return 0;
}

// Pieces of whole records on the guess that every body record takes as many
// bytes as the first, from the end of the record before to the end of its
// last number: the product writes its numbers right-aligned in fixed columns.
// Each piece expects 15 numbers a record. Nothing when the guess cannot even
// be laid out.
std::vector<Piece> record_pieces(std::span<const char> bytes, std::size_t after_header, std::size_t n,
                                 std::size_t piece_bytes) {
  const char* const data = bytes.data();
  const char* const end = data + bytes.size();
  const char* p = data + after_header;
  for (std::size_t item = 0; item < body_items; ++item) {
    while (p < end && is_separator(*p)) ++p;
    while (p < end && !is_separator(*p)) ++p;
  }
  const auto record_bytes = static_cast<std::size_t>(p - data) - after_header;
  if (record_bytes == 0 || (bytes.size() - after_header) / record_bytes < n) return {};
  const std::size_t records = std::max<std::size_t>(piece_bytes / record_bytes, 1);
  std::vector<Piece> pieces;
  for (std::size_t r = 0; r < n; r += records) {
    const bool last = r + records >= n;
    Piece piece;
    piece.begin = after_header + r * record_bytes;
    piece.end = last ? bytes.size() : piece.begin + records * record_bytes;
    piece.first = r * body_items;
    piece.numbers = ((last ? n : r + records) - r) * body_items;
    pieces.push_back(piece);
  }
  return pieces;
}

// Pieces of `piece_bytes` after the header, their numbers counted.
std::vector<Piece> counted_pieces(std::span<const char> bytes, std::size_t after_header, std::size_t piece_bytes,
                                  unsigned threads) {
  std::vector<Piece> pieces;
  for (std::size_t at = after_header; at < bytes.size(); at += std::min(piece_bytes, bytes.size() - at)) {
    pieces.push_back({at, std::min(bytes.size(), at + piece_bytes)});
  }
  run_pieces(pieces.size(), threads, [&](std::size_t i) {
    pieces[i].numbers = count_numbers(bytes.data(), pieces[i].begin, pieces[i].end);
  });
  std::uint64_t numbers = 0;
  for (Piece& piece : pieces) {
    piece.first = numbers;
    numbers += piece.numbers;
  }
  return pieces;
}

// The split read, throwing ReadError at a fault the scanner finds in the
// header or trailer; nothing at a fault among the bodies.
std::optional<InitialState> split_read(std::span<const char> bytes, ReadSplit split, bool* records_held) {
  const std::string name = "(split)";
  InitialState s;
  std::size_t after_header = 0;
  std::size_t n = 0;
  {
    // The header is short: 4 KiB of buffer hold it and then some.
    const FilePtr file = memory_stream(bytes);
    if (!file) return std::nullopt;
    NumberScanner in(file.get(), name, 4096);
    s.header = read_header(in);
    n = body_count(in, s.header, bytes.size());
    after_header = static_cast<std::size_t>(in.offset());
  }
  const std::uint64_t body_numbers = std::uint64_t{n} * body_items;
  const unsigned threads = std::max(split.threads, 1u);
  const std::size_t piece_bytes = std::max<std::size_t>(split.piece_bytes, 1);

  // The columns (tens of megabytes of zeros for the largest state), one a thread.
  StateBodies& b = s.bodies;
  const std::function<void()> make_columns[] = {[&] { b.mass.assign(n, 0.0); }, [&] { b.pos.assign(n, 0.0); },
                                                [&] { b.vel.assign(n, 0.0); }, [&] { b.radius.assign(n, 0.0); }};
  run_pieces(std::size(make_columns), threads, [&](std::size_t i) { make_columns[i](); });
  const auto columns = body_columns(b);

  // First on the guess of records of one length, which needs no pass to
  // number the pieces: it holds when every piece has the numbers it should,
  // for then each piece's first number has the index it was given. Else the
  // numbers of each piece are counted, and every body read again.
  std::vector<Piece> pieces = record_pieces(bytes, after_header, n, piece_bytes);
  const bool held = !pieces.empty() && read_pieces(bytes, pieces, threads, body_numbers, columns, true);
  if (records_held != nullptr) *records_held = held;
  if (!held) {
    pieces = counted_pieces(bytes, after_header, piece_bytes, threads);
    // Bodies and a trailer of 15 numbers, and nothing after: anything else is
    // for the scanner to describe.
    if (pieces.empty() || pieces.back().first + pieces.back().numbers != body_numbers + 15) return std::nullopt;
    if (!read_pieces(bytes, pieces, threads, body_numbers, columns, false)) return std::nullopt;
  }

  const std::size_t trailer_at = trailer_start(pieces);
  if (trailer_at == 0) return std::nullopt;
  const FilePtr file = memory_stream(bytes.subspan(trailer_at));
  if (!file) return std::nullopt;
  NumberScanner in(file.get(), name, 4096);
  s.trailer = read_trailer(in, s.header.nbtot());
  return s;
}

}  // namespace

ReadSplit plan_split(std::size_t bytes, unsigned cpus) {
  const std::size_t threads = std::clamp<std::size_t>(bytes / min_thread_bytes, 1, std::max(cpus, 1u));
  const std::size_t pieces = threads == 1 ? 1 : threads * pieces_per_thread;
  return {static_cast<unsigned>(threads), std::max<std::size_t>((bytes + pieces - 1) / pieces, 1)};
}

std::optional<InitialState> read_state_split(std::span<const char> bytes, ReadSplit split, bool* records_held) {
  if (records_held != nullptr) *records_held = false;
  try {
    return split_read(bytes, split, records_held);
  } catch (const ReadError&) {
    return std::nullopt;
  }
}

InitialState read_initial_state(std::span<const char> bytes, const std::string& name, ReadSplit split) {
  if (bytes.empty()) throw ReadError(name + ":1: expected the header, found an empty file");
  if (std::optional<InitialState> s = read_state_split(bytes, split)) return std::move(*s);
  const FilePtr file = memory_stream(bytes);
  if (!file) throw ReadError(name + ": cannot read: " + std::strerror(errno));
  return read_initial_state(file.get(), name, bytes.size());
}

}  // namespace tembrix::statefile
