// The conversion, feedback and store blocks as device and network data reach
// them: bytes of any length into the byte-stream converters, feedback and
// store, numbers of any text into the numeric ones, run by the runtime driver,
// with module parameters of any value (data types, swap flags, decimals and
// widths as stored values and as parameter texts).
// The first byte picks the block, the second its channels (1 to 8); then
// three 32-bit numbers give the stored module parameters 2 to 4 and one more
// the initial or stored value of every channel. The rest is a list of steps:
// a source's new value, a parameter set with its text, or a round.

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
    const auto type = blockTypes[reader.takeByte() % std::size (blockTypes)];
    const int channels = 1 + reader.takeByte() % 8;

    auto tested = makeBlock (type.typeID, channels, 30, 100);

    if (tested == nullptr)
        return 0;

    // One constant per input, each feeding its own buffer from 2.
    const int sourceType = type.takesBytes ? byteConstant : numericConstant;
    const juce::String sourceName (type.takesBytes ? "BCONST_C" : "NCONST_C");
    std::vector<std::unique_ptr<XCTLCompilableComponent>> sources;
    const int numSources = tested->getNumBufferedInputs();

    for (int i = 0; i < numSources; ++i)
    {
        sources.push_back (makeBlock (sourceType, 1, (juce::uint16) (10 + i), (juce::uint16) i));

        if (sources.back() == nullptr)
            return 0;

        sources.back()->setOutputBuffer (0, 2 + i);
        tested->setInputBuffer (i, 2 + i);
    }

    for (int o = 0; o < tested->getNumBufferedOutputs(); ++o)
        tested->setOutputBuffer (o, 2 + numSources + o);

    for (juce::uint8 parameter = 2; parameter <= 4; ++parameter)
        tested->XsetCurrentValue (XModulePresetValue::makeKey (0, 255, 0, parameter), takeInt32 (reader));

    const auto setting = takeInt32 (reader);

    for (int j = 0; j < channels; ++j)
    {
        tested->XsetCurrentValue (XModulePresetValue::makeKey (0, (juce::uint8) j, 0, 2), setting);
        tested->XsetCurrentValue (XModulePresetValue::makeKey (5, (juce::uint8) j, 0, 2), setting);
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
                // A source's new value: raw bytes as hexadecimal text, or a number's text.
                const int n = numSources > 0 ? (step / 3) % numSources : 0;
                size_t taken = 0;
                const auto* bytes = reader.take (reader.takeSize (256), taken);
                const auto text = type.takesBytes ? juce::String::toHexString (bytes, (int) taken, 0)
                                                  : FuzzSupport::toText (bytes, taken);
                runner.setParameter ("/CTL/" + sourceName + "/" + juce::String (10 + n) + "/9/0/0/0", text);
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
