/*
 * Collects input values during a pass and runs the user's Lua text in a separate step afterwards.
 * XprocessControlModule copies flagged inputs into typed arrays and sets scriptRunDue;
 * runDueScript consumes that flag, turns the arrays into named pins, runs the body and spreads the
 * results over the output arrays and buffers. Names, arrays, counts and buffers are matched by
 * position alone, so the order logic, numeric, binary has to be the same in every step.
 */
#include "controllogic/XCTLScriptComponent.h"

#include "controllogic/ControlBlockRuntime.h"
#include "foundation/XLog.h"
#include "foundation/XXmlText.h"

using namespace ControlBlockRuntime;

namespace
{
    constexpr juce::uint8 bodyID = 0, errorID = 1, debugID = 2;

    /** The control-logic point types: logic, numeric, byte stream. */
    constexpr int logicKind = 17, numericKind = 18, binaryKind = 19;

    /** No point list holds more; a larger count read from a file must not
        size the runtime arrays. */
    constexpr int maxPins = 256;

    // A negative count becomes 0 and 1000 becomes 256. Cast to size_t without the clamp, a
    // negative one would ask for a huge array.
    int pinCount (int count) noexcept
    {
        return juce::jlimit (0, maxPins, count);
    }
}

XCTLULUA___CComponent::XCTLULUA___CComponent() = default;

XCTLULUA___CComponent::~XCTLULUA___CComponent()
{
    XCTLULUA___CComponent::XreleaseProcessControl();
}

juce::StringArray XCTLULUA___CComponent::makePinNames (int logic, int numeric, int binary)
{
    juce::StringArray names;

    // Numbering goes on from the names already added, so the counts 2, 1, 1 give 1_Logic, 2_Logic,
    // 3_Numeric, 4_Binary.
    const auto addNames = [&names] (int count, const char* type)
    {
        for (int i = 0; i < count; ++i)
            names.add (juce::String (names.size() + 1) + "_" + type);
    };

    addNames (logic, "Logic");
    addNames (numeric, "Numeric");
    addNames (binary, "Binary");
    return names;
}

void XCTLULUA___CComponent::XinitializeProcessControl()
{
    XreleaseProcessControl();

    counts[logicIn]    = pinCount (getUserInputCount (logicKind));
    counts[numericIn]  = pinCount (getUserInputCount (numericKind));
    counts[binaryIn]   = pinCount (getUserInputCount (binaryKind));
    counts[logicOut]   = pinCount (getUserOutputCount (logicKind));
    counts[numericOut] = pinCount (getUserOutputCount (numericKind));
    counts[binaryOut]  = pinCount (getUserOutputCount (binaryKind));

    // Inputs not yet flagged as changed reach the script as these defaults: false, 0.0 or no
    // bytes.
    logicInputs.assign ((size_t) counts[logicIn], 0);
    numericInputs.assign ((size_t) counts[numericIn], 0.0);
    binaryInputs.assign ((size_t) counts[binaryIn], {});
    inputNames = makePinNames (counts[logicIn], counts[numericIn], counts[binaryIn]);

    logicOutputs.assign ((size_t) counts[logicOut], 0);
    numericOutputs.assign ((size_t) counts[numericOut], 0.0);
    binaryOutputs.assign ((size_t) counts[binaryOut], {});
    outputNames = makePinNames (counts[logicOut], counts[numericOut], counts[binaryOut]);

    errorPath = makePath (*this, moduleChannel, errorID);
    debugPath = makePath (*this, moduleChannel, debugID);

    juce::var body;
    scriptBody = XUtility::XdecodeCarriageReturns (readValue (*this, body, configurationType, moduleChannel, bodyID).toString());

    scriptError = false;
    debugLog.clear();
    XCTLCompilableUserDefinedComponent::XinitializeProcessControl();
}

void XCTLULUA___CComponent::XreleaseProcessControl()
{
    const juce::ScopedLock lock (getBlockLock());

    logicInputs.clear();
    numericInputs.clear();
    binaryInputs.clear();
    logicOutputs.clear();
    numericOutputs.clear();
    binaryOutputs.clear();

    // runDueScript derives pin types and array positions from the counts, so they must go to zero
    // together with the arrays.
    for (auto& count : counts)
        count = 0;

    scriptBody.clear();
    debugLog.clear();
    scriptError = false;
    inputNames.clear();
    outputNames.clear();
    // A run still due is dropped along with the inputs it was meant for.
    scriptRunDue = false;
    runner.reset();
}

