// The balance of every body: the pair sums of every instruction-set path
// against a plain loop (bits), the whole result the same bits for every
// thread count, block size and path, below, at and above each block and lane
// width; and the physics of a ring in balance, and of one that is not.
#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "inspect/balance_pairs.h"
#include "inspect/balance_report.h"
#include "inspect/body_balance.h"
#include "statefile/body_ring.h"
#include "textio/usable_cpus.h"

namespace {

using namespace tembrix;
using inspect::PairPath;
using statefile::InitialState;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Bodies at random places, of random masses and velocities (a zero mass
// among them): no symmetry for an ordering fault to hide behind.
InitialState random_state(std::size_t n, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  InitialState s;
  s.bodies.assign_zeros(n);
  for (std::size_t i = 0; i < n; ++i) {
    s.bodies.mass[i] = i == 3 ? 0.0 : 0.5 + 0.5 * unit(random);
    for (std::size_t c = 0; c < 3; ++c) {
      s.bodies.pos[c][i] = unit(random);
      s.bodies.vel[c][i] = unit(random);
    }
  }
  return s;
}

// The plain model of the pair sums: each target, each other source in index
// order, the term as documented in balance_pairs.h.
std::vector<double> plain_pair_sums(const InitialState& s) {
  const auto& b = s.bodies;
  const std::size_t n = b.size();
  std::vector<double> out(4 * n);
  for (std::size_t i = 0; i < n; ++i) {
    double ax = 0, ay = 0, az = 0, phi = 0;
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      const double dx = b.pos[0][j] - b.pos[0][i], dy = b.pos[1][j] - b.pos[1][i], dz = b.pos[2][j] - b.pos[2][i];
      const double d2 = (dx * dx + dy * dy) + dz * dz;
      const double s2 = b.mass[j] / (d2 * std::sqrt(d2));
      ax = ax + s2 * dx;
      ay = ay + s2 * dy;
      az = az + s2 * dz;
      phi = phi + s2 * d2;
    }
    out[4 * i] = ax;
    out[4 * i + 1] = ay;
    out[4 * i + 2] = az;
    out[4 * i + 3] = phi;
  }
  return out;
}

std::vector<PairPath> paths_here() {
  std::vector<PairPath> paths;
  for (PairPath p : {PairPath::scalar, PairPath::avx2, PairPath::avx512}) {
    if (inspect::pair_path_available(p)) paths.push_back(p);
  }
  return paths;
}

// Sizes below, at and above the lane widths (4, 8) and the block (64).
const std::size_t sizes[] = {2, 3, 4, 5, 7, 8, 9, 17, 63, 64, 65, 129};

TEST(PairSums, EveryPathGivesThePlainLoopsBitsForEveryRangeOfTargets) {
  for (std::size_t n : sizes) {
    const InitialState s = random_state(n, static_cast<unsigned>(n));
    const std::vector<double> plain = plain_pair_sums(s);
    const inspect::PairSources src{s.bodies.pos[0].data(), s.bodies.pos[1].data(), s.bodies.pos[2].data(),
                                   s.bodies.mass.data(), n};
    for (PairPath path : paths_here()) {
      // Ranges that start off a lane boundary and end short of one.
      for (std::size_t first : {std::size_t{0}, std::size_t{1}, n / 2}) {
        const std::size_t count = n - first;
        std::vector<double> ax(count), ay(count), az(count), phi(count);
        inspect::pair_sums(src, first, n, {ax.data(), ay.data(), az.data(), phi.data()}, path);
        for (std::size_t k = 0; k < count; ++k) {
          const std::size_t i = first + k;
          ASSERT_TRUE(same_bits(ax[k], plain[4 * i]) && same_bits(ay[k], plain[4 * i + 1]) &&
                      same_bits(az[k], plain[4 * i + 2]) && same_bits(phi[k], plain[4 * i + 3]))
              << "n " << n << " path " << static_cast<int>(path) << " first " << first << " target " << i;
        }
      }
    }
  }
}

void expect_same_bits(const inspect::BalanceResult& a, const inspect::BalanceResult& b, const std::string& what) {
  ASSERT_EQ(a.radial.size(), b.radial.size()) << what;
  for (std::size_t i = 0; i < a.radial.size(); ++i) {
    ASSERT_TRUE(same_bits(a.radial[i], b.radial[i]) && same_bits(a.tangential[i], b.tangential[i]))
        << what << ", body " << i;
  }
  EXPECT_TRUE(same_bits(a.kinetic, b.kinetic) && same_bits(a.potential, b.potential) &&
              same_bits(a.virial_ratio, b.virial_ratio) && same_bits(a.rate, b.rate))
      << what;
  EXPECT_EQ(a.worst_radial.body, b.worst_radial.body) << what;
  EXPECT_EQ(a.worst_tangential.body, b.worst_tangential.body) << what;
}

TEST(BodyBalance, SameBitsForEveryThreadCountBlockSizeAndPath) {
  const unsigned cpus = usable_cpu_count();
  for (std::size_t n : {std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{129}}) {
    const InitialState s = random_state(n, 7u + static_cast<unsigned>(n));
    inspect::BalanceOptions plain;
    plain.threads = 1;
    plain.path = PairPath::scalar;
    const inspect::BalanceResult reference = inspect::body_balance(s, 0, plain);
    // The potential energy of the plain model, summed in body order.
    const std::vector<double> sums = plain_pair_sums(s);
    double weighted = 0.0;
    for (std::size_t i = 0; i < n; ++i) weighted = weighted + s.bodies.mass[i] * sums[4 * i + 3];
    EXPECT_TRUE(same_bits(reference.potential, -0.5 * weighted));
    for (unsigned threads : {1u, 2u, cpus, cpus + 1}) {
      for (std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{63},
                                inspect::balance_block, inspect::balance_block + 1}) {
        for (PairPath path : paths_here()) {
          inspect::BalanceOptions options;
          options.threads = threads;
          options.block = block;
          options.path = path;
          expect_same_bits(reference, inspect::body_balance(s, 0, options),
                           "n " + std::to_string(n) + ", threads " + std::to_string(threads) + ", block " +
                               std::to_string(block) + ", path " + std::to_string(static_cast<int>(path)));
        }
      }
    }
  }
}

