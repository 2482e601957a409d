// The split reader against the token scanner alone: the same doubles bit for
// bit and the same error, for every place a piece boundary can fall and on one
// to several threads.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <optional>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "e2e_support.h"
#include "state_text.h"
#include "statefile/initial_state.h"
#include "statefile/read_error.h"
#include "statefile/split_reading.h"
#include "statefile/state_source.h"

namespace {

using namespace tembrix;
using statefile::InitialState;
using statefile::ReadError;
using statefile::ReadSplit;

// A read's outcome: the state, or the error's message.
using Outcome = std::variant<InitialState, std::string>;

Outcome plain_read(std::string text) {
  std::FILE* f = fmemopen(text.data(), text.size(), "r");
  if (f == nullptr) return std::string("fmemopen failed");
  Outcome out = std::string("(no outcome)");
  try {
    out = statefile::read_initial_state(f, "state.dat", text.size());
  } catch (const ReadError& e) {
    out = std::string(e.what());
  }
  std::fclose(f);
  return out;
}

// The split read of `source` (the text in memory, or in a file).
Outcome split_read(const statefile::StateSource& source, ReadSplit split) {
  try {
    return statefile::read_initial_state(source, split);
  } catch (const ReadError& e) {
    return std::string(e.what());
  }
}

// `text` in a file of its own, open for reading, named "state.dat" in
// messages as the text in memory is.
struct TextFile {
  test::ScratchDir dir;
  int fd = -1;
  std::optional<statefile::FileSource> source;
  explicit TextFile(const std::string& text) {
    dir.write("state.dat", text);
    fd = ::open((dir / "state.dat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) source.emplace(fd, "state.dat");
  }
  ~TextFile() {
    if (fd >= 0) ::close(fd);
  }
};

bool same_bits(std::span<const double> a, std::span<const double> b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// Empty when both outcomes are the same (every double bit for bit), else what differs.
std::string difference(const Outcome& want, const Outcome& got) {
  if (want.index() != got.index()) {
    return std::holds_alternative<std::string>(want) ? "want error " + std::get<std::string>(want)
                                                     : "got error " + std::get<std::string>(got);
  }
  if (const auto* w = std::get_if<std::string>(&want)) {
    return *w == std::get<std::string>(got) ? "" : "want " + *w + ", got " + std::get<std::string>(got);
  }
  const InitialState& a = std::get<InitialState>(want);
  const InitialState& b = std::get<InitialState>(got);
  if (!same_bits(a.header.reals, b.header.reals) || a.header.integers != b.header.integers) return "header";
  const auto& p = a.bodies;
  const auto& q = b.bodies;
  if (!same_bits(p.mass, q.mass) || !same_bits(p.radius, q.radius)) return "mass or radius";
  for (std::size_t c = 0; c < 3; ++c) {
    if (!same_bits(p.pos[c], q.pos[c]) || !same_bits(p.vel[c], q.vel[c])) return "position or velocity";
  }
  const auto& s = a.trailer;
  const auto& t = b.trailer;
  const double sr[3] = {s.mtot, s.lunit, s.vunit};
  const double tr[3] = {t.mtot, t.lunit, t.vunit};
  if (s.itag != t.itag || s.nbtot != t.nbtot || !same_bits(sr, tr) || s.fixed != t.fixed) return "trailer";
  return "";
}

// A state of random doubles over the whole range, in the product's layout.
test::StateContent random_state(int bodies, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  const auto any = [&] {
    double v;
    do {
      const std::uint64_t bits = rng();
      std::memcpy(&v, &bits, sizeof v);
    } while (!std::isfinite(v));
    return v;
  };
  test::StateContent s;
  for (double& r : s.header_reals) r = any();
  s.header_integers[3] = 11;
  for (int b = 0; b < bodies; ++b) {
    test::StateBody body;
    body.mass = any();
    for (std::size_t c = 0; c < 3; ++c) {
      body.pos[c] = any();
      body.vel[c] = any();
    }
    body.radius = any();
    s.bodies.push_back(body);
  }
  s.itag = 3;
  s.mtot = any();
  s.lunit = any();
  s.vunit = any();
  s.trailer_fixed[4] = -8;
  return s;
}

std::string replace_token(const std::string& text, std::size_t index, const std::string& with) {
  const auto tokens = test::tokens_of(text);
  return text.substr(0, tokens[index].at) + with + text.substr(tokens[index].at + tokens[index].text.size());
}

// The splits every text is read with: every piece size from 1 byte to past
// a body record (a boundary before, at and after every byte of the records,
// and pieces below, at and above the 16 bytes the counting pass takes at
// once, and their multiples), pieces of several records, and a piece larger
// than the file, on 1, 2 and 3 threads; each from the text in memory and from
// a file (read with pread, each piece with the margin after it). With
// `records_held`, the guess of records of one length must hold (or fail) as
// it says on every read.
std::string first_split_difference(const std::string& text, std::optional<bool> records_held = std::nullopt) {
  const Outcome want = plain_read(text);
  const statefile::MemorySource memory({text.data(), text.size()}, "state.dat");
  const TextFile file(text);
  if (!file.source) return "cannot open the text's file";
  std::vector<std::size_t> pieces;
  for (std::size_t piece = 1; piece <= 420; ++piece) pieces.push_back(piece);
  for (std::size_t piece : {800u, 1200u, 2000u, 4000u}) pieces.push_back(piece);
  pieces.push_back(text.size() + 1);
  for (unsigned threads : {1u, 2u, 3u}) {
    for (std::size_t p = 0; p < pieces.size(); ++p) {
      if (threads > 1 && p < 420 && p % 7 != 0) continue;  // every 7th small piece on several threads
      const ReadSplit split{threads, pieces[p]};
      std::string d = difference(want, split_read(memory, split));
      if (const std::string f = difference(want, split_read(*file.source, split)); !f.empty()) d += " from the file: " + f;
      // A well-formed file is read by the split itself, not by the scanner after it.
      bool held = false;
      const bool split_took_it = statefile::read_state_split({text.data(), text.size()}, split, &held).has_value();
      if (split_took_it != std::holds_alternative<InitialState>(want)) d += " split read gave a state: " + std::to_string(split_took_it);
      if (records_held && held != *records_held) d += " records of one length held: " + std::to_string(held);
      if (!d.empty()) return d + " (" + std::to_string(threads) + " threads, pieces of " + std::to_string(pieces[p]) + ")";
    }
  }
  return "";
}

// A state whose every number is written in the exponent form, so that every
// body record takes as many bytes as the first.
test::StateContent exponent_form_state(int bodies, std::uint64_t seed) {
  test::StateContent s = random_state(bodies, seed);
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-0.9, 0.9);
  for (test::StateBody& body : s.bodies) {
    body.mass = u(rng) * 1e-3;
    for (std::size_t c = 0; c < 3; ++c) {
      body.pos[c] = u(rng);
      body.vel[c] = u(rng) * 1e-17;
    }
    body.radius = std::pow(10.0, -300.0 * std::fabs(u(rng)));
  }
  return s;
}

TEST(SplitReading, ReadsRandomStatesAsTheScannerDoes) {
  for (int bodies : {1, 2, 5, 40}) {
    const std::string text = test::state_text(random_state(bodies, 100 + static_cast<std::uint64_t>(bodies)));
    ASSERT_TRUE(std::holds_alternative<InitialState>(plain_read(text)));
    EXPECT_EQ(first_split_difference(text), "") << bodies << " bodies";
    // Records of one length are read without counting; when the first is
    // longer or the last shorter, the guess of one length may hold for some
    // splits and not for others, and the state is the same either way.
    const std::string fixed = test::state_text(exponent_form_state(bodies, static_cast<std::uint64_t>(bodies)));
    EXPECT_EQ(first_split_difference(fixed, true), "") << bodies << " bodies in fixed columns";
    const std::string longer_first = replace_token(fixed, 24, "-0.5" + std::string(40, '0') + "E-003");
    EXPECT_EQ(first_split_difference(longer_first), "") << bodies << " bodies, the first record longer";
    const std::string shorter_last = replace_token(fixed, 24 + 15 * static_cast<std::size_t>(bodies) - 1, "1.0E-001");
    EXPECT_EQ(first_split_difference(shorter_last, true), "") << bodies << " bodies, the last record shorter";
    if (bodies >= 3) {
      // Pieces of a record each: the second boundary falls inside the third record.
      bool held = true;
      EXPECT_TRUE(statefile::read_state_split({longer_first.data(), longer_first.size()}, {2, 1}, &held));
      EXPECT_FALSE(held) << bodies << " bodies";
    }
  }
}

// Forms the product does not write but the reader takes: every one read by
// the split reader as by the scanner, whichever piece it falls in.
TEST(SplitReading, ReadsEveryAcceptedFormAsTheScannerDoes) {
  const std::string good = test::state_text(random_state(3, 7));
  const std::size_t body2 = 24 + 15;
  const char* const forms[] = {"+1.5", "-2.5D+003", "7.25d-2", "1e5", "3", ".5", "5.", "+.5E1",
                               "4.9406564584124654E-324", "2.4703282292062328E-324", "1.0E-400",
                               "1.7976931348623157E+308", "0000000000000000000000000000000000000000000000000000000000001.5"};
  for (const char* form : forms) {
    for (std::size_t at : {body2, body2 + 13, body2 + 14}) {
      const std::string text = replace_token(good, at, form);
      ASSERT_TRUE(std::holds_alternative<InitialState>(plain_read(text))) << form;
      EXPECT_EQ(first_split_difference(text), "") << form << " as item " << at - body2 + 1 << " of body 2";
    }
  }
  // Line ends and blanks of any kind and number between the numbers.
  std::string loose;
  std::size_t blanks = 0;
  for (char c : good) loose += c != ' ' ? std::string(1, c) : (++blanks % 3 == 0) ? "\n" : (blanks % 3 == 1) ? "\t\t" : " \r\n ";
  EXPECT_EQ(first_split_difference(loose), "");
}

// A damaged file gives the scanner's error: the first fault in file order
// with its line, though a later piece meets its own fault first or alone.
TEST(SplitReading, DamagedFilesGiveTheScannersError) {
  const std::string good = test::state_text(random_state(4, 9));
  const std::size_t body = 24;
  const std::size_t trailer = 24 + 4 * 15;
  struct Damage {
    std::size_t at;
    std::string with;
  };
  const Damage damages[] = {
      {3, "1.0.0"},              // in the header
      {19, "99999"},             // nbtot beyond the file
      {body + 2, "nan"},         // from_chars would take these three
      {body + 20, "inf"},
      {body + 31, "-infinity"},
      {body + 16, "0x1p3"},
      {body + 29, "+-1.0"},
      {body + 44, "1.5E+003x"},
      {body + 45, std::string(65, '1')},  // one character too long
      {body + 59, "1.0E+400"},   // the last number of the last body
      {trailer, "1.5"},          // a real for the trailer's itag
      {trailer + 1, "5"},        // the trailer's nbtot
      {trailer + 14, "x"},
  };
  for (const Damage& d : damages) {
    const std::string text = replace_token(good, d.at, d.with);
    const Outcome want = plain_read(text);
    ASSERT_TRUE(std::holds_alternative<std::string>(want)) << d.with;
    EXPECT_EQ(first_split_difference(text), "") << d.with << " at number " << d.at;
  }
  // Two faults: the earlier one is reported whichever pieces they fall in.
  for (std::size_t first = body + 1; first < trailer; first += 9) {
    const std::string once = replace_token(good, first, "1.2.3");
    const std::string twice = replace_token(once, trailer - 1, "bad");
    const Outcome want = plain_read(once);
    ASSERT_EQ(difference(want, plain_read(twice)), "");
    EXPECT_EQ(first_split_difference(twice), "") << "first fault at number " << first;
  }
  // Numbers missing, one too many, and something after the trailer.
  const auto tokens = test::tokens_of(good);
  for (const std::string& text : {good.substr(0, tokens[body + 30].at), good.substr(0, tokens[trailer].at),
                                  good.substr(0, tokens[trailer + 14].at), replace_token(good, body + 7, "1.0 2.0"),
                                  good + " 0\r\n", good + "\r\n\r\n   \r\n"}) {
    EXPECT_EQ(first_split_difference(text), "");
  }
}

// One thread until each gets min_thread_bytes, then one per such share up to
// the CPUs; several pieces each as soon as there are two threads.
TEST(SplitReading, PlanTakesAThreadPerShareUpToTheCpus) {
  using statefile::min_thread_bytes;
  using statefile::pieces_per_thread;
  struct Case {
    std::size_t bytes;
    unsigned cpus;
    unsigned threads;
    std::size_t pieces;
  };
  const Case cases[] = {
      {1, 4, 1, 1},
      {min_thread_bytes - 1, 4, 1, 1},
      {min_thread_bytes, 4, 1, 1},
      {2 * min_thread_bytes - 1, 4, 1, 1},
      {2 * min_thread_bytes, 4, 2, 2 * pieces_per_thread},
      {2 * min_thread_bytes + 1, 4, 2, 2 * pieces_per_thread},
      {3 * min_thread_bytes, 2, 2, 2 * pieces_per_thread},
      {100 * min_thread_bytes, 1, 1, 1},
      {100 * min_thread_bytes, 0, 1, 1},
      {100 * min_thread_bytes + 5, 8, 8, 8 * pieces_per_thread},
  };
  for (const Case& c : cases) {
    const ReadSplit s = statefile::plan_split(c.bytes, c.cpus);
    EXPECT_EQ(s.threads, c.threads) << c.bytes << " bytes, " << c.cpus << " CPUs";
    // The pieces cover the bytes, and one fewer would not.
    EXPECT_GE(s.piece_bytes * c.pieces, c.bytes) << c.bytes;
    EXPECT_LT(s.piece_bytes * (c.pieces - 1), c.bytes) << c.bytes;
  }
}

// A file large enough for two threads, read from its path, gives the state
// the scanner reads from its bytes, and its error when it is damaged late.
TEST(SplitReading, LargeFileFromItsPathReadsAsTheScannerReads) {
  test::ScratchDir dir;
  const std::string good = test::state_text(random_state(6000, 3));
  ASSERT_GE(statefile::plan_split(good.size(), 2).threads, 2u);
  const std::string damaged = replace_token(good, 24 + 5990 * 15, "1.0E");
  for (const std::string& text : {good, damaged}) {
    dir.write("state.dat", text);
    Outcome got = std::string("(no outcome)");
    try {
      got = statefile::read_initial_state(dir / "state.dat");
    } catch (const ReadError& e) {
      got = std::string(e.what());
    }
    Outcome want = plain_read(text);
    if (auto* message = std::get_if<std::string>(&want)) message->replace(0, 9, dir / "state.dat");
    EXPECT_EQ(difference(want, got), "");
  }
}

}  // namespace

namespace {

// A piece longer than the part the reader takes at a time (512 KiB) is read
// part by part: with the part's end moved one byte at a time across numbers
// and blanks (blanks added after the header, where the piece begins), one
// piece on one thread reads the state the scanner reads, and a damaged
// number met at the part's end gives the scanner's error; from memory and
// from a file alike.
TEST(SplitReading, PartsOfALongPieceReadAsTheScannerReads) {
  constexpr std::size_t part = std::size_t{512} << 10;
  constexpr std::size_t shifts = 80;
  const std::string good = test::state_text(random_state(1500, 11));
  ASSERT_GT(good.size(), part + 4096);
  const auto tokens = test::tokens_of(good);
  const std::size_t after_header = tokens[23].at + tokens[23].text.size();
  // The number that the part's end crosses halfway through the shifts.
  const std::size_t middle = after_header + part - shifts / 2;
  std::size_t at = 0;
  while (at + 1 < tokens.size() && tokens[at + 1].at <= middle) ++at;
  const std::string damaged = replace_token(good, at, std::string(65, '7'));
  for (const std::string* text : {&good, &damaged}) {
    const Outcome want = plain_read(*text);
    for (std::size_t shift = 0; shift <= shifts; ++shift) {
      const std::string shifted = text->substr(0, after_header) + std::string(shift, ' ') + text->substr(after_header);
      const statefile::MemorySource memory({shifted.data(), shifted.size()}, "state.dat");
      const TextFile file(shifted);
      ASSERT_TRUE(file.source);
      const ReadSplit one_piece{1, shifted.size()};
      EXPECT_EQ(difference(want, split_read(memory, one_piece)), "") << "shift " << shift;
      EXPECT_EQ(difference(want, split_read(*file.source, one_piece)), "") << "from the file, shift " << shift;
    }
  }
}

}  // namespace
