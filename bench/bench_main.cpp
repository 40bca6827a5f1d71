#include <benchmark/benchmark.h>

#include "support/program_allocator.hpp"

// The allocator tuned as the program's entry point tunes it, so that what a benchmark frees
// is handed back as the program hands it back.
int main(int argc, char** argv)
{
    brinkel::tune_program_allocator();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
