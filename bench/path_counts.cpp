// How often each path of the kernels is taken on the largest case (1000
// circles of 1000 bodies, laid out as a run lays them out): every base b of
// the matrix's 10^9 terms, and with distinct offsets (1e-4 k) every cosine,
// through the batch the CPU runs, as the matrix calls it (spans of 64, the
// body's own term left out). Prints the lanes each batch decided and those
// left to the slower path: the C library's pow (default build), the exact
// fallback (portable build), the scalar cosine (portable build). The C
// library's share is counted on the margins of both of its code paths.
//   build-bench/bench/path_counts [ncirc] [nbc]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "equilibrium/circle_layout.h"
#include "equilibrium/constants.h"
#include "equilibrium/matrix_build.h"
#include "equilibrium/scales.h"
#include "mathfn/cpu_features.h"
#include "mathfn/cr_sincos.h"
#include "mathfn/pow_threehalf.h"
#include "mathfn/simd_batches.h"
#include "model/run_state.h"

namespace {

using namespace tembrix;

using Batch = std::uint64_t (*)(const double*, double*, int);

// The widest batches this CPU runs (x86-64 with AVX2 at least).
struct Batches {
  Batch pow_library;      // margins of the C library's plain path
  Batch pow_library_fma;  // margins of its fused multiply-add path
  Batch cos;
};

Batches batches_of_cpu() {
  namespace d = pmath::detail;
  if (pmath::cpu::has_avx512()) {
    return {d::avx512::pow_threehalf_batch, d::avx512::pow_threehalf_fma_library_batch, d::avx512::cos_batch};
  }
  if (pmath::cpu::has_avx2_fma()) {
    return {d::avx2::pow_threehalf_batch, d::avx2::pow_threehalf_fma_library_batch, d::avx2::cos_batch};
  }
  std::fprintf(stderr, "path_counts: this CPU has no vector path to count\n");
  std::exit(1);
}

const Batches batches = batches_of_cpu();

struct Counts {
  std::uint64_t terms = 0;
  std::uint64_t library_undecided = 0;  // default build: to the C library's pow, its plain path
  std::uint64_t library_fma_undecided = 0;  // default build: to the C library's pow, its FMA path
  std::uint64_t tight_undecided = 0;    // portable build: to the exact power
};

// The bases of row i against circle k: c = cos(delta) rho, b = rho^2 + 1 - 2c.
void count_circle(const double* cosines, double rho, int from, int nbc, Counts& counts) {
  double b[64];
  double out[64];
  for (int j0 = from; j0 <= nbc; j0 += 64) {
    const int n = std::min(64, nbc - j0 + 1);
    for (int k = 0; k < n; ++k) {
      const double c = cosines[j0 + k] * rho;
      b[k] = ((rho * rho) + 1.0) - (c * 2.0);
    }
    counts.terms += static_cast<std::uint64_t>(n);
    // The default build's batch on the library margin, then the portable one's.
    counts.library_undecided += static_cast<std::uint64_t>(__builtin_popcountll(batches.pow_library(b, out, n)));
    counts.library_fma_undecided +=
        static_cast<std::uint64_t>(__builtin_popcountll(batches.pow_library_fma(b, out, n)));
    counts.tight_undecided += static_cast<std::uint64_t>(__builtin_popcountll(pmath::try_pow_threehalf_tight_n(b, out, n)));
  }
}

void count_paths(int ncirc, int nbc) {
  RunState s;
  set_fixed_names(s);
  s.params.ncirc = ncirc;
  s.params.nbc = nbc;
  s.params.drad = 1.0;
  s.params.omtot = 2.0e30;
  s.params.fcen = 0.99;
  s.params.iphase = 1;
  s.params.period = 1.0;
  s.params.eps = 1e-12;
  s.params.maxit = 100;
  s.allocate_tables();
  set_constants(s);
  lay_out_circles(s);
  set_scales(s);
  std::printf("CPU: avx512 %d, avx2+fma %d\n", pmath::cpu::has_avx512(), pmath::cpu::has_avx2_fma());
  for (const bool distinct : {false, true}) {
    Counts counts;
    std::uint64_t cos_terms = 0;
    std::uint64_t cos_undecided = 0;
    std::vector<double> cosines(static_cast<std::size_t>(nbc) + 1);
    std::vector<double> fast(static_cast<std::size_t>(nbc) + 1);
    // The offsets as a phase file gives them, then the whole angle table.
    for (int k = 1; k <= ncirc; ++k) s.circles.phi(k, 1) = distinct ? 1e-4 * k : 0.0;
    fill_angle_table(s);
    for (int i = 1; i <= ncirc; ++i) {
      const double own = s.circles.phi(i, 1);
      for (int k = 1; k <= ncirc; ++k) {
        // Aligned circles share their angles: one circle's cosines serve all.
        if (distinct || k == 1) {
          for (int j = 1; j <= nbc; ++j) cosines[static_cast<std::size_t>(j)] = s.circles.phi(k, j) - own;
          if (distinct) {
            const int from = k == i ? 2 : 1;
            for (int j = from; j <= nbc; j += 64) {
              const int n = std::min(64, nbc - j + 1);
              cos_terms += static_cast<std::uint64_t>(n);
              cos_undecided += static_cast<std::uint64_t>(
                  __builtin_popcountll(batches.cos(cosines.data() + j, fast.data() + j, n)));
            }
          }
          pmath::cr_cos_n(cosines.data() + 1, cosines.data() + 1, nbc);
        }
        const double rho = s.circles.rad(k) / s.circles.rad(i);
        count_circle(cosines.data(), rho, k == i ? 2 : 1, nbc, counts);
      }
    }
    const double t = static_cast<double>(counts.terms);
    std::printf("%s offsets: %llu terms; x^1.5 to the C library (default build) %llu (%.4f %%) where it runs its "
                "plain path, %llu (%.4f %%) where it runs its FMA path%s; to the exact power (portable build) %llu "
                "(%.3g %%)",
                distinct ? "distinct" : "aligned", static_cast<unsigned long long>(counts.terms),
                static_cast<unsigned long long>(counts.library_undecided), 100.0 * static_cast<double>(counts.library_undecided) / t,
                static_cast<unsigned long long>(counts.library_fma_undecided),
                100.0 * static_cast<double>(counts.library_fma_undecided) / t,
                pmath::cpu::libc_pow_has_fma() ? " (this process's)" : "",
                static_cast<unsigned long long>(counts.tight_undecided), 100.0 * static_cast<double>(counts.tight_undecided) / t);
    if (distinct) {
      std::printf("; cosines %llu, left by the batch to the scalar cosine %llu (%.3g %%)",
                  static_cast<unsigned long long>(cos_terms), static_cast<unsigned long long>(cos_undecided),
                  100.0 * static_cast<double>(cos_undecided) / static_cast<double>(cos_terms));
    }
    std::printf("\n");
  }
}

}  // namespace

// The layout writes its files (the phase file) to the working directory: it
// runs in a scratch one.
int main(int argc, char** argv) {
  const int ncirc = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int nbc = argc > 2 ? std::atoi(argv[2]) : 1000;
  std::string scratch = (std::filesystem::temp_directory_path() / "path-counts-XXXXXX").string();
  if (!::mkdtemp(scratch.data())) {
    std::perror("path_counts: scratch folder");
    return 1;
  }
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(scratch);
  count_paths(ncirc, nbc);
  std::filesystem::current_path(home);
  std::filesystem::remove_all(scratch);
}
