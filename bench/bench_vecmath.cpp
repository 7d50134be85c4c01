/*
 * Micro-benchmarks of the geometry types: storing Ext values into Scalar, summing Scalar back into
 * Ext, a cross product then normalization, and a linear combination written into its own input.
 */
#include "geometry/VecMath.h"

#include <benchmark/benchmark.h>

#include <vector>

// Stores of varied values: the calculation stores millions of them.
static void BM_ScalarStore(benchmark::State& state)
{
  std::vector<Ext> values(4096);
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = (Ext(i) - 2048.0L) * 0.0137L + 1e-7L * Ext(i * i);
  std::vector<Scalar> out(values.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < values.size(); ++i)
      out[i] = values[i];
    benchmark::DoNotOptimize(out.data());
    // Forces the stores into out to count as visible, so the copy loop cannot be dropped.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}
BENCHMARK(BM_ScalarStore);

static void BM_ScalarLoad(benchmark::State& state)
{
  std::vector<Scalar> values(4096);
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = (Ext(i) - 2048.0L) * 0.0137L;
  for (auto _ : state) {
    Ext sum = 0;
    for (const Scalar& s : values)
      sum += s;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}
BENCHMARK(BM_ScalarLoad);

static void BM_VecCrossNormalize(benchmark::State& state)
{
  tVector a{0.3L, 1.7L, -2.2L}, b{1.1L, -0.4L, 0.9L}, r;
  for (auto _ : state) {
    VecCross(a, b, r);
    VecNormalize(r);
    benchmark::DoNotOptimize(r);
    // Nudging a each pass keeps the inputs changing, so the cross product cannot be hoisted out of
    // the loop.
    a.x = Ext(a.x) + 1e-6L;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VecCrossNormalize);

static void BM_VecLinComb(benchmark::State& state)
{
  tVector a{0.3L, 1.7L, -2.2L}, b{1.1L, -0.4L, 0.9L};
  Scalar s = 0.5L, t = 1.25L;
  for (auto _ : state) {
    VecLinComb(a, b, s, t, a);
    benchmark::DoNotOptimize(a);
    // VecLinComb writes into a, so a is reset to give every pass the same inputs.
    a = tVector{0.3L, 1.7L, -2.2L};
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VecLinComb);

BENCHMARK_MAIN();
