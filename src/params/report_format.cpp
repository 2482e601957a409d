#include "params/report_format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "parameters/parameter_fields.h"
#include "parameters/parameter_table.h"

namespace tembrix::params {

namespace {

// The raw value columns for a terminal: blanks as a middle dot, a tab as an
// arrow, code 0 as the symbol for null, other control characters as \xNN.
std::string visible(std::string_view raw) {
  std::string out;
  for (char c : raw) {
    const auto u = static_cast<unsigned char>(c);
    if (c == ' ') {
      out += "\u00b7";
    } else if (c == '\t') {
      out += "\u2192";
    } else if (c == '\0') {
      out += "\u2400";
    } else if (u < 0x20 || u == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

std::string value_text(const std::optional<ParameterValue>& value) {
  if (!value) return "(not read)";
  if (const auto* i = std::get_if<std::int32_t>(&*value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&*value)) return shortest_text(*d);
  return "\"" + visible(std::get<std::string>(*value)) + "\"";
}

std::string_view severity_name(Severity s) {
  switch (s) {
    case Severity::error: return "error";
    case Severity::warning: return "warning";
    case Severity::note: return "note";
  }
  return "note";
}

// Display width of text holding the few multi-byte symbols of visible().
std::size_t display_width(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string padded(const std::string& s, std::size_t width) {
  const std::size_t w = display_width(s);
  return s + std::string(w < width ? width - w : 0, ' ');
}

// A JSON string of arbitrary bytes: each byte of 128 or more is the Latin-1
// character of that code, so the result is valid UTF-8 whatever the file held.
std::string json_string(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (u < 0x20 || u == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else if (u >= 0x80) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string json_value(const std::optional<ParameterValue>& value) {
  if (!value) return "null";
  if (const auto* i = std::get_if<std::int32_t>(&*value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&*value)) return shortest_text(*d);
  return json_string(std::get<std::string>(*value));
}

}  // namespace

std::string shortest_text(double value) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string report_text(const ParameterReport& report) {
  std::string out = "line  name    value columns     value                    unit            meaning\n";
  for (const FieldReading& f : report.fields) {
    char line[8];
    std::snprintf(line, sizeof line, "%4d  ", f.line);
    out += line;
    out += padded(f.name, 8);
    out += padded("[" + visible(f.raw) + "]", 18);
    out += padded(value_text(f.value), 25);
    out += padded(f.unit.empty() ? "-" : f.unit, 16);
    out += f.meaning + "\n";
  }
  out += "\n";
  std::size_t errors = 0, warnings = 0, notes = 0;
  for (const Finding& f : report.findings) {
    (f.severity == Severity::error ? errors : f.severity == Severity::warning ? warnings : notes) += 1;
    std::string where = f.line == 0 ? std::string("file") : "line " + std::to_string(f.line) + " (" + f.name + ")";
    std::string message;
    // Lines after the first are indented under the message.
    for (char c : f.message) {
      message += c;
      if (c == '\n') message += "    ";
    }
    while (!message.empty() && (message.back() == ' ' || message.back() == '\n')) message.pop_back();
    out += padded(std::string(severity_name(f.severity)), 8) + where + ": " + message + "\n";
  }
  out += std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") + std::to_string(warnings) +
         (warnings == 1 ? " warning, " : " warnings, ") + std::to_string(notes) + (notes == 1 ? " note\n" : " notes\n");
  return out;
}

namespace {

// How the fixed-column format reads a field: I12, I5, D11.5 (5 implied decimals) or A12.
std::string field_format(const ParameterField& f) {
  switch (f.kind) {
    case FieldKind::integer: return "I" + std::to_string(f.width);
    case FieldKind::real: return "D" + std::to_string(f.width) + ".5";
    case FieldKind::name: break;
  }
  return "A" + std::to_string(f.width);
}

// The table's facts of a field that the reading does not carry: its format,
// value columns and the data model's limits (null where it has none).
std::string json_table_facts(const ParameterField& f) {
  return ", \"format\": " + json_string(field_format(f)) + ", \"columns\": " +
         json_string(std::to_string(field_column) + "-" + std::to_string(field_column + f.width - 1)) +
         ", \"limits\": " +
         (f.limited ? "[" + std::to_string(f.min_value) + ", " + std::to_string(f.max_value) + "]" : std::string("null"));
}

}  // namespace

std::string report_json(const ParameterReport& report) {
  std::string out = "{\"fields\": [";
  for (std::size_t n = 0; n < report.fields.size(); ++n) {
    const FieldReading& f = report.fields[n];
    out += n == 0 ? "\n  " : ",\n  ";
    out += "{\"line\": " + std::to_string(f.line) + ", \"name\": " + json_string(f.name) +
           ", \"raw\": " + json_string(f.raw) + ", \"value\": " + json_value(f.value) +
           ", \"unit\": " + json_string(f.unit) + ", \"meaning\": " + json_string(f.meaning) +
           json_table_facts(parameter_table[static_cast<std::size_t>(f.line - 1)]) + "}";
  }
  out += "],\n \"findings\": [";
  for (std::size_t n = 0; n < report.findings.size(); ++n) {
    const Finding& f = report.findings[n];
    out += n == 0 ? "\n  " : ",\n  ";
    out += "{\"line\": " + std::to_string(f.line) + ", \"name\": " + json_string(f.name) +
           ", \"severity\": " + json_string(severity_name(f.severity)) + ", \"message\": " + json_string(f.message) +
           "}";
  }
  out += "]}\n";
  return out;
}

}  // namespace tembrix::params
