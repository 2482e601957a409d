// The pair sums with four targets in the lanes of AVX2 registers; built with
// -mavx2 -mfma and called only on a CPU that has
// them (balance_pairs.cpp).
#include "inspect/balance_pairs.h"
#include "mathfn/simd_lanes.h"

namespace tembrix::inspect::detail {

#include "inspect/balance_pairs_lanes.inc"

void pair_sums_avx2(const PairSources& src, std::size_t first, std::size_t last, const PairSums& out) {
  lane_sums(src, first, last, out);
}

}  // namespace tembrix::inspect::detail
