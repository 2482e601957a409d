#include "solve/solve_input.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "parameters/parameter_file.h"
#include "textio/fault_flags.h"
#include "textio/free_format_scanner.h"

namespace tembrix::solve {

namespace {

// The bytes of a text held in memory, in order.
class TextSource final : public ByteSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  int next() override {
    if (at_ >= text_.size()) return -1;
    return static_cast<unsigned char>(text_[at_++]);
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The whole file, or nothing when it cannot be read (the run would create
// it empty, and its first read would meet the end of the file).
std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A name field up to its first code 0, without leading and trailing blanks.
std::string trimmed(const NameField& field) {
  std::string_view name(field.data(), field.size());
  name = name.substr(0, name.find('\0'));
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(name.substr(first, name.find_last_not_of(' ') - first + 1));
}

RecordReals reals_of_file(const std::filesystem::path& folder, const std::string& name, int count) {
  if (name.empty()) return {{}, "a blank file name, which the run asks for on its command line or console"};
  return read_record_reals(file_text(folder / name), count);
}

}  // namespace

RecordReals read_record_reals(std::string_view text, int count) {
  // Input text never raises a fault flag of the reader.
  const FaultFlagsGuard keep;
  RecordReals out;
  TextSource source(text);
  for (int k = 1; k <= count; ++k) {
    std::int32_t ignored = 0;
    double value = 0.0;
    const ReadTarget targets[] = {&ignored, &value};
    if (const auto fault = scan_values(source, targets)) {
      out.fault = *fault == IoCondition::end_of_file ? "end of file" : "a value the run cannot read";
      return out;
    }
    out.values.push_back(value);
  }
  return out;
}

SolveInput input_from_text(std::string_view parameter_text, const std::filesystem::path& folder) {
  SolveInput input;
  if (!read_parameter_text(parameter_text, input.params)) {
    input.read_error = read_error_line(input.params);
    return input;
  }
  // A refused count is never read against: the run stops before any other file.
  if (!count_refusal(input.params).empty()) return input;
  const int n = input.params.ncirc;
  if (input.params.iradf == 1) {
    RecordReals radii = reals_of_file(folder, trimmed(input.params.fradii), n);
    input.radii = std::move(radii.values);
    input.radii_fault = std::move(radii.fault);
  }
  if (input.params.iphf == 1) {
    RecordReals phases = reals_of_file(folder, "QxStrfi0.dat", n);
    input.phases = std::move(phases.values);
    input.phase_fault = std::move(phases.fault);
  }
  return input;
}

SolveInput read_solve_input(const std::filesystem::path& parameter_file) {
  std::ifstream in(parameter_file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open the parameter file " + parameter_file.string());
  const std::string text(std::istreambuf_iterator<char>(in), {});
  return input_from_text(text, parameter_file.parent_path());
}

}  // namespace tembrix::solve
