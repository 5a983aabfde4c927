// The body of a script block as project files and parameter sets bring it:
// loaded and run by the sandboxed runner with one input and one output pin of
// each type. The first byte picks the input values; the rest is the body.
// A fresh runner per input keeps runs independent of one another.

#include "support/FuzzSupport.h"

#include "controllogic/LuaScriptRunner.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzSupport::InputReader reader (data, size);
    const auto pick = reader.takeByte();
    size_t bodySize = 0;
    const auto* body = reader.take (size, bodySize);

    using Pin = LuaScriptRunner::Pin;
    using Type = LuaScriptRunner::PinType;
    const juce::uint8 bytes[] = { pick, 0x00, 0xff };

    const std::vector<Pin> inputs {
        { "1_Logic", Type::logic, (pick & 1) != 0 },
        { "2_Numeric", Type::numeric, (double) (juce::int8) pick / 4.0 },
        { "3_Binary", Type::binary, juce::var (juce::MemoryBlock (bytes, (size_t) (pick % 4))) },
    };

    std::vector<Pin> outputs { { "1_Logic", Type::logic, {} }, { "2_Numeric", Type::numeric, {} },
                               { "3_Binary", Type::binary, {} } };

    LuaScriptRunner runner;
    const auto text = FuzzSupport::toText (body, bodySize);
    const auto first = runner.run (text, inputs, outputs);

    // What a run leaves behind must not upset the next one on the same state.
    const auto second = runner.run (text, inputs, outputs);

    if (first.debugText.length() > runner.getLimits().debugCharacters
         || second.debugText.length() > runner.getLimits().debugCharacters)
        std::abort();

    return 0;
}
