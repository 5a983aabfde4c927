/*
 * Turns what a panel user does with a button, slider or radio button into values on a logic
 * output, and lets an arriving input value move the control in turn. XupdateControlParameter
 * stores a panel write in a member, and a later XprocessControlModule notices that the control no
 * longer matches the last output and sends the difference. Both take the block lock, since they
 * share these members. XinitializeProcessControl has to come before processing: it loads the
 * members and builds the paths under which values are reported.
 */
#include "controllogic/XCTLUserInterfaceComponents.h"

#include "controllogic/ControlBlockRuntime.h"

#include <cmath>

using namespace ControlBlockRuntime;

namespace
{
    // Positions are whole steps of a thousandth of the range, so over a range from 0 to 50 one
    // step is worth 0.05.
    constexpr juce::int32 fullTravel = 1000;

    // This and the two readers below fix the channel to moduleChannel, so a caller picks just the
    // module type and the parameter.
    bool readState (const XCompilableComponent& block, juce::var& holder, juce::uint8 moduleType, juce::uint8 parameter)
    {
        return (bool) readValue (block, holder, moduleType, moduleChannel, parameter);
    }

    double readDouble (const XCompilableComponent& block, juce::var& holder, juce::uint8 moduleType, juce::uint8 parameter)
    {
        return (double) readValue (block, holder, moduleType, moduleChannel, parameter);
    }

    int readInteger (const XCompilableComponent& block, juce::var& holder, juce::uint8 moduleType, juce::uint8 parameter)
    {
        return (int) readValue (block, holder, moduleType, moduleChannel, parameter);
    }

    // Without a buffered output the value is dropped, because there is no buffer 0 to ask for.
    // Callers still update and report their last output, so the parameters keep following the
    // control.
    void emit (const XCTLCompilableComponent& block, juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
               const juce::var& value)
    {
        if (block.getNumBufferedOutputs() > 0)
            writeOutput (values, valid, changed, block.getOutputBuffer (0), value);
    }

    /** Whether the block's input brought a value in this step. */
    bool inputBroughtValue (const XCTLCompilableComponent& block, const juce::uint8* valid, const juce::uint8* changed)
    {
        // A block without an input takes the panel branch in its processing step.
        if (block.getNumBufferedInputs() == 0)
            return false;

        // Both flags have to be set. A buffer that is valid but unchanged still holds an earlier
        // value, and taking it as new would overwrite what the panel has set since.
        const int buffer = block.getInputBuffer (0);
        return valid[buffer] != 0 && changed[buffer] != 0;
    }
}

//==============================================================================
namespace
{
    // UIBTN__C
    constexpr juce::uint8 inStateID = 0, outStateID = 1, buttonTypeID = 2, currentStateID = 3, buttonPassID = 4;
}

XCTLUIBTN__CComponent::~XCTLUIBTN__CComponent()
{
    XCTLUIBTN__CComponent::XreleaseProcessControl();
}

void XCTLUIBTN__CComponent::XinitializeProcessControl()
{
    XreleaseProcessControl();
    // One holder serves all the reads, as each result is cast to a plain value before the next
    // read.
    juce::var holder;

    // Input, output and current state are runtime values, while button type and pass mode come
    // from the configuration. If the stored output and current state differ, say 0 and 1, the
    // first step without an input value sends the current state.
    lastInput = readState (*this, holder, runtimeType, inStateID);
    inputPath = makePath (*this, moduleChannel, inStateID);
    lastOutput = readState (*this, holder, runtimeType, outStateID);
    outputPath = makePath (*this, moduleChannel, outStateID);
    buttonType = readInteger (*this, holder, configurationType, buttonTypeID);
    currentState = readState (*this, holder, runtimeType, currentStateID);
    currentPath = makePath (*this, moduleChannel, currentStateID);
    updateOnly = readInteger (*this, holder, configurationType, buttonPassID) == 1;

    XCTLCompilableComponent::XinitializeProcessControl();
}

void XCTLUIBTN__CComponent::XreleaseProcessControl()
{
}

