// libFuzzer entry: readHeader, headerIsValid and passwordMatches over fuzzed bytes.
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzzing::Target& target = fuzzing::target("header");
    return fuzzing::runOrTrap(target, data, size);
}