void XCTLULUA___CComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());
    XUtility::XlogMessage (XUtility::XlogError, "Start Lua module processing.");

    bool inputChanged = false;
    // Runs on through all three loops, whether an input changed or not: with two logic inputs and
    // one numeric, the numeric one is point 2 and the first binary one point 3.
    int point = 0;

    for (auto& state : logicInputs)
    {
        const int buffer = getInputBuffer (point++);

        if (changed[buffer] != 0)
        {
            state = (bool) *values[buffer] ? 1 : 0;
            inputChanged = true;
        }
    }

    for (auto& number : numericInputs)
    {
        const int buffer = getInputBuffer (point++);

        if (changed[buffer] != 0)
        {
            number = (double) *values[buffer];
            inputChanged = true;
        }
    }

    for (auto& bytes : binaryInputs)
    {
        const int buffer = getInputBuffer (point++);

        if (changed[buffer] != 0)
        {
            // A flagged input that holds no binary data keeps its earlier bytes and does not start
            // a run.
            if (const auto* held = values[buffer]->getBinaryData())
            {
                XUtility::XcopyBytes (bytes, *held);
                inputChanged = true;
            }
        }
    }

    if (inputChanged)
    {
        // Clearing the error before the run makes a repeated failure visible: false is reported
        // here, and runDueScript, finding the flag false, reports true again.
        if (scriptError)
        {
            scriptError = false;
            report (paths, texts, errorPath, stateText (false));
        }

        if (debugLog.isNotEmpty())
        {
            debugLog.clear();
            report (paths, texts, debugPath, {});
        }

        scriptRunDue = true;
    }

    XUtility::XlogMessage (XUtility::XlogError, "Finish Lua module processing.");
    XCTLCompilableUserDefinedComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

void XCTLULUA___CComponent::XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                                     const juce::String& value)
{
    if (channel != moduleChannel || parameterId != bodyID)
        return;

    {
        // Held just for the swap. scriptRunDue is left alone, so unless a run is already due the
        // new body waits for a pass that sees a changed input.
        const juce::ScopedLock lock (getBlockLock());
        scriptBody = XUtility::XdecodeCarriageReturns (value);
    }

    XCTLCompilableUserDefinedComponent::XupdateControlParameter (channel, aux, parameterId, value);
}

//==============================================================================
std::vector<LuaScriptRunner::Pin> XCTLULUA___CComponent::inputPins() const
{
    std::vector<LuaScriptRunner::Pin> pins;
    pins.reserve ((size_t) inputNames.size());
    // Walks the names in the order makePinNames built them, so the three loops below must not be
    // rearranged.
    int next = 0;

    for (auto state : logicInputs)
        pins.push_back ({ inputNames[next++], LuaScriptRunner::PinType::logic, state != 0 });

    for (auto number : numericInputs)
        pins.push_back ({ inputNames[next++], LuaScriptRunner::PinType::numeric, number });

    for (const auto& bytes : binaryInputs)
        pins.push_back ({ inputNames[next++], LuaScriptRunner::PinType::binary, juce::var (bytes) });

    return pins;
}

void XCTLULUA___CComponent::runDueScript (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                          juce::Array<const juce::String*>& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());

    if (! scriptRunDue)
        return;

    // Cleared before the run, so a failing script is not retried until another input changes.
    scriptRunDue = false;

    if (runner == nullptr)
        runner = std::make_unique<LuaScriptRunner>();

    std::vector<LuaScriptRunner::Pin> outputs;
    outputs.reserve ((size_t) outputNames.size());

    for (int i = 0; i < outputNames.size(); ++i)
    {
        // With one logic, two numeric and one binary output, position 0 is logic, 1 and 2 are
        // numeric and 3 is binary.
        const auto type = i < counts[logicOut] ? LuaScriptRunner::PinType::logic
                        : i < counts[logicOut] + counts[numericOut] ? LuaScriptRunner::PinType::numeric
                        : LuaScriptRunner::PinType::binary;
        outputs.push_back ({ outputNames[i], type, {} });
    }

    // The block lock stays held while Lua runs, so a parameter update from another thread would
    // wait for a long script to end.
    const auto outcome = runner->run (scriptBody, inputPins(), outputs);

    for (int i = 0; i < (int) outputs.size(); ++i)
    {
        const auto& value = outputs[(size_t) i].value;

        // Still void means the script left this output unset; its kept value and its buffer stay
        // as they are.
        if (value.isVoid())
            continue;

        // The offsets turn the overall position into one within the type: with one logic and two
        // numeric outputs, position 2 is numericOutputs[1] and position 3 is binaryOutputs[0].
        if (i < counts[logicOut])
            logicOutputs[(size_t) i] = (bool) value ? 1 : 0;
        else if (i < counts[logicOut] + counts[numericOut])
            numericOutputs[(size_t) (i - counts[logicOut])] = (double) value;
        else
            XUtility::XcopyBytes (binaryOutputs[(size_t) (i - counts[logicOut] - counts[numericOut])], bytesOf (value));

        if (i < getNumBufferedOutputs())
            writeOutput (values, valid, changed, getOutputBuffer (i), value);
    }

    // A good run after a failed one reports nothing here, since XprocessControlModule has already
    // cleared and reported the error.
    if (outcome.failed != scriptError)
    {
        scriptError = outcome.failed;
        report (paths, texts, errorPath, stateText (scriptError));
    }

    if (outcome.debugText != debugLog)
    {
        debugLog = outcome.debugText;
        report (paths, texts, debugPath, debugLog);
    }
}
