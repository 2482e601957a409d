// Units: connections of unit numbers to text files, and the console.
// Every failure ends the run through fatal_io_error; nothing returns an error,
// except read_line, which the fixed-column parameter reader uses.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "textio/byte_source.h"
#include "textio/io_condition.h"
#include "textio/item.h"

namespace tembrix {

inline constexpr int console = -1;

enum class OpenMode { create_or_open, must_exist };

// Remembers the command-line arguments that blank file names may take, in order.
void set_command_line(int argc, char** argv);

// Connects unit to the file named by the fixed-width field name (trimmed at the
// first code 0 and of blanks; a blank name is taken from the command line or the console).
// A raised arithmetic fault ends the run first, before any file is touched.
void open_unit(int unit, std::string_view name_field, OpenMode mode);

// Writes one free-format record to an open unit or to the console.
void write_record(int unit, std::span<const Item> items);
inline void write_record(int unit, std::initializer_list<Item> items) {
  write_record(unit, std::span<const Item>(items.begin(), items.size()));
}

// Appends already laid-out lines (each ended by CR LF) to an open file unit,
// as write_record would; used by bulk writers that format records themselves.
void write_laid_out(int unit, std::string_view lines);

// Writes what is buffered and closes the file; a unit that is not open is left alone.
void close_unit(int unit);

// Closes every open unit, then ends the console line if one was shown.
void close_all_units();

// Reports an input/output failure on standard error, closes every unit and
// ends the process with exit status 1.
[[noreturn]] void fatal_io_error(IoOperation operation, int unit, IoCondition condition);

// Reports on standard error that memory ran out, removes every plain file
// that a unit still open was writing (created or cut by its opening: its
// records may be missing, and a file left behind would look complete), closes
// every other unit and ends the process with exit status 1. Allocates nothing.
[[noreturn]] void fatal_out_of_memory();

// Reports the arithmetic fault named by flags (fault_flags.h) on standard
// error, closes every unit and ends the process with exit status 1.
[[noreturn]] void fatal_arithmetic_fault(int flags);

// Next byte of an open unit, or -1 at the end of the file (READ failure is fatal).
int read_byte(int unit);

// Reads the next record (up to the line feed, which is not kept) into line,
// keeping at most max_keep characters of it; the rest of the record is skipped.
LineStatus read_line(int unit, std::string& line, std::size_t max_keep);

// The bytes of an open unit, in file order, for the readers of a ByteSource;
// a read the system fails gives ByteSource::read_failure.
class UnitSource final : public ByteSource {
 public:
  explicit UnitSource(int unit) : unit_(unit) {}
  int next() override;

 private:
  int unit_;
};

// The name a unit was opened with (empty when it is not open).
std::string unit_name(int unit);

}  // namespace tembrix
