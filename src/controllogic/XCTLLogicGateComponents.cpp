/*
 * Evaluates logic gates over value buffers that are addressed by buffer number. Initialisation
 * loads the current state of each input and output and builds a matching target path. A processing
 * step then compares the inputs with the stored states, appends a path and a text for each report,
 * and writes results with their valid and changed flags set. States and paths share one index, and
 * the loops are bounded by the state arrays, so a gate that is not initialised, or already
 * released, finds no inputs to handle.
 */
#include "controllogic/XCTLLogicGateComponents.h"

#include "model/XDSPTargetPath.h"
#include "schematic/XModulePresetValue.h"

namespace
{
    // Every gate parameter is read and written by the device as a polled state.
    constexpr juce::uint8 stateModuleType = 9;
    // Input i uses channel i with parameter 0. A reducing gate's single output uses channel 255
    // with parameter 1, while an inverter's output i shares channel i with its input and differs
    // from it by the parameter alone.
    constexpr juce::uint8 inStateID = 0;
    constexpr juce::uint8 outStateID = 1;
    constexpr juce::uint8 moduleChannel = 255;

    const char* stateText (bool state) noexcept
    {
        return state ? "1" : "0";
    }

    // Built from the same module type, channel, 0 and parameter as the key in readState, so a
    // report names the parameter whose value was loaded. Change both together.
    juce::String statePath (const juce::String& name, juce::uint16 componentID, juce::uint8 channel, juce::uint8 parameter)
    {
        return XUtility::XgenerateDSPTargetPath (XUtility::processingControlLogic, name, componentID, stateModuleType,
                                                 channel, 0, parameter);
    }

    /** Reads a state into the holder the whole initialisation shares: a key
        without value leaves what the previous lookup read. */
    juce::uint8 readState (const XCompilableComponent& block, juce::var& holder, juce::uint8 channel, juce::uint8 parameter)
    {
        block.XgetCurrentValue (XModulePresetValue::makeKey (stateModuleType, channel, 0, parameter), holder);
        return (bool) holder ? 1 : 0;
    }

    // Sets the changed flag even when the value is the same as before, so whoever reads this
    // buffer sees a fresh result after each write.
    void writeOutput (juce::var* const* values, juce::uint8* valid, juce::uint8* changed, int buffer, bool state)
    {
        *values[buffer] = state;
        valid[buffer] = 1;
        changed[buffer] = 1;
    }
}

//==============================================================================
ReducingLogicGate::~ReducingLogicGate()
{
    ReducingLogicGate::XreleaseProcessControl();
}

void ReducingLogicGate::XinitializeProcessControl()
{
    const auto moduleName = XgetModuleDefinitionName();
    const auto blockID = XgetComponentID();
    // Paths are appended below, so a second initialisation without this release would leave the
    // old paths at the front, where index i would find them.
    XreleaseProcessControl();

    const int inputs = getNumBufferedInputs();
    inputStates.assign ((size_t) inputs, 0);
    // Starts as a void var, which converts to false, so lookups that find nothing before the first
    // stored value give 0.
    juce::var holder;

    for (int i = 0; i < inputs; ++i)
    {
        inputStates[(size_t) i] = readState (*this, holder, (juce::uint8) i, inStateID);
        inputPaths.add (statePath (moduleName, blockID, (juce::uint8) i, inStateID));
    }

    outputState = readState (*this, holder, moduleChannel, outStateID);
    outputPath = statePath (moduleName, blockID, moduleChannel, outStateID);

    XCTLCompilableComponent::XinitializeProcessControl();
}

void ReducingLogicGate::XreleaseProcessControl()
{
    // Reports hold pointers to these strings, not copies, so a report list filled by a processing
    // step must be used up before the release.
    inputPaths.clear();
    outputPath.clear();
    inputStates.clear();
    outputState = 0;
}

