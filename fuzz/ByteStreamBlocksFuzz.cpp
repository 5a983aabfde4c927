// The byte-stream blocks as device messages reach them: bytes of any length
// into the combiner, the two extractors and the byte "if" block, run by the
// runtime driver, with configurations of any value (offsets, widths and
// terminators as stored values and as parameter texts) and byte constants
// given as hexadecimal text.
// The first byte picks the block, the second its channels (1 to 8); then
// 9 bytes per channel give the stored configuration (From or variable flag,
// To or width as 32-bit numbers, the terminator). The rest is a list of
// steps: a source's new bytes, a parameter set with its text, or a round.

#include "support/FuzzSupport.h"
#include "support/ModelFuzzing.h"

#include "controllogic/ControlSchematicRunner.h"
#include "controllogic/XControlLogicClasses.h"
#include "controllogic/XCTLCompilableComponent.h"
#include "model/XModelClasses.h"
#include "schematic/XModulePresetValue.h"
#include "schematic/XSchematicClasses.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace
{
    constexpr int byteConstant = 800400;
    constexpr int blockTypes[] = { 800402, 800401, 800408, 800403 };    // BCOMB, BEXTRA, BEXVAR, BIF

    juce::int32 takeInt32 (FuzzSupport::InputReader& reader)
    {
        juce::uint32 value = 0;

        for (int i = 0; i < 4; ++i)
            value = (value << 8) | reader.takeByte();

        return (juce::int32) value;
    }

    juce::String takeText (FuzzSupport::InputReader& reader)
    {
        size_t taken = 0;
        const auto* bytes = reader.take (reader.takeSize (64), taken);
        return FuzzSupport::toText (bytes, taken);
    }

    std::unique_ptr<XCTLCompilableComponent> makeBlock (int typeID, int channels, juce::uint16 componentID,
                                                        juce::uint16 dynamicID)
    {
        auto block = FuzzSupport::createObjectAs<XCTLCompilableComponent> (typeID);

        if (block != nullptr)
        {
            block->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, channels);
            block->XsetComponentID (componentID);
            block->setDynamicID (dynamicID);
        }

        return block;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();

    // This thread is the message thread the model expects.
    juce::MessageManager::getInstance();
    XregisterModelClasses();
    XregisterSchematicClasses();
    XregisterControlLogicClasses();
    FuzzSupport::loadShippedDefinitions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzSupport::InputReader reader (data, size);
    const int typeID = blockTypes[reader.takeByte() % std::size (blockTypes)];
    const int channels = 1 + reader.takeByte() % 8;

    auto tested = makeBlock (typeID, channels, 30, 100);

    if (tested == nullptr)
        return 0;

    // One byte constant per input, each feeding its own buffer from 2.
    std::vector<std::unique_ptr<XCTLCompilableComponent>> sources;
    const int numSources = tested->getNumBufferedInputs();

    for (int i = 0; i < numSources; ++i)
    {
        sources.push_back (makeBlock (byteConstant, 1, (juce::uint16) (10 + i), (juce::uint16) i));

        if (sources.back() == nullptr)
            return 0;

        sources.back()->setOutputBuffer (0, 2 + i);
        tested->setInputBuffer (i, 2 + i);
    }

    for (int o = 0; o < tested->getNumBufferedOutputs(); ++o)
        tested->setOutputBuffer (o, 2 + numSources + o);

    for (int j = 0; j < channels; ++j)
    {
        const auto channel = (juce::uint8) j;
        tested->XsetCurrentValue (XModulePresetValue::makeKey (0, channel, 0, 2), takeInt32 (reader));
        tested->XsetCurrentValue (XModulePresetValue::makeKey (0, channel, 0, 3), takeInt32 (reader));
        tested->XsetCurrentValue (XModulePresetValue::makeKey (0, channel, 0, 4), (int) reader.takeByte());
    }

    juce::Array<XCTLCompilableComponent*> blocks;

    for (auto& source : sources)
        blocks.add (source.get());

    blocks.add (tested.get());

    ControlSchematicRunner runner (blocks, 2 + numSources + tested->getNumBufferedOutputs(), {},
                                   [] { return juce::uint32 (0); });

    if (! runner.prepare().wasOk())
        return 0;

    const auto name = tested->XgetModuleDefinitionName();
    runner.runRound();

    while (! reader.isEmpty())
    {
        const auto step = reader.takeByte();

        switch (step % 3)
        {
            case 0:
            {
                // New bytes at one source, as hexadecimal text of raw bytes.
                const int n = numSources > 0 ? (step / 3) % numSources : 0;
                size_t taken = 0;
                const auto* bytes = reader.take (reader.takeSize (256), taken);
                runner.setParameter ("/CTL/BCONST_C/" + juce::String (10 + n) + "/9/0/0/0",
                                     juce::String::toHexString (bytes, (int) taken, 0));
                break;
            }

            case 1:
            {
                const auto channel = reader.takeByte();
                const auto parameter = reader.takeByte() % 8;
                runner.setParameter ("/CTL/" + name + "/30/0/" + juce::String (channel) + "/0/" + juce::String (parameter),
                                     takeText (reader));
                break;
            }

            default:
                runner.runRound();
                break;
        }
    }

    runner.runRound();
    runner.stop();
    return 0;
}
