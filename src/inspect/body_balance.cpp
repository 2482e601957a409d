/*
 * Measures how far each body of an initial state is from balancing its pull against a rigid
 * rotation, together with the state's energies and virial ratio. body_balance runs in fixed
 * stages. They are: the barycentre and its drift, then angular momentum and kinetic energy in the
 * rest frame, then the axis, inertia and rate, then the pair sums in blocks over the work pool,
 * and last the residuals and worst-body tracking in body order. Each stage needs the previous
 * ones: the axis needs the centre, and the residuals need the rate and the innermost distance.
 */
#include "inspect/body_balance.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "statefile/body_ring.h"

namespace tembrix::inspect {

namespace {

using Vec = std::array<double, 3>;

Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec scaled(const Vec& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double dot(const Vec& a, const Vec& b) { return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]; }
double norm(const Vec& a) { return std::sqrt(dot(a, a)); }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The residual a / scale, a NaN for 0/0 left out: a zero miss on a zero scale
// (no rotation, nothing pulling) is no miss, a nonzero one an infinite one.
double relative(double miss, double scale) {
  // Example: miss 0.3 on scale 2 gives 0.15; miss 0 on scale 0 gives 0; miss -1 on scale 0 gives
  // -infinity.
  if (scale > 0.0) return miss / scale;
  if (miss == 0.0) return 0.0;
  return miss > 0.0 ? HUGE_VAL : -HUGE_VAL;
}

// The worst residual seen so far: the larger magnitude, a NaN above all, the
// earlier body on a tie.
struct Tracker {
  WorstBody worst;
  bool any = false;
  void take(double value, std::size_t body, std::size_t ring) {
    bool worse = true;
    if (any && std::isnan(worst.value)) {
      worse = false;
    } else if (any && !std::isnan(value)) {
      worse = std::fabs(value) > std::fabs(worst.value);
    }
    if (worse) worst = {value, body, ring};
    any = true;
  }
};

}  // namespace

BalanceResult body_balance(const statefile::InitialState& state, std::size_t rings, const BalanceOptions& options) {
  const statefile::StateBodies& b = state.bodies;
  const std::size_t n = b.size();
  // With 101 bodies and 4 rings, 100 % 4 = 0 gives 25 bodies a ring; 3 rings would throw, as would
  // any ring count with fewer than two bodies.
  if (rings > 0 && (n < 2 || (n - 1) % rings != 0)) {
    throw std::invalid_argument(std::to_string(rings) + " rings do not divide the state's " +
                                std::to_string(n > 0 ? n - 1 : 0) + " bodies after the central body");
  }
  if (options.block == 0) throw std::invalid_argument("the balance's block size must be at least 1");
  BalanceResult r;
  r.rings = rings;
  r.bodies_per_ring = rings > 0 ? (n - 1) / rings : 0;
  const auto position = [&](std::size_t i) { return Vec{b.pos[0][i], b.pos[1][i], b.pos[2][i]}; };
  const auto velocity = [&](std::size_t i) { return Vec{b.vel[0][i], b.vel[1][i], b.vel[2][i]}; };

  // The barycentre and its velocity, every sum in body order.
  double mass = 0.0;
  Vec moment{}, momentum{};
  for (std::size_t i = 0; i < n; ++i) {
    const double m = b.mass[i];
    mass = mass + m;
    for (std::size_t c = 0; c < 3; ++c) {
      moment[c] = moment[c] + m * b.pos[c][i];
      momentum[c] = momentum[c] + m * b.vel[c][i];
    }
  }
  // A total of exactly zero, for instance positive and negative masses cancelling, leaves nothing
  // to divide by for the centre.
  if (!(mass != 0.0)) throw std::invalid_argument("the bodies' masses sum to zero: the state has no barycentre");
  const Vec centre = scaled(moment, 1.0 / mass);
  const Vec drift = scaled(momentum, 1.0 / mass);
  r.centre = centre;

  // Angular momentum and kinetic energy in the barycentre's rest frame.
  Vec angular{};
  double twice_kinetic = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double m = b.mass[i];
    const Vec d = sub(position(i), centre);
    const Vec v = sub(velocity(i), drift);
    const Vec l = cross(d, v);
    for (std::size_t c = 0; c < 3; ++c) angular[c] = angular[c] + m * l[c];
    twice_kinetic = twice_kinetic + m * dot(v, v);
  }
  r.angular_momentum = angular;
  r.kinetic = 0.5 * twice_kinetic;
  const double lnorm = norm(angular);
  // A zero angular momentum falls back to +z; the rate then comes out 0.
  const Vec axis = lnorm > 0.0 ? scaled(angular, 1.0 / lnorm) : Vec{0.0, 0.0, 1.0};
  r.axis = axis;

