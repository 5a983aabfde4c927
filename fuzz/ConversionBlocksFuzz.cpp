// The conversion, feedback and store blocks as device and network data reach
// them: bytes of any length into the byte-stream converters, feedback and
// store, numbers of any text into the numeric ones, run by the runtime driver,
// with module parameters of any value (data types, swap flags, decimals and
// widths as stored values and as parameter texts).
// The first byte picks the block, the second its channels (1 to 8); then
// three 32-bit numbers give the stored module parameters 2 to 4 and one more
// the initial or stored value of every channel. The rest is a list of steps:
// a source's new value, a parameter set with its text, or a round.

#include "support/ControlBlockFuzzing.h"

#include "schematic/XModulePresetValue.h"

namespace
{
    constexpr int numericConstant = 800300;
    constexpr int byteConstant = 800400;

    struct BlockType
    {
        int typeID;
        bool takesBytes;
    };

    constexpr BlockType blockTypes[] = {
        { 800501, false }, { 800502, false }, { 800503, false }, { 800504, false }, { 800505, false },   // LTON to NTOBS
        { 800506, true }, { 800507, true }, { 800508, true },                                           // BTOL, BTON, BSTON
        { 800600, false }, { 800601, false }, { 800602, true },                                         // LFB, NFB, BFB
        { 800603, false }, { 800604, false }, { 800605, true },                                         // LSTORE, NSTORE, BSTORE
    };
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    ControlBlockFuzzing::prepareProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using ControlBlockFuzzing::takeInt32;

    FuzzSupport::InputReader reader (data, size);
    const auto type = blockTypes[reader.takeByte() % std::size (blockTypes)];
    const int channels = 1 + reader.takeByte() % 8;

    ControlBlockFuzzing::BlockRig rig (type.typeID, channels, type.takesBytes ? byteConstant : numericConstant);

    if (! rig.isComplete())
        return 0;

    for (juce::uint8 parameter = 2; parameter <= 4; ++parameter)
        rig.tested->XsetCurrentValue (XModulePresetValue::makeKey (0, 255, 0, parameter), takeInt32 (reader));

    const auto setting = takeInt32 (reader);

    for (int j = 0; j < channels; ++j)
    {
        rig.tested->XsetCurrentValue (XModulePresetValue::makeKey (0, (juce::uint8) j, 0, 2), setting);
        rig.tested->XsetCurrentValue (XModulePresetValue::makeKey (5, (juce::uint8) j, 0, 2), setting);
    }

    // A source's new value: raw bytes as hexadecimal text, or a number's text.
    if (type.takesBytes)
        rig.runSteps (reader, "BCONST_C", ControlBlockFuzzing::BlockRig::hexText);
    else
        rig.runSteps (reader, "NCONST_C", FuzzSupport::toText);

    return 0;
}
