// The fixed-column parameter file "Tembrix2.dat".
#pragma once

#include <string>
#include <string_view>

#include "model/run_state.h"
#include "parameters/parameter_fields.h"
#include "parameters/parameter_table.h"

namespace tembrix {

// Reads the 17 records into state.params; false at the first record that
// cannot be read (that field and the later ones keep their values, and the
// file stays open). A missing file ends the run through fatal_io_error.
bool read_parameters(RunState& state);

// Converts the value columns of one record (its text without the line feed)
// by the rule of field's kind and, when they read, stores the value in
// field's member of params; on invalid or end_of_file params is untouched.
// Names always read. This is the conversion read_parameters applies to record
// field.line; it touches no file and keeps the arithmetic fault flags.
FieldStatus read_parameter_field(const ParameterField& field, std::string_view record, RunParameters& params);

// The read-error record as the console and the report file receive it (its
// lines each ended by CR LF), with the current values of params.
std::string read_error_record(const RunParameters& params);

// Writes the read-error record to the console and to the report file.
void report_read_error(const RunState& state);

}  // namespace tembrix
