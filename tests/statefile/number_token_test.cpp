// The number syntax of a token: the form check that skips a conversion never
// takes a token that the conversion refuses.
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "statefile/number_token.h"

namespace {

using namespace tembrix::statefile;

// What certain_real_end says of the token `text` followed by a blank: true
// when it is sure. It must then end the token where the blank is.
bool certain(const std::string& text) {
  const std::string padded = text + " ";
  const char* end = certain_real_end(padded.data(), padded.data() + padded.size());
  if (end == nullptr) return false;
  EXPECT_EQ(end, padded.data() + text.size()) << text;
  return true;
}

bool taken(const std::string& text) {
  double value = 0.0;
  return real_from_token(text, value) == TokenFault::none;
}

TEST(NumberToken, CertainFormsAreTakenAndTheProductsAreCertain) {
  struct Case {
    std::string text;
    bool certain;
  };
  const Case cases[] = {
      {"0.000000000000000E+000", true}, {"-1.234567890123456E-016", true}, {"+7.5D+002", true},
      {"5.", true}, {".5e1", true}, {"12", true}, {"0e999", true},
      {"9.999999999999999E+299", true},   // below 1e300
      {"1.0E+300", false},                 // at the bound: left to the conversion, which takes it
      {"1000e298", false},                 // 1e301
      {"0.001e302", true},                 // 1e299
      {"0.0001e304", false},               // 1e300, its leading zeros counted
      {"1e1000", false}, {"0e1000", false}, {"1.0E+0000", false},
      {"1.0E+400", false}, {"1.0E-400", true},
      {"", false}, {".", false}, {"+", false}, {"E5", false}, {"1.0E", false}, {"1.0E+", false},
      {"--1", false}, {"+-1", false}, {"1.2.3", false}, {"1e5x", false}, {"nan", false}, {"inf", false},
      {"0x1p3", false}, {std::string(64, '1'), true}, {std::string(65, '1'), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(certain(c.text), c.certain) << c.text;
    if (c.certain) {
      EXPECT_TRUE(taken(c.text)) << c.text;
    }
  }
}

// Random tokens of the characters a real is made of: whatever the form check
// is certain of, the conversion takes.
TEST(NumberToken, FormCheckNeverTakesWhatTheConversionRefuses) {
  std::mt19937_64 rng(5);
  const char alphabet[] = "0000123456789..++--eEdDx";
  int certain_count = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    const std::size_t length = 1 + rng() % 12;
    for (std::size_t k = 0; k < length; ++k) text += alphabet[rng() % (sizeof alphabet - 1)];
    if (i % 3 == 0) {
      text = std::to_string(rng() % 1000) + "." + std::to_string(rng() % 1000) + "E" + (rng() % 2 ? "+" : "-") +
             std::to_string(rng() % 330);
    }
    if (certain(text)) {
      ++certain_count;
      EXPECT_TRUE(taken(text)) << text;
    }
  }
  EXPECT_GT(certain_count, 50000);  // the check is not vacuous
}

}  // namespace
