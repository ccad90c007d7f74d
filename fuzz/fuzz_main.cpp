// One libFuzzer program: the entry named by TAVRO_FUZZ_ENTRY (a function of entries.h).
#include "entries.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tavro::fuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavro::fuzz::TAVRO_FUZZ_ENTRY(data, size);
    return 0;
}
