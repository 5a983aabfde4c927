#pragma once

// What the control-block fuzz targets share: the process set-up, the readers
// of numbers and texts, and a rig that runs one tested block behind one
// constant per input through the runtime driver, as the input's steps say.

#include "support/FuzzSupport.h"
#include "support/ModelFuzzing.h"

#include "controllogic/ControlSchematicRunner.h"
#include "controllogic/XControlLogicClasses.h"
#include "controllogic/XCTLCompilableComponent.h"
#include "model/XModelClasses.h"
#include "schematic/XSchematicClasses.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

namespace ControlBlockFuzzing
{
    /** Quiet logs, this thread as the message thread, the block classes and
        the shipped definitions. */
    inline void prepareProcess()
    {
        FuzzSupport::prepareQuietProcess();
        juce::MessageManager::getInstance();
        XregisterModelClasses();
        XregisterSchematicClasses();
        XregisterControlLogicClasses();
        FuzzSupport::loadShippedDefinitions();
    }

    /** Four bytes, big-endian. */
    inline juce::int32 takeInt32 (FuzzSupport::InputReader& reader)
    {
        juce::uint32 value = 0;

        for (int i = 0; i < 4; ++i)
            value = (value << 8) | reader.takeByte();

        return (juce::int32) value;
    }

    /** Up to 64 bytes as text. */
    inline juce::String takeText (FuzzSupport::InputReader& reader)
    {
        size_t taken = 0;
        const auto* bytes = reader.take (reader.takeSize (64), taken);
        return FuzzSupport::toText (bytes, taken);
    }

    inline std::unique_ptr<XCTLCompilableComponent> makeBlock (int typeID, int channels, juce::uint16 componentID,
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

    /** The tested block (component 30, dynamic ID 100) and one constant of the
        source type per input (components from 10), each feeding its own
        buffer from 2; the tested block's outputs on the buffers after them. */
    struct BlockRig
    {
        BlockRig (int typeID, int channels, int sourceTypeID)
            : tested (makeBlock (typeID, channels, 30, 100))
        {
            if (tested == nullptr)
                return;

            const int numSources = tested->getNumBufferedInputs();

            for (int i = 0; i < numSources; ++i)
            {
                sources.push_back (makeBlock (sourceTypeID, 1, (juce::uint16) (10 + i), (juce::uint16) i));

                if (sources.back() == nullptr)
                {
                    tested.reset();
                    return;
                }

                sources.back()->setOutputBuffer (0, 2 + i);
                tested->setInputBuffer (i, 2 + i);
            }

            for (int o = 0; o < tested->getNumBufferedOutputs(); ++o)
                tested->setOutputBuffer (o, 2 + numSources + o);
        }

        bool isComplete() const noexcept        { return tested != nullptr; }

        /** Runs a round, then the steps the rest of the input gives (a
            source's new value, written by sourceText; one of the tested
            block's parameters with a text; a round), then a last round. */
        void runSteps (FuzzSupport::InputReader& reader, const juce::String& sourceName,
                       const std::function<juce::String (const uint8_t*, size_t)>& sourceText)
        {
            juce::Array<XCTLCompilableComponent*> blocks;

            for (auto& source : sources)
                blocks.add (source.get());

            blocks.add (tested.get());
            const int numSources = (int) sources.size();

            ControlSchematicRunner runner (blocks, 2 + numSources + tested->getNumBufferedOutputs(), {},
                                           [] { return juce::int64 (0); });

            if (! runner.prepare().wasOk())
                return;

            const auto name = tested->XgetModuleDefinitionName();
            runner.runRound();

            while (! reader.isEmpty())
            {
                const auto step = reader.takeByte();

                if (step % 3 == 0)
                {
                    const int n = numSources > 0 ? (step / 3) % numSources : 0;
                    size_t taken = 0;
                    const auto* bytes = reader.take (reader.takeSize (256), taken);
                    runner.setParameter ("/CTL/" + sourceName + "/" + juce::String (10 + n) + "/9/0/0/0",
                                         sourceText (bytes, taken));
                }
                else if (step % 3 == 1)
                {
                    const auto channel = reader.takeByte();
                    const auto parameter = reader.takeByte() % 8;
                    runner.setParameter ("/CTL/" + name + "/30/0/" + juce::String (channel) + "/0/" + juce::String (parameter),
                                         takeText (reader));
                }
                else
                {
                    runner.runRound();
                }
            }

            runner.runRound();
            runner.stop();
        }

        /** A source's new value as hexadecimal text of its raw bytes. */
        static juce::String hexText (const uint8_t* bytes, size_t size)
        {
            return juce::String::toHexString (bytes, (int) size, 0);
        }

        std::unique_ptr<XCTLCompilableComponent> tested;
        std::vector<std::unique_ptr<XCTLCompilableComponent>> sources;
    };
}
