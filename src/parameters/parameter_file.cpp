#include "parameters/parameter_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <span>

#include "textio/item.h"
#include "textio/record_layout.h"
#include "textio/units.h"

namespace tembrix {

namespace {

std::string_view name_of(const NameField& field) { return {field.data(), field.size()}; }

// The 18 items of the read-error record: the fixed text, then every field in
// record order with its current value. The items refer to params' names.
std::array<Item, 18> read_error_items(const RunParameters& p) {
  std::array<Item, 18> items{};
  items[0] = char_item(read_error_title);
  for (const ParameterField& f : parameter_table) {
    Item& item = items[static_cast<std::size_t>(f.line)];
    switch (f.kind) {
      case FieldKind::integer: item = int_item(p.*f.integer_member); break;
      case FieldKind::real: item = real_item(p.*f.real_member); break;
      case FieldKind::name: item = char_item(name_of(p.*f.name_member)); break;
    }
  }
  return items;
}

}  // namespace

const ParameterField* find_parameter(std::string_view name) {
  for (const ParameterField& f : parameter_table) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

FieldStatus read_parameter_field(const ParameterField& field, std::string_view record, RunParameters& params) {
  const std::string text = field_text(record, field.width);
  switch (field.kind) {
    case FieldKind::integer: {
      const auto value = integer_field(text);
      if (value.status == FieldStatus::ok) params.*field.integer_member = value.value;
      return value.status;
    }
    case FieldKind::real: {
      const auto value = real_field(text);
      if (value.status == FieldStatus::ok) params.*field.real_member = value.value;
      return value.status;
    }
    case FieldKind::name:
      // Names are taken as they stand: blanks, tabs, commas and code 0 included.
      text.copy((params.*field.name_member).data(), name_width);
      return FieldStatus::ok;
  }
  return FieldStatus::invalid;
}

int read_parameter_records(ByteSource& source, RunParameters& params) {
  std::string record;
  // Record order is field order; the first record that is missing (the end of
  // the file), fails to read or does not convert stops the reading, so that
  // field and every later one keep their initial values.
  for (const ParameterField& field : parameter_table) {
    if (read_record_line(source, record, record_columns_used) != LineStatus::ok ||
        read_parameter_field(field, record, params) != FieldStatus::ok) {
      return field.line;
    }
  }
  return 0;
}

bool read_parameters(RunState& state) {
  open_unit(unit_parameters, name_of(state.fpar), OpenMode::must_exist);
  UnitSource source(unit_parameters);
  // After a failure the file stays open; the end of the run closes it.
  if (read_parameter_records(source, state.params) != 0) return false;
  close_unit(unit_parameters);
  return true;
}

std::string count_refusal(const RunParameters& p) {
  struct Count {
    const char* name;
    std::int32_t value;
    int limit;
  };
  for (const Count& c : {Count{"ncirc", p.ncirc, max_circles}, Count{"nbc", p.nbc, max_bodies_per_circle}}) {
    if (c.value >= 1 && c.value <= c.limit) continue;
    return std::string("tembrix2: parameter ") + c.name + " = " + std::to_string(c.value) +
           " is outside the allowed range 1.." + std::to_string(c.limit);
  }
  return {};
}

bool read_parameter_text(std::string_view text, RunParameters& params) {
  TextSource source(text);
  return read_parameter_records(source, params) == 0;
}

std::string read_error_record(const RunParameters& params) {
  const auto items = read_error_items(params);
  std::string text;
  lay_out_record(std::span<const Item>(items), text);
  return text;
}

void report_read_error(const RunState& state) {
  const auto items = read_error_items(state.params);
  write_record(console, std::span<const Item>(items));
  open_unit(unit_report, name_of(state.frep), OpenMode::create_or_open);
  write_record(unit_report, std::span<const Item>(items));
  close_unit(unit_report);
}

}  // namespace tembrix
