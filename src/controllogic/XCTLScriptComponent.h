#pragma once

#include "controllogic/LuaScriptRunner.h"
#include "controllogic/XCTLCompilableUserDefinedComponent.h"

#include <memory>
#include <vector>

/**
    ULUA___C (800800): the script block. The user chooses its logic, numeric
    and byte-stream inputs and outputs (the user-defined counts) and writes
    the Lua text of "Script Body"; pins are named by their number, counted
    from 1 over all inputs (outputs) in the order logic, numeric, binary, and
    their type word ("1_Logic", "2_Numeric", "3_Binary").

    The block's own runtime operations keep the changed input values, clear
    "Script Error" and "Debug Log" when an input changed, and emit nothing.
    Running the body is the driver's step after processing: runDueScript
    runs it, when the last processing saw a changed input, on a sandboxed
    Lua state of the block's own (LuaScriptRunner) with the kept inputs,
    emits each output the script set with the pin's type, keeps the debug
    message as the debug log and reports "Script Error" and "Debug Log" when
    they change.

    Runtime state: built by XinitializeProcessControl from the counts and the
    stored body (carriage returns decoded), dropped, with the Lua state, by
    XreleaseProcessControl. Owned by the control schematic; runtime
    operations on the one driver thread under the block lock. A failing
    script sets "Script Error" and puts its message into the debug log.
*/
class XCTLULUA___CComponent final : public XCTLCompilableUserDefinedComponent
{
public:
    XCTLULUA___CComponent();
    ~XCTLULUA___CComponent() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

    /** Channel 255, parameter 0: the text, carriage returns decoded, becomes
        the body and the block pending. Anything else is ignored. */
    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override;

    //==============================================================================
    /** When the last processing saw a changed input: runs the body and
        writes and reports its outcome; otherwise nothing. Driver thread,
        right after XprocessControlModule in the same round. */
    void runDueScript (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                       juce::Array<const juce::String*>& paths, juce::StringArray& texts);

    /** The runtime state, for tests and the driver. */
    const juce::String& getScriptBody() const noexcept          { return scriptBody; }
    const juce::String& getDebugLog() const noexcept            { return debugLog; }
    bool hasScriptError() const noexcept                        { return scriptError; }
    const juce::StringArray& getInputNames() const noexcept     { return inputNames; }
    const juce::StringArray& getOutputNames() const noexcept    { return outputNames; }

    /** The pin names for the counts: logic, numeric, binary, numbered from 1. */
    static juce::StringArray makePinNames (int logic, int numeric, int binary);

private:
    /** The six counts, logic, numeric, binary inputs then outputs. */
    enum Count { logicIn, numericIn, binaryIn, logicOut, numericOut, binaryOut, numCounts };

    std::vector<LuaScriptRunner::Pin> inputPins() const;

    juce::String errorPath, debugPath;
    juce::String scriptBody;
    bool scriptError = false;
    juce::String debugLog;

    std::vector<juce::uint8> logicInputs;
    std::vector<double> numericInputs;
    std::vector<juce::MemoryBlock> binaryInputs;
    std::vector<juce::uint8> logicOutputs;
    std::vector<double> numericOutputs;
    std::vector<juce::MemoryBlock> binaryOutputs;

    juce::StringArray inputNames, outputNames;
    int counts[numCounts] {};

    bool scriptRunDue = false;
    std::unique_ptr<LuaScriptRunner> runner;     // made by the first run, closed by the release

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLULUA___CComponent)
};
