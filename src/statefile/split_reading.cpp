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
#include <optional>
#include <string>
#include <vector>

#include "statefile/number_scanner.h"
#include "statefile/number_token.h"
#include "statefile/read_error.h"
#include "statefile/state_records.h"
#include "statefile/state_source.h"
#include "textio/work_pool.h"

namespace tembrix::statefile {

namespace {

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

// Bytes of the file beyond a piece's end that are read with it: a number
// that begins in the piece and is at most max_token_chars long ends within
// them (before its separator, or at the file's end); one that reaches their
// end is longer than that, malformed whatever follows, and so refused
// without the rest.
constexpr std::size_t piece_margin = max_token_chars + 1;

// The bytes read for the header: 24 numbers, under 600 bytes as the product
// writes them; a header that does not end within these (a file padded with
// blanks) is left to the token scanner.
constexpr std::size_t header_window = std::size_t{64} << 10;

// The bytes searched for the first body record, when the pieces are guessed
// from its length: the product writes a record in under 400 bytes.
constexpr std::size_t first_record_window = std::size_t{4} << 10;

// The bytes of a piece [begin, end) with the byte before it (the header
// precedes every piece, so it exists) and up to a margin after it: view
// `bytes`, whose first byte is byte `at` of the file.
struct Window {
  std::span<const char> bytes;
  std::size_t at = 0;
};

// A piece is read a part of this many bytes at a time, each into the same
// buffer of its worker: the part just read is still in the core's own cache
// (2 MiB of second-level cache a core here) when its numbers are read.
constexpr std::size_t part_bytes = std::size_t{512} << 10;

Window piece_window(const StateSource& source, const Piece& piece, std::size_t margin, std::vector<char>& scratch) {
  const std::size_t last = std::min(source.size(), piece.end + margin);
  return {source.bytes(piece.begin - 1, last, scratch), piece.begin - 1};
}

// Calls each_part(window, part) for the parts of at most part_bytes of
// `piece` in order, each part a piece of its own (numbers belong to the part
// their first byte is in) with `margin` bytes after it, until each_part
// returns false.
template <typename EachPart>
void for_each_part(const StateSource& source, const Piece& piece, std::size_t margin, std::vector<char>& scratch,
                   EachPart each_part) {
  for (std::size_t at = piece.begin; at < piece.end; at += part_bytes) {
    Piece part = piece;
    part.begin = at;
    part.end = std::min(piece.end, at + std::min(part_bytes, piece.end - at));
    if (!each_part(piece_window(source, part, margin, scratch), part)) return;
  }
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

// Reads the numbers of one piece, held in `window`, into their columns:
// number k after the header is item k % 15 of body k / 15 while
// k < body_numbers; at body_numbers the trailer begins, and the piece ends.
// Sets piece.read and piece.trailer_at; false on a number that is not a real.
bool read_piece(Window window, Piece& piece, std::uint64_t body_numbers,
                const std::array<double*, body_items>& columns) {
  const char* const data = window.bytes.data();
  const char* const end = data + window.bytes.size();
  const char* const stop = data + (piece.end - window.at);
  const char* p = data + (piece.begin - window.at);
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
      piece.trailer_at = window.at + static_cast<std::size_t>(p - data);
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

// What every step of one split read shares: where the bytes come from, how
// the work is spread, and a buffer for each worker of the pool.
struct SplitRun {
  const StateSource& source;
  PoolOptions pool;
  std::vector<std::vector<char>> scratch;  // one per worker, reused from piece to piece

  SplitRun(const StateSource& from, unsigned threads, const StopToken* stop)
      : source(from), pool{threads, stop}, scratch(pool_threads(threads, 0)) {}
};

// Reads every piece on the pool; false when a number is not a real, or, with
// `as_expected`, when a piece does not hold the numbers it should (the others
// are then left undone).
bool read_pieces(SplitRun& run, std::vector<Piece>& pieces, std::uint64_t body_numbers,
                 const std::array<double*, body_items>& columns, bool as_expected) {
  std::atomic<bool> failed{false};
  run_indexed(pieces.size(), run.pool, [&](std::size_t i, unsigned worker) {
    Piece& piece = pieces[i];
    if (failed.load(std::memory_order_relaxed) || piece.first > body_numbers) return;
    std::uint64_t read = 0;
    bool ok = true;
    for_each_part(run.source, piece, piece_margin, run.scratch[worker], [&](Window window, Piece part) {
      part.first = piece.first + read;
      ok = read_piece(window, part, body_numbers, columns);
      read += part.read;
      piece.trailer_at = part.trailer_at;
      return ok && part.trailer_at == 0;
    });
    piece.read = read;
    if (!ok) failed = true;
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
std::vector<Piece> record_pieces(SplitRun& run, std::size_t after_header, std::size_t n, std::size_t piece_bytes) {
  const std::size_t size = run.source.size();
  const std::size_t last_byte = std::min(size, after_header + first_record_window);
  const std::span<const char> first = run.source.bytes(after_header, last_byte, run.scratch[0]);
  const char* const data = first.data();
  const char* const end = data + first.size();
  const char* p = data;
  for (std::size_t item = 0; item < body_items; ++item) {
    while (p < end && is_separator(*p)) ++p;
    while (p < end && !is_separator(*p)) ++p;
  }
  if (p == end && last_byte < size) return {};  // the first record may go on beyond the bytes looked at
  const auto record_bytes = static_cast<std::size_t>(p - data);
  if (record_bytes == 0 || (size - after_header) / record_bytes < n) return {};
  const std::size_t records = std::max<std::size_t>(piece_bytes / record_bytes, 1);
  std::vector<Piece> pieces;
  for (std::size_t r = 0; r < n; r += records) {
    const bool last = r + records >= n;
    Piece piece;
    piece.begin = after_header + r * record_bytes;
    piece.end = last ? size : piece.begin + records * record_bytes;
    piece.first = r * body_items;
    piece.numbers = ((last ? n : r + records) - r) * body_items;
    pieces.push_back(piece);
  }
  return pieces;
}

// Pieces of `piece_bytes` after the header, their numbers counted.
std::vector<Piece> counted_pieces(SplitRun& run, std::size_t after_header, std::size_t piece_bytes) {
  const std::size_t size = run.source.size();
  std::vector<Piece> pieces;
  for (std::size_t at = after_header; at < size; at += std::min(piece_bytes, size - at)) {
    pieces.push_back({at, std::min(size, at + piece_bytes)});
  }
  run_indexed(pieces.size(), run.pool, [&](std::size_t i, unsigned worker) {
    for_each_part(run.source, pieces[i], 0, run.scratch[worker], [&](Window window, const Piece&) {
      pieces[i].numbers += count_numbers(window.bytes.data(), 1, window.bytes.size());
      return true;
    });
  });
  std::uint64_t numbers = 0;
  for (Piece& piece : pieces) {
    piece.first = numbers;
    numbers += piece.numbers;
  }
  return pieces;
}

// The split read, throwing ReadError at a fault the scanner finds in the
// header or trailer (FileChanged when the file changed under it); nothing at
// a fault among the bodies.
std::optional<InitialState> split_read(const StateSource& source, ReadSplit split, const StopToken* stop,
                                       bool* records_held) {
  const std::size_t size = source.size();
  const unsigned threads = std::max(split.threads, 1u);
  const std::size_t piece_bytes = std::max<std::size_t>(split.piece_bytes, 1);
  SplitRun run(source, threads, stop);

  InitialState s;
  std::size_t after_header = 0;
  std::size_t n = 0;
  {
    // The header is short: 4 KiB of buffer hold it and then some.
    const std::span<const char> head = source.bytes(0, std::min(size, header_window), run.scratch[0]);
    const FilePtr file = MemorySource(head, "").stream();
    if (!file) return std::nullopt;
    NumberScanner in(file.get(), "(split)", 4096);
    s.header = read_header(in);
    n = body_count(in, s.header, size);
    after_header = static_cast<std::size_t>(in.offset());
    // The header's last number may go on beyond the bytes looked at.
    if (after_header >= head.size() && head.size() < size) return std::nullopt;
  }
  const std::uint64_t body_numbers = std::uint64_t{n} * body_items;

  // The columns (tens of megabytes of zeros for the largest state), one a thread.
  StateBodies& b = s.bodies;
  const std::function<void()> make_columns[] = {[&] { b.mass.assign(n, 0.0); }, [&] { b.pos.assign(n, 0.0); },
                                                [&] { b.vel.assign(n, 0.0); }, [&] { b.radius.assign(n, 0.0); }};
  run_indexed(std::size(make_columns), run.pool, [&](std::size_t i, unsigned) { make_columns[i](); });
  const auto columns = body_columns(b);

  // First on the guess of records of one length, which needs no pass to
  // number the pieces: it holds when every piece has the numbers it should,
  // for then each piece's first number has the index it was given. Else the
  // numbers of each piece are counted, and every body read again.
  std::vector<Piece> pieces = record_pieces(run, after_header, n, piece_bytes);
  const bool held = !pieces.empty() && read_pieces(run, pieces, body_numbers, columns, true);
  if (records_held != nullptr) *records_held = held;
  if (!held) {
    pieces = counted_pieces(run, after_header, piece_bytes);
    // Bodies and a trailer of 15 numbers, and nothing after: anything else is
    // for the scanner to describe.
    if (pieces.empty() || pieces.back().first + pieces.back().numbers != body_numbers + 15) return std::nullopt;
    if (!read_pieces(run, pieces, body_numbers, columns, false)) return std::nullopt;
  }

  const std::size_t trailer_at = trailer_start(pieces);
  if (trailer_at == 0) return std::nullopt;
  const FilePtr file = source.stream();
  if (!file || std::fseek(file.get(), static_cast<long>(trailer_at), SEEK_SET) != 0) return std::nullopt;
  NumberScanner in(file.get(), "(split)", 4096);
  s.trailer = read_trailer(in, s.header.nbtot());
  return s;
}

// As read_state_split below, from any source; FileChanged passes.
std::optional<InitialState> split_or_nothing(const StateSource& source, ReadSplit split, const StopToken* stop,
                                             bool* records_held) {
  if (records_held != nullptr) *records_held = false;
  try {
    return split_read(source, split, stop, records_held);
  } catch (const FileChanged&) {
    throw;
  } catch (const ReadError&) {
    return std::nullopt;
  }
}

}  // namespace

ReadSplit plan_split(std::size_t bytes, unsigned cpus) {
  const std::size_t threads = std::clamp<std::size_t>(bytes / min_thread_bytes, 1, std::max(cpus, 1u));
  const std::size_t pieces = threads == 1 ? 1 : threads * pieces_per_thread;
  return {static_cast<unsigned>(threads), std::max<std::size_t>((bytes + pieces - 1) / pieces, 1)};
}

std::optional<InitialState> read_state_split(std::span<const char> bytes, ReadSplit split, bool* records_held) {
  return split_or_nothing(MemorySource(bytes, "(split)"), split, nullptr, records_held);
}

InitialState read_initial_state(const StateSource& source, ReadSplit split, const StopToken* stop) {
  const std::string& name = source.name();
  if (source.size() == 0) throw ReadError(name, 1, "expected the header, found an empty file");
  try {
    std::optional<InitialState> s = split_or_nothing(source, split, stop, nullptr);
    if (!s) {
      const FilePtr file = source.stream();
      if (!file) throw ReadError(name, 0, std::string("cannot read: ") + std::strerror(errno));
      s = read_initial_state(file.get(), name, source.size());
    }
    source.check_unchanged();
    return std::move(*s);
  } catch (const FileChanged&) {
    throw;
  } catch (const ReadError&) {
    // A file that changed while it was read says so, whatever the scanner met.
    source.check_unchanged();
    throw;
  }
}

InitialState read_initial_state(std::span<const char> bytes, const std::string& name, ReadSplit split) {
  return read_initial_state(MemorySource(bytes, name), split);
}

}  // namespace tembrix::statefile
