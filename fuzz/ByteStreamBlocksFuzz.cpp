// The byte-stream blocks as device messages reach them: bytes of any length
// into the combiner, the two extractors and the byte "if" block, run by the
// runtime driver, with configurations of any value (offsets, widths and
// terminators as stored values and as parameter texts) and byte constants
// given as hexadecimal text.
// The first byte picks the block, the second its channels (1 to 8); then
// 9 bytes per channel give the stored configuration (From or variable flag,
// To or width as 32-bit numbers, the terminator). The rest is a list of
// steps: a source's new bytes, a parameter set with its text, or a round.

#include "support/ControlBlockFuzzing.h"

#include "schematic/XModulePresetValue.h"

namespace
{
    constexpr int byteConstant = 800400;
    constexpr int blockTypes[] = { 800402, 800401, 800408, 800403 };    // BCOMB, BEXTRA, BEXVAR, BIF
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
    const int typeID = blockTypes[reader.takeByte() % std::size (blockTypes)];
    const int channels = 1 + reader.takeByte() % 8;

    ControlBlockFuzzing::BlockRig rig (typeID, channels, byteConstant);

    if (! rig.isComplete())
        return 0;

    for (int j = 0; j < channels; ++j)
    {
        const auto channel = (juce::uint8) j;
        rig.tested->XsetCurrentValue (XModulePresetValue::makeKey (0, channel, 0, 2), takeInt32 (reader));
        rig.tested->XsetCurrentValue (XModulePresetValue::makeKey (0, channel, 0, 3), takeInt32 (reader));
        rig.tested->XsetCurrentValue (XModulePresetValue::makeKey (0, channel, 0, 4), (int) reader.takeByte());
    }

    rig.runSteps (reader, "BCONST_C", ControlBlockFuzzing::BlockRig::hexText);
    return 0;
}
