// libFuzzer entry: changeRecord and addRecord over a fuzzed database file.
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzzing::Target& target = fuzzing::target("writes");
    return fuzzing::runOrTrap(target, data, size);
}