TEST(BodyBalance, ProgressCountsEveryBodyAndAStopRequestStops) {
  const InitialState s = random_state(300, 3);
  std::atomic<std::size_t> done{0};
  inspect::BalanceOptions options;
  options.bodies_done = &done;
  inspect::body_balance(s, 0, options);
  EXPECT_EQ(done.load(), 300u);
  StopToken stop;
  stop.request_stop();
  options.stop = &stop;
  EXPECT_THROW(inspect::body_balance(s, 0, options), WorkStopped);
}

// One ring of nbc bodies of mass m at radius 1 about a central body of mass
// `central`, rotating at the rate that balances it, tilted by `tilt` about x
// and then moved by `shift` (the whole set: the balance is judged about the
// barycentre, wherever it lies).
InitialState ring_state(std::size_t nbc, double tilt, double central, double shift) {
  InitialState s;
  auto& b = s.bodies;
  b.assign_zeros(nbc + 1);
  const double m = (1.0 - central) / static_cast<double>(nbc);
  long double sring = 0;
  for (std::size_t j = 1; j < nbc; ++j) sring += 0.25L / std::sin(static_cast<long double>(j) * M_PIl / nbc);
  const double rate = static_cast<double>(std::sqrt(central + m * sring));
  b.mass[0] = central;
  for (std::size_t c = 0; c < 3; ++c) b.pos[c][0] = shift;
  for (std::size_t j = 0; j < nbc; ++j) {
    const double a = 2.0 * M_PI * static_cast<double>(j) / static_cast<double>(nbc);
    const double x = std::cos(a), y = std::sin(a);
    b.mass[1 + j] = m;
    b.pos[0][1 + j] = x + shift;
    b.pos[1][1 + j] = std::cos(tilt) * y + shift;
    b.pos[2][1 + j] = std::sin(tilt) * y + shift;
    b.vel[0][1 + j] = -rate * y;
    b.vel[1][1 + j] = std::cos(tilt) * rate * x;
    b.vel[2][1 + j] = std::sin(tilt) * rate * x;
  }
  return s;
}