void ReducingLogicGate::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                               juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                               juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());

    // The start value must not influence the result: true for AND, false for OR and XOR.
    bool result = getStartValue();
    bool allValid = true;
    bool anyChanged = false;

    for (int i = 0; i < (int) inputStates.size(); ++i)
    {
        const int buffer = getInputBuffer (i);

        if (valid[buffer] == 0)
        {
            allValid = false;
            // Goes on with the next input instead of leaving the loop, so the valid inputs after
            // this one are still compared and reported.
            continue;
        }

        // Follows the flag, not the boolean: a number going from 1 to 2 stays true and is not
        // reported as an input, yet it still triggers the output.
        anyChanged = anyChanged || changed[buffer] != 0;
        const bool state = (bool) *values[buffer];
        // For XOR with the inputs 1, 1, 1 the result runs false, true, false, true.
        result = combine (result, state);

        if ((state ? 1 : 0) != inputStates[(size_t) i])
        {
            inputStates[(size_t) i] = state ? 1 : 0;
            paths.add (&inputPaths.getReference (i));
            texts.add (stateText (state));
        }
    }

    // With no inputs allValid stays true, and it is anyChanged that blocks the write. For AND with
    // one invalid input the partial result is dropped and the buffer keeps its old content.
    if (allValid && anyChanged && getNumBufferedOutputs() > 0)
    {
        writeOutput (values, valid, changed, getOutputBuffer (0), result);
        outputState = result ? 1 : 0;
        paths.add (&outputPath);
        texts.add (stateText (result));
    }

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

//==============================================================================
XCTLNOT____CComponent::~XCTLNOT____CComponent()
{
    XCTLNOT____CComponent::XreleaseProcessControl();
}

void XCTLNOT____CComponent::XinitializeProcessControl()
{
    const auto moduleName = XgetModuleDefinitionName();
    const auto blockID = XgetComponentID();
    XreleaseProcessControl();

    // Output states and paths are built for each input, even when the block has fewer outputs; the
    // processing step limits itself to the channels that have both.
    const int channels = getNumBufferedInputs();
    inputStates.assign ((size_t) channels, 0);
    outputStates.assign ((size_t) channels, 0);
    juce::var holder;

    for (int i = 0; i < channels; ++i)
    {
        const auto channel = (juce::uint8) i;
        inputStates[(size_t) i] = readState (*this, holder, channel, inStateID);
        inputPaths.add (statePath (moduleName, blockID, channel, inStateID));
        outputStates[(size_t) i] = readState (*this, holder, channel, outStateID);
        outputPaths.add (statePath (moduleName, blockID, channel, outStateID));
    }

    XCTLCompilableComponent::XinitializeProcessControl();
}

void XCTLNOT____CComponent::XreleaseProcessControl()
{
    inputPaths.clear();
    outputPaths.clear();
    inputStates.clear();
    outputStates.clear();
}

void XCTLNOT____CComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());

    // A channel has an output of its own only when the block has as many outputs.
    const int channels = juce::jmin ((int) inputStates.size(), getNumBufferedOutputs());

    for (int i = 0; i < channels; ++i)
    {
        const int buffer = getInputBuffer (i);

        // Channels are independent here: an invalid or unchanged input skips its own output and
        // does not hold back the others, unlike in a reducing gate.
        if (valid[buffer] == 0 || changed[buffer] == 0)
            continue;

        const bool state = (bool) *values[buffer];

        if ((state ? 1 : 0) != inputStates[(size_t) i])
        {
            inputStates[(size_t) i] = state ? 1 : 0;
            paths.add (&inputPaths.getReference (i));
            texts.add (stateText (state));
        }

        // Outside the comparison above on purpose of the flags: an input going from 5 to 7 is true
        // both times, so its input is not reported, but false is written and reported again.
        writeOutput (values, valid, changed, getOutputBuffer (i), ! state);
        outputStates[(size_t) i] = state ? 0 : 1;
        paths.add (&outputPaths.getReference (i));
        texts.add (stateText (! state));
    }

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}
