// Parallel-for throughput of the job system against the same loop run serially, the cost of
// scheduling and completing one small job, and a road-cache-like spline sampling job.
#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>
#include <vector>

#include "engine/jobs/job_system.hpp"
#include "engine/splines/native_spline.hpp"
#include "engine/splines/spline.hpp"

using namespace engine;

namespace {

constexpr int kCount = 1 << 20;  // one million floats, 4 MiB each way

// Handles the half-open range [begin, end), so adjoining batches never touch the same element.
// __restrict promises that the arrays don't overlap, which lets the compiler vectorise the loop.
void Kernel(const float* __restrict in, float* __restrict out, int begin, int end) {
    for (int i = begin; i < end; ++i) out[i] = std::sqrt(in[i] * in[i] + 1.0f) * 0.5f + in[i];
}

std::vector<float> Input() {
    std::vector<float> v(kCount);
    // A repeating ramp from 0 to 976 * 0.25 = 244, the same on every run.
    for (int i = 0; i < kCount; ++i) v[static_cast<size_t>(i)] = static_cast<float>(i % 977) * 0.25f;
    return v;
}

void BM_SerialLoop(benchmark::State& state) {
    std::vector<float> in = Input(), out(kCount);
    for (auto _ : state) {
        Kernel(in.data(), out.data(), 0, kCount);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Eight bytes per element: one float read and one written.
    state.SetBytesProcessed(state.iterations() * kCount * 8);
}
BENCHMARK(BM_SerialLoop)->Unit(benchmark::kMicrosecond);

// Arg 0: threads (0 = all), arg 1: batch size.
void BM_ParallelFor(benchmark::State& state) {
    // Built outside the timed loop, so starting the threads isn't measured.
    JobSystem jobs(static_cast<int>(state.range(0)));
    const int batch = static_cast<int>(state.range(1));
    std::vector<float> in = Input(), out(kCount);
    const float* src = in.data();
    float* dst = out.data();
    for (auto _ : state) {
        // Captures raw pointers, since capturing the vectors by value would copy them. Complete
        // waits for every batch, so iterations never overlap and the arrays outlive the job.
        jobs.ScheduleParallelForBatch(kCount, batch, [src, dst](int b, int e) { Kernel(src, dst, b, e); }).Complete();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kCount * 8);
    state.counters["threads"] = jobs.ThreadCount();
}
// A batch of 4096 splits the input into 256 pieces; 64 makes 16384, which stresses scheduling, and
// 65536 only 16, which limits load balancing.
BENCHMARK(BM_ParallelFor)
    ->ArgsProduct({{1, 2, 4, 0}, {4096}})
    ->Args({0, 64})
    ->Args({0, 65536})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Per-index body through std::function: the form the terrain jobs use with batch 4096.
void BM_ParallelForPerIndex(benchmark::State& state) {
    JobSystem jobs(static_cast<int>(state.range(0)));
    std::vector<float> in = Input(), out(kCount);
    const float* src = in.data();
    float* dst = out.data();
    for (auto _ : state) {
        // Each call covers a single element, so the loop in Kernel can't be vectorised across
        // indices as it can in the batch form.
        jobs.ScheduleParallelFor(kCount, 4096, [src, dst](int i) { Kernel(src, dst, i, i + 1); }).Complete();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kCount * 8);
}
BENCHMARK(BM_ParallelForPerIndex)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Each iteration times two jobs. The second depends on the first and is completed before the next
// iteration, so the increments of x never run at the same time and need no atomic.
void BM_ScheduleAndComplete(benchmark::State& state) {
    JobSystem jobs(0);
    int x = 0;
    for (auto _ : state) {
        JobHandle a = jobs.Schedule([&x] { ++x; });
        jobs.Schedule([&x] { ++x; }, a).Complete();
    }
    benchmark::DoNotOptimize(x);
}
BENCHMARK(BM_ScheduleAndComplete)->Unit(benchmark::kMicrosecond)->UseRealTime();

// About one sample per unit along a 2000-unit wavy spline, batches of 64.
void BM_SplineCacheJob(benchmark::State& state) {
    JobSystem jobs(static_cast<int>(state.range(0)));
    Spline s;
    // Knots lie 100 apart in x and alternate between z = -30 and 30. The 90 degree turn about up
    // swings the z tangents onto the x axis, along the path.
    for (int i = 0; i <= 20; ++i)
        s.Add(BezierKnot({static_cast<float>(i) * 100.0f, 0, (i % 2) ? 30.0f : -30.0f}, {0, 0, -30}, {0, 0, 30},
                         Quaternion::AngleAxis(90, Vector3::Up())));
    NativeSpline ns(s);
    // The extra sample lets i / (n - 1) run from exactly 0 to exactly 1: a length of 2400.7 gives
    // n = 2401 and t = i / 2400.
    const int n = static_cast<int>(ns.GetLength()) + 1;
    std::vector<SplineSample> out(static_cast<size_t>(n));
    SplineSample* dst = out.data();
    for (auto _ : state) {
        // Each index writes only its own slot of the presized output, so the batches need no lock.
        jobs.ScheduleParallelFor(n, 64, [ns, dst, n](int i) {
            dst[i] = ns.Evaluate(static_cast<float>(i) / static_cast<float>(n - 1));
        }).Complete();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SplineCacheJob)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
