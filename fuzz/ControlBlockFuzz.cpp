// A control-logic block as outside files and peers bring it: the block's
// element of a project or schematic file (its compile position and IO-buffer
// numbers, points, values and binding elements), read through the real block
// base and the shipped block definitions; then saved, cloned, and run for one
// round by the runtime driver, whose arrays the buffer numbers index; and an
// external set of a target path handed to that driver.
// The first byte picks the block among the shipped blocks, the second its
// input channels (low six bits), the third the driver's largest buffer number.
// The rest is the element text, up to a zero byte, then the target path.

#include "support/FuzzSupport.h"
#include "support/ModelFuzzing.h"

#include "controllogic/ControlSchematicRunner.h"
#include "controllogic/XCTLCompilableComponent.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XModelClasses.h"
#include "model/XObjectClassRegistry.h"
#include "model/XTypeIdentifiers.h"
#include "schematic/XSchematicClasses.h"

#include <juce_events/juce_events.h>

namespace
{
    /** A block that passes each input's value to the output of the same
        number, as the block classes write their outputs. */
    class FuzzBlock final : public XCTLCompilableComponent
    {
    public:
        juce::uint16 XgetNextIOBuffer (int, juce::uint16&, juce::uint16&) override          { return 0; }
        void XreleaseIOBuffer (int, juce::uint16) override                                  {}
        juce::uint16 XgetEmptyInputIOBuffer (int, juce::uint16&, juce::uint16&) override    { return 0; }
        juce::uint16 XgetEmptyOutputIOBuffer (int, juce::uint16&, juce::uint16&) override   { return 0; }

        void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                    juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                    juce::StringArray& texts) override
        {
            const int count = juce::jmin (getNumBufferedInputs(), getNumBufferedOutputs());

            for (int i = 0; i < count; ++i)
            {
                if (valid[getInputBuffer (i)] == 0)
                    continue;

                *values[getOutputBuffer (i)] = *values[getInputBuffer (i)];
                valid[getOutputBuffer (i)] = 1;
                changed[getOutputBuffer (i)] = 1;
                texts.add (values[getOutputBuffer (i)]->toString());
                paths.add (&label);
            }

            XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
        }

    private:
        juce::String label { "output" };
    };

    juce::Array<int> blockTypes;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();

    // This thread is the message thread the model expects.
    juce::MessageManager::getInstance();
    XregisterModelClasses();
    XregisterSchematicClasses();

    auto& manager = FuzzSupport::loadShippedDefinitions();

    for (auto typeID : manager.XgetLibraryDefinitionList (XDefinitionLibraryManager::XkindCTL))
    {
        if (auto* row = XTypeIdentifiers::XfindTypeIdentifier (typeID); row != nullptr && row->className != nullptr)
        {
            XObjectClassRegistry::XregisterClass (row->className, [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject>
            {
                return std::make_unique<FuzzBlock>();
            });

            blockTypes.add (typeID);
        }
    }

    blockTypes.sort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 3 || blockTypes.isEmpty())
        return 0;

    const auto typeID = blockTypes[data[0] % blockTypes.size()];
    const int inputChannels = data[1] & 63;
    const int maxIOBuffer = data[2];
    const auto parts = FuzzSupport::splitAtZero (data + 3, size - 3);

    auto block = FuzzSupport::createObjectAs<FuzzBlock> (typeID);
    auto copy = FuzzSupport::createObjectAs<FuzzBlock> (typeID);

    if (block == nullptr || copy == nullptr)
        return 0;

    block->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, inputChannels);

    // Project and schematic files are read through the system's guarded parser.
    const auto element = XUtility::parseXmlText (FuzzSupport::toText (parts.first, parts.firstSize));

    if (element != nullptr)
        block->XloadXML (*element);

    juce::MemoryOutputStream saved;
    block->XsaveXML (saved, true, false, false);
    block->XobjectClone (*copy, true);

    ControlSchematicRunner runner ({ block.get(), copy.get() }, maxIOBuffer, {}, [] { return juce::uint32 (0); });

    if (runner.prepare().wasOk())
    {
        runner.setParameter (FuzzSupport::toText (parts.rest, parts.restSize), "1");
        runner.runRound();
        runner.runRound();
        runner.stop();
    }

    return 0;
}