// An input value takes precedence over the panel: if both came since the last step, the input's
// state replaces currentState and the panel's is not sent.
void XCTLUIBTN__CComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());

    if (inputBroughtValue (*this, valid, changed))
    {
        const bool state = (bool) *values[getInputBuffer (0)];
        lastInput = state;
        report (paths, texts, inputPath, stateText (state));

        if (! updateOnly)
        {
            // Each arriving value is sent on, even a repeated one, but the output parameter is
            // reported on a change alone. Two true values in a row after false give two emits and
            // one output report.
            emit (*this, values, valid, changed, state);

            if (state != lastOutput)
            {
                lastOutput = state;
                report (paths, texts, outputPath, stateText (state));
            }
        }

        // After a value has been passed on, currentState equals lastOutput, so the next step
        // without an input does not send it again.
        currentState = state;
        report (paths, texts, currentPath, stateText (state));
    }
    else if (currentState != lastOutput)
    {
        // Setting lastOutput afterwards makes this happen once per change: with lastOutput false
        // and a panel write of "1", this step sends true and the next one finds both equal.
        emit (*this, values, valid, changed, currentState);
        lastOutput = currentState;
        report (paths, texts, outputPath, stateText (currentState));
    }

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

void XCTLUIBTN__CComponent::XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                                     const juce::String& value)
{

    // Writes for another channel are left alone before the lock is taken, and are not handed to
    // the base class either.
    if (channel != moduleChannel)
        return;

    const juce::ScopedLock lock (getBlockLock());
    // Just the exact text "1" counts as on; "true" or "01" reads as off.
    const bool on = value == "1";

    switch (parameterId)
    {
        case inStateID:         lastInput = on; break;
        // lastOutput is also what processing compares with, so writing "0" here while the current
        // state is on makes the next step without an input send true again.
        case outStateID:        lastOutput = on; break;
        case buttonTypeID:      buttonType = leadingInteger (value); break;
        case currentStateID:    currentState = on; break;
        case buttonPassID:      updateOnly = on; break;
        default:                return;
    }

    XCTLCompilableComponent::XupdateControlParameter (channel, aux, parameterId, value);
}

//==============================================================================
namespace
{
    // UISLID_C and UIRBTN_C
    constexpr juce::uint8 inValueID = 0, outValueID = 1, rangeHighID = 2, rangeLowID = 3, currentValueID = 4,
                          rangePassID = 5;
}

RangedControlBlock::~RangedControlBlock()
{
    // The qualified name picks this class's own version; by now the derived part is already
    // destroyed and no override of it could run.
    RangedControlBlock::XreleaseProcessControl();
}

juce::int32 RangedControlBlock::positionOf (double v, double start, double end) noexcept
{
    // The two end tests also keep the division sound: past them v lies strictly between start and
    // end unless a NaN is involved. With start and end both 5, a v of 5 gives 0 and a v of 6 gives
    // 1000, and no division by zero takes place.
    if (start >= v)
        return 0;

    if (v >= end)
        return fullTravel;

    // For v 30 in a range from 20 to 60 this is 10 / 40 * 1000 = 250.
    const double thousandths = (v - start) / (end - start) * fullTravel;

    // NaN compares false above; truncating it (or anything out of range) is undefined.
    if (! (thousandths >= 0.0 && thousandths <= (double) fullTravel))
        return 0;

    return (juce::int32) thousandths;
}

double RangedControlBlock::valueOf (juce::int32 p, double start, double end) noexcept
{
    // The inverse of positionOf up to truncation: position 250 between 20 and 60 gives 20 + 40 *
    // 250 / 1000 = 30.
    return start + (end - start) * (double) p / (double) fullTravel;
}

void RangedControlBlock::XinitializeProcessControl()
{
    XreleaseProcessControl();
    juce::var holder;

    lastInput = readDouble (*this, holder, runtimeType, inValueID);
    inputPath = makePath (*this, moduleChannel, inValueID);
    lastOutput = readDouble (*this, holder, runtimeType, outValueID);
    outputPath = makePath (*this, moduleChannel, outValueID);
    // Parameter 2 fills startValue and parameter 3 endValue, the same pairing as in
    // XupdateControlParameter. Changing it in one place alone would turn the range round on the
    // next parameter write.
    startValue = readDouble (*this, holder, configurationType, rangeHighID);
    endValue = readDouble (*this, holder, configurationType, rangeLowID);
    position = readInteger (*this, holder, runtimeType, currentValueID);
    currentPath = makePath (*this, moduleChannel, currentValueID);
    updateOnly = readInteger (*this, holder, configurationType, rangePassID) == 1;

    XCTLCompilableComponent::XinitializeProcessControl();
}

