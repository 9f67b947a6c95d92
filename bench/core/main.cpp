#include <benchmark/benchmark.h>

#include "runtime/base/Log.h"

int main(int argc, char** argv) {
    rt::setLogToStderr(false); // every save logs a line; the terminal is not what is measured
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
