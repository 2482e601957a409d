// The fixed-column parameter file "Tembrix2.dat".
#pragma once

#include <string>
#include <string_view>

#include "model/run_state.h"
#include "textio/byte_source.h"
#include "parameters/parameter_fields.h"
#include "parameters/parameter_table.h"

namespace tembrix {

// Reads the 17 records into state.params; false at the first record that
// cannot be read (that field and the later ones keep their values, and the
// file stays open). A missing file ends the run through fatal_io_error.
bool read_parameters(RunState& state);

// Reads the 17 records from source into params, record by record (records
// end at a line feed, of which at most record_columns_used characters count;
// a last record needs none): the one reading of the parameter file. Returns
// 0 when all were read, else the line of the first record that is missing,
// fails to read or does not convert (that field and the later ones keep
// their values). Keeps the arithmetic fault flags.
int read_parameter_records(ByteSource& source, RunParameters& params);

// Reads the 17 records from the whole text of a parameter file into params,
// record by record as read_parameters does (records end at a line feed; a
// last record needs none); false at the first record that is missing or does
// not convert, that field and the later ones keeping their values. Touches
// no file and keeps the arithmetic fault flags.
bool read_parameter_text(std::string_view text, RunParameters& params);

// The run's refusal of a count outside the tables (ncirc, then nbc, each
// 1..its limit) as one line without its line end, "tembrix2: parameter ncirc
// = 0 is outside the allowed range 1..1000"; empty when both counts fit.
std::string count_refusal(const RunParameters& params);

// Converts the value columns of one record (its text without the line feed)
// by the rule of field's kind and, when they read, stores the value in
// field's member of params; on invalid or end_of_file params is untouched.
// Names always read. This is the conversion read_parameters applies to record
// field.line; it touches no file and keeps the arithmetic fault flags.
FieldStatus read_parameter_field(const ParameterField& field, std::string_view record, RunParameters& params);

// The first item of the read-error record, its title.
inline constexpr std::string_view read_error_title = "*01Qx Error reading file Tembrix2.dat *** ";

// The read-error record as the console and the report file receive it (its
// lines each ended by CR LF), with the current values of params.
std::string read_error_record(const RunParameters& params);

// Writes the read-error record to the console and to the report file.
void report_read_error(const RunState& state);

}  // namespace tembrix