TEST(BodyBalance, ARingInBalanceHoldsEverywhereAndItsVirialRatioIsOne) {
  for (double tilt : {0.0, 0.4, -1.3}) {
    for (double shift : {0.0, 0.25}) {
      const InitialState s = ring_state(40, tilt, 0.9, shift);
      const inspect::BalanceResult r = inspect::body_balance(s, 1, {});
      EXPECT_TRUE(inspect::balance_holds(r, 1e-12)) << inspect::balance_report(r, "ring", "one", 1e-12, true);
      for (std::size_t i = 0; i < r.radial.size(); ++i) {
        EXPECT_LT(std::fabs(r.radial[i]), 1e-12) << i;
        EXPECT_LT(std::fabs(r.tangential[i]), 1e-12) << i;
      }
      EXPECT_NEAR(r.virial_ratio, 1.0, 1e-12);
      EXPECT_NEAR(r.axis[1], -std::sin(tilt), 1e-14);
      EXPECT_NEAR(r.axis[2], std::cos(tilt), 1e-14);
      EXPECT_NEAR(r.centre[0], shift, 1e-15);
      EXPECT_EQ(r.per_ring.size(), 1u);
      EXPECT_NEAR(r.per_ring[0].radius, 1.0, 1e-14);
    }
  }
}

TEST(BodyBalance, OneHeavierBodyIsFoundWithItsRing) {
  InitialState s = ring_state(40, 0.3, 0.9, 0.0);
  s.bodies.mass[11] *= 1.001;  // ring 1, body 12 in the file
  const inspect::BalanceResult r = inspect::body_balance(s, 2, {});  // two rings of 20
  EXPECT_FALSE(inspect::balance_holds(r, 1e-9));
  // Its neighbours feel it most, and they sit in ring 1 (bodies 2..21).
  EXPECT_GT(std::fabs(r.worst_radial.value), 1e-9);
  EXPECT_EQ(r.worst_radial.ring, statefile::ring_of_body(r.worst_radial.body, 20));
  EXPECT_EQ(r.worst_radial.ring, 1u);
  EXPECT_NE(r.worst_tangential.value, 0.0);
  const std::string report = inspect::balance_report(r, "s", "t", 1e-9, true);
  EXPECT_NE(report.find("NO: radial residual"), std::string::npos) << report;
}

TEST(BodyBalance, RingCountsThatDoNotDivideTheBodiesAreRefused) {
  const InitialState s = ring_state(6, 0.0, 0.5, 0.0);
  EXPECT_THROW(inspect::body_balance(s, 4, {}), std::invalid_argument);
  EXPECT_NO_THROW(inspect::body_balance(s, 3, {}));
  InitialState massless = s;
  for (double& m : massless.bodies.mass) m = 0.0;
  EXPECT_THROW(inspect::body_balance(massless, 0, {}), std::invalid_argument);
}

TEST(RingOfBody, CentralBodyThenRingsInOrder) {
  EXPECT_EQ(statefile::ring_of_body(0, 3), 0u);
  EXPECT_EQ(statefile::ring_of_body(1, 3), 1u);
  EXPECT_EQ(statefile::ring_of_body(3, 3), 1u);
  EXPECT_EQ(statefile::ring_of_body(4, 3), 2u);
  EXPECT_EQ(statefile::ring_of_body(7, 1), 7u);
}

}  // namespace