void RangedControlBlock::XreleaseProcessControl()
{
}

// An input value wins over the panel. Without one, a slider compares position and output in each
// step, while a radio button does so just when a process is pending.
void RangedControlBlock::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                                juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());

    if (inputBroughtValue (*this, valid, changed))
    {
        const double v = (double) *values[getInputBuffer (0)];
        lastInput = v;
        report (paths, texts, inputPath, numberText (v));
        const auto newPosition = positionOf (v, startValue, endValue);

        if (! updateOnly)
        {
            // The value goes out as it came, not rounded to a position or held to the range: 12 in
            // a range from 0 to 10 is sent as 12 while the position becomes 1000.
            emit (*this, values, valid, changed, v);
            lastOutput = v;
            report (paths, texts, outputPath, numberText (v));
        }

        // Later steps compare positions, not values, so a passed-on input keeps its precision. In
        // a range from 0 to 3 the value 1 takes position 333 both here and in the later test;
        // comparing values would replace it with 0.999.
        position = newPosition;
        report (paths, texts, currentPath, juce::String (position));
    }
    else if (isProcessPending() || ! followsPanelOnlyWhenPending())
    {
        // The panel moved the control when the output no longer sits at the position.
        if (positionOf (lastOutput, startValue, endValue) != position)
        {
            lastOutput = valueOf (position, startValue, endValue);
            emit (*this, values, valid, changed, lastOutput);
            report (paths, texts, outputPath, numberText (lastOutput));
        }
    }

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

void RangedControlBlock::XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                                  const juce::String& value)
{

    if (channel != moduleChannel)
        return;

    const juce::ScopedLock lock (getBlockLock());

    switch (parameterId)
    {
        case inValueID:     lastInput = leadingDouble (value); break;
        case outValueID:    lastOutput = leadingDouble (value); break;
        // A range write can move the output as well. With output 5 at position 500 in a range from
        // 0 to 10, raising the end to 20 puts 5 at position 250, so a slider's next step without
        // an input sends 10, the value at 500.
        case rangeHighID:   startValue = leadingDouble (value); break;
        case rangeLowID:    endValue = leadingDouble (value); break;
        case currentValueID: position = leadingInteger (value); break;
        case rangePassID:   updateOnly = value == "1"; break;
        default:            return;
    }

    XCTLCompilableComponent::XupdateControlParameter (channel, aux, parameterId, value);
}

//==============================================================================
namespace
{
    // UIMBTN_C
    constexpr juce::uint8 momentaryOutID = 0, momentaryCurrentID = 1;
}

XCTLUIMBTN_CComponent::~XCTLUIMBTN_CComponent()
{
    XCTLUIMBTN_CComponent::XreleaseProcessControl();
}

void XCTLUIMBTN_CComponent::XinitializeProcessControl()
{
    XreleaseProcessControl();
    juce::var holder;

    lastOutput = readState (*this, holder, runtimeType, momentaryOutID);
    outputPath = makePath (*this, moduleChannel, momentaryOutID);
    currentState = readState (*this, holder, runtimeType, momentaryCurrentID);
    currentPath = makePath (*this, moduleChannel, momentaryCurrentID);

    XCTLCompilableComponent::XinitializeProcessControl();
}

void XCTLUIMBTN_CComponent::XreleaseProcessControl()
{
}

void XCTLUIMBTN_CComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());

    // There is no input to look at, so this comparison is the block's whole rule. A press and its
    // release are two changes of currentState, and each needs a processing step of its own to
    // reach the output.
    if (currentState != lastOutput)
    {
        emit (*this, values, valid, changed, currentState);
        lastOutput = currentState;
        report (paths, texts, outputPath, stateText (currentState));
    }

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

void XCTLUIMBTN_CComponent::XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                                     const juce::String& value)
{

    if (channel != moduleChannel)
        return;

    const juce::ScopedLock lock (getBlockLock());

    switch (parameterId)
    {
        // Writing the output parameter shifts the comparison in processing, so a value unlike
        // currentState makes the next step send currentState.
        case momentaryOutID:        lastOutput = value == "1"; break;
        case momentaryCurrentID:    currentState = value == "1"; break;
        // An unknown parameter ends here and does not reach the base class.
        default:                    return;
    }

    XCTLCompilableComponent::XupdateControlParameter (channel, aux, parameterId, value);
}
