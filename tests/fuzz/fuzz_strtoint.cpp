// Feeds every input to the integer conversion and to the grammar written out in
// IntegerGrammar.h; any disagreement in acceptance, value or error message aborts.

#include "IntegerGrammar.h"
#include "core/Exception.h"
#include "core/StrToInt.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void disagree(const std::string& input, const char* what)
{
    std::fprintf(stderr, "StrToInt disagrees with the grammar (%s) on %zu bytes: \"", what, input.size());
    // Taken as unsigned so that byte 0xE9 prints as \xE9; a negative char would be widened and
    // print as \xFFFFFFE9.
    for (const unsigned char c : input)
        std::fprintf(stderr, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
    std::fprintf(stderr, "\"\n");
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built from pointer and size, since the fuzzer's input has no terminator and may hold zero
    // bytes.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> expected = IntegerGrammar::parse(input);
    // Only EConvertError counts as a rejection; an exception of an unrelated type leaves this
    // function and ends the run.
    try {
        const int value = StrToInt(input);
        if (!expected)
            disagree(input, "accepted what the grammar rejects");
        // disagree does not return, so expected holds a value by now.
        if (value != *expected)
            disagree(input, "wrong value");
    } catch (const EConvertError& error) {
        if (expected)
            disagree(input, "rejected what the grammar accepts");
        if (error.Message() != IntegerGrammar::errorMessage(input))
            disagree(input, "wrong error message");
    }
    return 0;
}
