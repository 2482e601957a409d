// Reading an initial-state file on several threads: the bytes after the
// header are cut into pieces, each numbered with the index of its first
// number in the file's sequence of numbers, and the workers of the pool
// (textio/work_pool.h) read the pieces' numbers into their places, each piece
// taken from its source (in memory, or read from the file with pread into
// the worker's buffer: state_source.h).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "statefile/initial_state.h"
#include "statefile/state_source.h"

namespace tembrix {
class StopToken;
}

namespace tembrix::statefile {

// How a read is spread: `threads` threads take `piece_bytes`-byte pieces of
// the bytes after the header, the next undone piece each.
struct ReadSplit {
  unsigned threads = 1;
  std::size_t piece_bytes = 1;
};

// Each thread gets at least this many bytes: starting a thread (tens of
// microseconds) then costs under a hundredth of what it reads.
inline constexpr std::size_t min_thread_bytes = std::size_t{1} << 20;

// Pieces per thread: a thread slowed by other work on its core leaves its
// later pieces to the others.
inline constexpr std::size_t pieces_per_thread = 16;

// The split for `bytes` bytes on `cpus` CPUs: one thread per min_thread_bytes
// up to `cpus` (at least one), one piece per thread when there is one thread,
// else pieces_per_thread pieces per thread.
ReadSplit plan_split(std::size_t bytes, unsigned cpus);

// Reads the state in `bytes` as `split` says. Gives the state only when the
// bytes are a well-formed state file, and then exactly the state the token
// scanner reads from them; gives nothing otherwise, and the caller reads the
// bytes again with the scanner for its error.
// The pieces are first cut at whole body records on the guess that every
// record takes as many bytes as the first (the product's fixed columns), which
// needs no counting pass; `records_held` (when given) tells whether that guess
// held, else the numbers of each piece were counted first.
std::optional<InitialState> read_state_split(std::span<const char> bytes, ReadSplit split,
                                             bool* records_held = nullptr);

// Reads the initial-state file in `source`: split as `split` says, and when
// that gives nothing, with the token scanner alone, whose ReadError it
// throws. A file whose size or modification time changed while it was read
// (short pread, or fstat before and after) throws FileChanged naming it,
// whatever else the read met; it never ends in a signal. A stop requested
// through `stop` (may be null) ends the split read with WorkStopped (the
// pool's rule); the scanner alone is not stopped.
InitialState read_initial_state(const StateSource& source, ReadSplit split, const StopToken* stop = nullptr);

// As above, for the bytes in `bytes` named `name` in messages.
InitialState read_initial_state(std::span<const char> bytes, const std::string& name, ReadSplit split);

}  // namespace tembrix::statefile
