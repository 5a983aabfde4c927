/*
 * Takes a block through the compile of a control schematic, from counting it to writing its
 * parameters as netlist text. The counting step comes first and resets the block's points; buffer
 * numbers are then drawn for the points, and only afterwards can they be copied into the block
 * together with its compile position. The counters are passed in by reference and carried from
 * block to block, so each call continues from the last one. Failures are reported by return value,
 * in several places with a log line.
 */
#include "controllogic/XCTLCompilableComponent.h"

#include "foundation/XHexAndVariant.h"
#include "foundation/XLog.h"
#include "model/ParameterScopes.h"
#include "model/XDSPDravikNetlist.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XDSPTargetPath.h"
#include "model/XNetlistStringTable.h"
#include "model/XParameterDefinition.h"
#include "model/XUniqueLogicIOBufferID.h"
#include "schematic/XCompilableIO.h"
#include "schematic/XModulePresetValue.h"

namespace
{
    constexpr juce::uint16 noBuffer = 0xFFFF;

    // The device's limits: the counts before a write may reach these and no further.
    constexpr juce::uint32 lastParameterCount = 0x4000;
    // Both limits are compared with the count before it is raised, so the highest count accepted
    // is one more than the constant.
    constexpr juce::uint32 lastPolledCount = 0x800;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    bool isControlLogicPointType (int pointType) noexcept
    {
        return pointType >= 17 && pointType <= 19;
    }

    /** The values the device polls: MT 1, 5 and 9. */
    bool isPolled (juce::uint8 moduleType) noexcept
    {
        return moduleType == 1 || moduleType == 5 || moduleType == 9;
    }

    /** A number handed out raises the compile's largest logic number. */
    juce::uint16 raiseLargest (juce::uint16 number, juce::uint16& largestLogic) noexcept
    {
        largestLogic = juce::jmax (largestLogic, number);
        return number;
    }

    // Reads the fixed empty-point number from the installed allocator and draws no new one. The
    // operation name serves only the log line.
    juce::uint16 emptyBuffer (bool forInput, const char* operation)
    {
        if (auto* logic = XUniqueLogicIOBufferID::getCurrent())
            return forInput ? logic->XgetEmptyInputIOBufferID() : logic->XgetEmptyOutputIOBufferID();

        logError (juce::String ("XCTLCompilableComponent::") + operation + ": No IO buffer allocator is installed");
        return noBuffer;
    }
}

//==============================================================================
bool XCTLCompilableComponent::XcompileInitialization (juce::uint16& objectCount, juce::uint16& pointCount)
{
    moduleDefinition = getDSPModuleDefinition();

    // Returning here leaves both counters untouched, so a block without a definition is not
    // counted.
    if (moduleDefinition == nullptr)
    {
        logError ("XCTLCompilableComponent::XcompileInitialization: Connot obtain module definition!");
        return false;
    }

    const int inputs = getInputCount();
    const int outputs = getOutputCount();

    objectCount = (juce::uint16) (objectCount + 1);
    // A side without points borrows the other side's count: 3 inputs and no outputs add 3 + 3 + 1
    // = 7, while 2 inputs and 1 output add 4. A block with no points at all adds 1.
    pointCount = (juce::uint16) (pointCount + (inputs != 0 ? inputs : outputs) + (outputs != 0 ? outputs : inputs) + 1);

    // A mismatch between count and array is only logged; the result still depends on
    // resetForCompile alone.
    if (inputs > 0 && getInputPoints().size() != inputs)
        logError ("XCTLCompilableComponent::XcompileInitialization: Input point array size invalid");

    if (outputs > 0 && getOutputPoints().size() != outputs)
        logError ("XCTLCompilableComponent::XcompileInitialization: Output point array size invalid");

    return resetForCompile();
}

juce::uint16 XCTLCompilableComponent::XgetNextIOBuffer (int pointType, juce::uint16&, juce::uint16& largestLogic)
{
    // An invalid type returns before raiseLargest, so the largest number stays as it was.
    if (! isControlLogicPointType (pointType))
    {
        logError ("XCTLCompilableComponent::XgetNextIOBuffer: Invalid point type!");
        return 0;
    }

    // Without an installed allocator the allocator logs and answers 0xFFFF.
    return raiseLargest (XUniqueLogicIOBufferID::XgetNextIOBufferID(), largestLogic);
}

void XCTLCompilableComponent::XreleaseIOBuffer (int pointType, juce::uint16)
{
    if (! isControlLogicPointType (pointType))
        logError ("XCTLCompilableComponent::XreleaseIOBuffer: Invalid point type!");
}

juce::uint16 XCTLCompilableComponent::XgetEmptyInputIOBuffer (int pointType, juce::uint16&, juce::uint16& largestLogic)
{
    if (! isControlLogicPointType (pointType))
    {
        logError ("XCTLCompilableComponent::XgetEmptyInputIOBuffer: Invalid point type!");
        return 0;
    }

    return raiseLargest (emptyBuffer (true, "XgetEmptyInputIOBuffer"), largestLogic);
}

