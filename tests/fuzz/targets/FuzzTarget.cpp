// One libFuzzer target; FUZZ_ENTRY names the reader it drives (see tests/fuzz/FuzzEntries.h).
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FUZZ_ENTRY({data, size});
    return 0;
}
