// libFuzzer entry: loadSchools over a fuzzed school list file.
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzzing::Target& target = fuzzing::target("schools");
    return fuzzing::runOrTrap(target, data, size);
}