juce::uint16 XCTLCompilableComponent::XgetEmptyOutputIOBuffer (int pointType, juce::uint16&, juce::uint16& largestLogic)
{
    if (! isControlLogicPointType (pointType))
    {
        logError ("XCTLCompilableComponent::XgetEmptyOutputIOBuffer: Invalid point type!");
        return 0;
    }

    return raiseLargest (emptyBuffer (false, "XgetEmptyOutputIOBuffer"), largestLogic);
}

bool XCTLCompilableComponent::XassignCompiledBuffers (juce::uint16& counter)
{
    // The block takes the counter's value before it is raised: 5 gives this block 5 and the next
    // one 6.
    dynamicID = counter;
    counter = (juce::uint16) (counter + 1);

    // A point that is not an XCompilableIO is passed over, and its entry keeps the number it had
    // before.
    for (int i = 0, count = getNumBufferedInputs(); i < count; ++i)
        if (auto* point = dynamic_cast<XCompilableIO*> (XgetInputPoint (i)))
            inputBuffers[(size_t) i] = point->getIOBuffer();

    for (int i = 0, count = getNumBufferedOutputs(); i < count; ++i)
        if (auto* point = dynamic_cast<XCompilableIO*> (XgetOutputPoint (i)))
            outputBuffers[(size_t) i] = point->getIOBuffer();

    return true;
}

//==============================================================================
bool XCTLCompilableComponent::XwriteNetlistParam (juce::uint32& paramCount, juce::uint32& meterCount,
                                                  XDSPDravikNetlist* netlist)
{
    // The definition is fetched afresh, so this step does not rely on the pointer stored by
    // XcompileInitialization.
    auto* moduleDef = getDSPModuleDefinition();

    if (moduleDef == nullptr || netlist == nullptr)
    {
        logError ("XCTLCompilableComponent::XwriteNetlistParam: Cannot obtain Module Definition. Netlist build failed");
        return false;
    }

    XNetlistStringTable strings (*netlist);
    const auto moduleName = moduleDef->XgetName();
    const auto blockID = XgetComponentID();
    // At least one channel and one aux are assumed, so the loops also run for a block that has
    // neither.
    const int channels = juce::jmax (1, getInputChannels());
    const int auxes = juce::jmax (1, getOutputChannels());

    // There is one pass more than there are channels: 2 channels give passes 0, 1 and 2. The
    // duplicate policy decides in which of them a parameter is written and which channel and aux
    // it gets.
    for (int pass = 0; pass <= channels; ++pass)
    {
        for (int auxIndex = 0; auxIndex < auxes; ++auxIndex)
        {
            for (auto parameterID : moduleDef->XgetParameterIDs())
            {
                auto* parameter = dynamic_cast<XCTLParameterDefinition*> (moduleDef->xfindParameterDefinitionByIndex (parameterID));

                // A parameter that is missing or of another definition class is logged and
                // skipped, and the netlist still goes on.
                if (parameter == nullptr)
                {
                    logError ("XCTLCompilableComponent::XwriteNetlistParam: Not able to locate parameter Definition for ID:"
                              + juce::String (parameterID));
                    continue;
                }

                juce::uint8 channel = 0, aux = 0;

                // Skipped parameters leave before the count below, so only values really written
                // use up the limit. The emitsValue call also fills in channel and aux for the key
                // and the path.
                if (! parameter->XisCurrentValueParameter()
                     || ! ParameterScopes::emitsValue (parameter->XgetDuplicatePolicy(), pass, auxIndex, channels, channel, aux))
                    continue;

                // A count of 16384 still passes and becomes 16385; the next parameter finds 16385
                // and ends the build.
                if (paramCount++ > lastParameterCount)
                    return false;

                const auto mt = parameter->XgetModuleType();
                const auto p = (juce::uint8) parameterID;
                juce::var value;

                // A parameter without a current value under this key is written with its default,
                // so the device still receives an entry for it.
                if (! XgetCurrentValue (XModulePresetValue::makeKey (mt, channel, aux, p), value))
                    value = parameter->XgetDefaultValue();

                auto text = XUtility::XvariantToString (value, parameter->XgetValueType());

                // A single space stands in for empty text, so the segment has something after its
                // path.
                if (text.isEmpty())
                    text = " ";

                const auto path = XUtility::XgenerateDSPTargetPath (XUtility::processingControlLogic, moduleName, blockID,
                                                                    mt, channel, aux, p);

                if (! strings.XaddStringSegment (path, text))
                    return false;

                // Only polled values raise meterCount, because the type is tested first. The
                // segment is already in the table by now, so a false result leaves it partly
                // filled.
                if (isPolled (mt) && meterCount++ > lastPolledCount)
                    return false;
            }
        }
    }

    return true;
}
