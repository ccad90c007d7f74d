// Loading a part program of 1,000, 4,000 and 16,000 steps: the sample program's steps of every
// kind, their elements with them, over and over. The time per step stays the same at every
// length (the complexity fit says O(N)).

#include "boundset.h"
#include "programfile.h"
#include "sampleprogram.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

std::string ProgramText(int steps) {
    TBoundSet bound{400, 300};
    const TProgramFile sample = sampleprogram::Program(bound.set);
    TProgramFile program;
    for (int i = 0; i < steps; ++i)
        program.Steps.push_back(sample.Steps[static_cast<std::size_t>(i) % sample.Steps.size()]);
    std::ostringstream out;
    WriteProgram(out, program);
    return out.str();
}

void BM_LoadProgram(benchmark::State& state) {
    const std::string text = ProgramText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::istringstream in(text);
        TProgramFile program;
        int faultLine = 0;
        if (!ReadProgram(in, program, faultLine)) state.SkipWithError("the program did not read");
        benchmark::DoNotOptimize(program.Steps.data());
    }
    state.SetComplexityN(state.range(0));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["per_step"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadProgram)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