  // Each body's offset from the axis, the moment of inertia about it, and the
  // least distance from it of any body but the first.
  std::vector<Vec> across(n);
  r.distance.resize(n);
  double inertia = 0.0;
  double inner = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec d = sub(position(i), centre);
    // Subtracting the component along the axis leaves the perpendicular offset: d = (3, 4, 5) with
    // axis +z gives (3, 4, 0) and distance 5.
    across[i] = sub(d, scaled(axis, dot(d, axis)));
    r.distance[i] = norm(across[i]);
    inertia = inertia + b.mass[i] * dot(across[i], across[i]);
    // Body 0 is left out of the inner distance. With a single body, inner stays 0.
    if (i == 1 || (i > 1 && r.distance[i] < inner)) inner = r.distance[i];
  }
  // All bodies on the axis give zero inertia and a rate of 0 rather than a division by zero.
  r.rate = inertia > 0.0 ? lnorm / inertia : 0.0;
  const double rate2 = r.rate * r.rate;

  // The pull and potential of every body, blocks of bodies over the pool.
  std::vector<double> ax(n), ay(n), az(n), phi(n);
  const PairSources sources{b.pos[0].data(), b.pos[1].data(), b.pos[2].data(), b.mass.data(), n};
  // Rounded up: 130 bodies in blocks of 64 give 3 blocks, covering 0..63, 64..127 and 128..129.
  const std::size_t blocks = (n + options.block - 1) / options.block;
  // Each block writes its own slice of ax, ay, az and phi. Each target's whole sum is done inside
  // one call, so splitting over threads cannot change its bits.
  run_indexed(blocks, {options.threads, options.stop}, [&](std::size_t block, unsigned) {
    const std::size_t first = block * options.block;
    const std::size_t last = std::min(n, first + options.block);
    pair_sums(sources, first, last, {ax.data() + first, ay.data() + first, az.data() + first, phi.data() + first},
              options.path);
    // Relaxed order suffices: the counter only reports progress and guards no data.
    if (options.bodies_done != nullptr) options.bodies_done->fetch_add(last - first, std::memory_order_relaxed);
  });

  // Potential energy and the residuals, in body order.
  double weighted = 0.0;
  r.radial.resize(n);
  r.tangential.resize(n);
  r.per_ring.resize(rings);
  Tracker worst_radial, worst_tangential;
  std::vector<Tracker> ring_radial(rings), ring_tangential(rings);
  for (std::size_t i = 0; i < n; ++i) {
    // Each pair enters phi of both its bodies, hence the -0.5 applied below.
    weighted = weighted + b.mass[i] * phi[i];
    const Vec a{ax[i], ay[i], az[i]};
    const double dist = r.distance[i];
    // Example: rate 2 and inner 1 give the central body at distance 0 a scale of 4 * 1 = 4 instead
    // of 0.
    const double scale = rate2 * std::max(dist, inner);
    double radial = 0.0, tangential = 0.0;
    if (dist > 0.0) {
      const Vec out = scaled(across[i], 1.0 / dist);
      const Vec forward = cross(axis, out);
      // miss = a + rate2 * dist * out. At rate 1 and R = 1, a pull of -1.1 out gives miss -0.1 out
      // and radial +0.1, meaning the pull is too strong.
      const Vec miss = sub(a, scaled(out, -(rate2 * dist)));
      radial = relative(-dot(miss, out), scale);
      tangential = relative(dot(miss, forward), scale);
    } else {
      // Only the pull across the axis counts here; the tangential residual stays 0 because a body
      // on the axis has no direction of motion.
      radial = relative(norm(sub(a, scaled(axis, dot(a, axis)))), scale);
    }
    r.radial[i] = radial;
    r.tangential[i] = tangential;
    // Ring 0 marks the central body or unknown rings and takes no per-ring row.
    const std::size_t ring = rings > 0 ? statefile::ring_of_body(i, r.bodies_per_ring) : 0;
    worst_radial.take(radial, i, ring);
    worst_tangential.take(tangential, i, ring);
    if (ring > 0) {
      // Bodies arrive in index order, so the first one taken for a ring sets its radius.
      if (!ring_radial[ring - 1].any) r.per_ring[ring - 1].radius = dist;
      ring_radial[ring - 1].take(radial, i, ring);
      ring_tangential[ring - 1].take(tangential, i, ring);
    }
  }
  r.worst_radial = worst_radial.worst;
  r.worst_tangential = worst_tangential.worst;
  for (std::size_t k = 0; k < rings; ++k) {
    r.per_ring[k].radial = ring_radial[k].worst;
    r.per_ring[k].tangential = ring_tangential[k].worst;
  }
  r.potential = -0.5 * weighted;
  // The absolute value makes the ratio positive, as W is negative for positive masses.
  r.virial_ratio = 2.0 * r.kinetic / std::fabs(r.potential);
  return r;
}

}  // namespace tembrix::inspect
