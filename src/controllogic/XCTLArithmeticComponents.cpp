/*
 * Computes numeric outputs from value buffers that carry a valid and a changed flag each.
 * XinitializeProcessControl fills the stored values and paths that XprocessControlModule works on,
 * and XreleaseProcessControl empties them. A pass holds the block lock, finds its buffers through
 * getInputBuffer, reports inputs that differ from their stored copy, writes and reports results,
 * and normally ends in the base class step. The folding, subtracting and dividing blocks need all
 * inputs valid and one changed, while the counter acts on falling logic states and the converter
 * treats each channel on its own.
 */
#include "controllogic/XCTLArithmeticComponents.h"

#include "controllogic/ControlBlockRuntime.h"

#include <cmath>
#include <limits>

using namespace ControlBlockRuntime;

namespace
{
    using Paths = juce::Array<const juce::String*>;

    double readDouble (const XCompilableComponent& block, juce::var& holder, juce::uint8 type, juce::uint8 channel,
                       juce::uint8 parameter)
    {
        return (double) readValue (block, holder, type, channel, parameter);
    }

    /** Stores and reports an input value that differs from the last one seen
        (a NaN always differs). */
    void noteInput (double v, double& stored, const juce::String& path, Paths& paths, juce::StringArray& texts)
    {
        // Compares with the stored copy and not with the changed flag, so a value set again to the
        // same number is not reported twice.
        if (v != stored)
        {
            stored = v;
            report (paths, texts, path, numberText (v));
        }
    }

    /** What a block with a leading input and further operands read in one cycle. */
    struct LeadAndOperands
    {
        bool allValid = false;
        bool anyChanged = false;
        double lead = 0.0;
        double folded = 0.0;
    };

    /** Reads input 0 as the lead and folds each further input into a running value that starts
        at startFrom (lead); each valid input is stored and reported when it differs. */
    template <typename StartFrom, typename Combine>
    LeadAndOperands readLeadAndOperands (const XCTLCompilableComponent& block, juce::var* const* values,
                                         const juce::uint8* valid, const juce::uint8* changed, double& leadStored,
                                         const juce::String& leadPath, std::vector<double>& operandsStored,
                                         const juce::StringArray& operandPaths, StartFrom startFrom, Combine combine,
                                         Paths& paths, juce::StringArray& texts)
    {
        LeadAndOperands read;
        // A block without inputs counts as not valid, so its caller writes no output.
        read.allValid = block.getNumBufferedInputs() > 0;

        if (read.allValid)
        {
            const int buffer = block.getInputBuffer (0);

            if (valid[buffer] == 0)
            {
                read.allValid = false;
            }
            else
            {
                read.anyChanged = changed[buffer] != 0;
                read.lead = (double) *values[buffer];
                noteInput (read.lead, leadStored, leadPath, paths, texts);
            }
        }

        // Runs even when the lead is invalid and still 0.0, because the loop below needs a start
        // value; the caller discards the fold through allValid.
        read.folded = startFrom (read.lead);

        // Operand j sits on input j + 1, since input 0 is the lead. The bound is the number of
        // operands stored at initialisation, so before that, or after a release, the loop does not
        // run.
        for (int j = 0; j < (int) operandsStored.size(); ++j)
        {
            const int buffer = block.getInputBuffer (j + 1);

            if (valid[buffer] == 0)
            {
                read.allValid = false;
                // Goes on instead of leaving the loop, so later valid operands are still stored
                // and reported. The fold then lacks this operand and must not be used, which
                // allValid = false tells the caller.
                continue;
            }

            read.anyChanged = read.anyChanged || changed[buffer] != 0;
            const auto v = (double) *values[buffer];
            read.folded = combine (read.folded, v);
            noteInput (v, operandsStored[(size_t) j], operandPaths.getReference (j), paths, texts);
        }

        return read;
    }

    /** Truncates toward zero into 32 bits, saturating at the ends of the
        range; the caller has ruled out NaN. */
    juce::int32 truncateSaturating (double v) noexcept
    {
        constexpr auto lowest = (double) std::numeric_limits<juce::int32>::min();
        constexpr auto highest = (double) std::numeric_limits<juce::int32>::max();

        // Both ends are tested before the cast because converting a double outside the integer's
        // range is undefined in C++. 2.9 gives 2, -2.9 gives -2, 3e9 gives 2147483647, and the
        // infinities end at the limits too.
        if (v <= lowest)    return std::numeric_limits<juce::int32>::min();
        if (v >= highest)   return std::numeric_limits<juce::int32>::max();
        return (juce::int32) v;
    }
}

//==============================================================================
FoldingArithmeticBlock::~FoldingArithmeticBlock()
{
    // The class name spells out which override runs: during destruction a virtual call does not
    // reach a derived class.
    FoldingArithmeticBlock::XreleaseProcessControl();
}

void FoldingArithmeticBlock::XinitializeProcessControl()
{
    // The loop below appends, so a second initialisation without this release would double the
    // lists and make the pass read past the block's inputs.
    XreleaseProcessControl();

    const int inputs = getNumBufferedInputs();
    juce::var holder;

    for (int i = 0; i < inputs; ++i)
    {
        // Each input is parameter 0 on its own channel, while the output is parameter 1 on the
        // module channel. Values and paths are appended together, so one index serves both.
        inputValues.push_back (readDouble (*this, holder, runtimeType, (juce::uint8) i, 0));
        inputPaths.add (makePath (*this, (juce::uint8) i, 0));
    }

    outputValue = readDouble (*this, holder, runtimeType, moduleChannel, 1);
    outputPath = makePath (*this, moduleChannel, 1);

    XCTLCompilableComponent::XinitializeProcessControl();
}

void FoldingArithmeticBlock::XreleaseProcessControl()
{
    inputPaths.clear();
    outputPath.clear();
    inputValues.clear();
    outputValue = 0.0;
}

void FoldingArithmeticBlock::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                    juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());

    // The neutral element of the operation: inputs 2, 3 and 4 give 0 + 2 + 3 + 4 = 9 when adding
    // and 1 x 2 x 3 x 4 = 24 when multiplying. Starting a product from 0 would make every result
    // 0.
    double accumulator = getStartValue();
    bool allValid = true;
    bool anyChanged = false;

    for (int i = 0; i < (int) inputValues.size(); ++i)
    {
        const int buffer = getInputBuffer (i);

        if (valid[buffer] == 0)
        {
            allValid = false;
            // Skips only this input; the others are still noted, so their reports do not wait for
            // the invalid one.
            continue;
        }

        anyChanged = anyChanged || changed[buffer] != 0;
        const auto v = (double) *values[buffer];
        accumulator = combine (v, accumulator);
        noteInput (v, inputValues[(size_t) i], inputPaths.getReference (i), paths, texts);
    }

    // With no inputs allValid stays true, but anyChanged stays false, so the bare start value is
    // not written.
    if (allValid && anyChanged && getNumBufferedOutputs() > 0)
    {
        writeOutput (values, valid, changed, getOutputBuffer (0), accumulator);
        outputValue = accumulator;
        report (paths, texts, outputPath, numberText (accumulator));
    }

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

//==============================================================================
XCTLNSUB___CComponent::~XCTLNSUB___CComponent()
{
    XCTLNSUB___CComponent::XreleaseProcessControl();
}

void XCTLNSUB___CComponent::XinitializeProcessControl()
{
    XreleaseProcessControl();
    juce::var holder;

    value = readDouble (*this, holder, runtimeType, moduleChannel, 0);
    valuePath = makePath (*this, moduleChannel, 0);

    // The first input is read above as the value, so j counts the remaining ones and channel j
    // belongs to input j + 1. Without inputs the bound is -1 and the loop is skipped.
    for (int j = 0; j < getNumBufferedInputs() - 1; ++j)
    {
        subtrahends.push_back (readDouble (*this, holder, runtimeType, (juce::uint8) j, 1));
        subtrahendPaths.add (makePath (*this, (juce::uint8) j, 1));
    }

    outputValue = readDouble (*this, holder, runtimeType, moduleChannel, 2);
    outputPath = makePath (*this, moduleChannel, 2);

    XCTLCompilableComponent::XinitializeProcessControl();
}

void XCTLNSUB___CComponent::XreleaseProcessControl()
{
    valuePath.clear();
    subtrahendPaths.clear();
    outputPath.clear();
    value = 0.0;
    subtrahends.clear();
    outputValue = 0.0;
}

void XCTLNSUB___CComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());

    // The fold starts at the lead itself and takes each operand away in turn: 10, 3 and 2 give 10
    // - 3 - 2 = 5. A single input passes through unchanged.
    const auto read = readLeadAndOperands (*this, values, valid, changed, value, valuePath, subtrahends, subtrahendPaths,
                                           [] (double lead) { return lead; },
                                           [] (double accumulator, double v) { return accumulator - v; }, paths, texts);
    const double accumulator = read.folded;

    // The fold is usable only here; with an invalid operand it is a partial difference.
    if (read.allValid && read.anyChanged && getNumBufferedOutputs() > 0)
    {
        writeOutput (values, valid, changed, getOutputBuffer (0), accumulator);
        outputValue = accumulator;
        report (paths, texts, outputPath, numberText (accumulator));
    }

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

//==============================================================================
XCTLNDIV___CComponent::~XCTLNDIV___CComponent()
{
    XCTLNDIV___CComponent::XreleaseProcessControl();
}

void XCTLNDIV___CComponent::XinitializeProcessControl()
{
    XreleaseProcessControl();
    juce::var holder;

    dividend = readDouble (*this, holder, runtimeType, moduleChannel, 0);
    dividendPath = makePath (*this, moduleChannel, 0);

    for (int j = 0; j < getNumBufferedInputs() - 1; ++j)
    {
        divisors.push_back (readDouble (*this, holder, runtimeType, (juce::uint8) j, 1));
        divisorPaths.add (makePath (*this, (juce::uint8) j, 1));
    }

    // The quotient is kept as an integer, unlike the other stored values, to match what the pass
    // writes to output 0.
    result = (int) readValue (*this, holder, runtimeType, moduleChannel, 2);
    resultPath = makePath (*this, moduleChannel, 2);
    remainder = readDouble (*this, holder, runtimeType, moduleChannel, 3);
    remainderPath = makePath (*this, moduleChannel, 3);

    XCTLCompilableComponent::XinitializeProcessControl();
}

void XCTLNDIV___CComponent::XreleaseProcessControl()
{
    dividendPath.clear();
    divisorPaths.clear();
    resultPath.clear();
    remainderPath.clear();
    dividend = 0.0;
    divisors.clear();
    result = 0;
    remainder = 0.0;
}

void XCTLNDIV___CComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());

    // Here the lead stays out of the fold, which starts at 1 and gathers the product of the
    // divisors. The lead is taken from read.lead instead.
    const auto read = readLeadAndOperands (*this, values, valid, changed, dividend, dividendPath, divisors, divisorPaths,
                                           [] (double) { return 1.0; },
                                           [] (double divisor, double v) { return v * divisor; }, paths, texts);
    const double d = read.lead;
    const double divisor = read.folded;

    // Quotient and remainder are written as a pair, so a block with fewer than two outputs writes
    // neither.
    if (read.allValid && read.anyChanged && getNumBufferedOutputs() > 1)
    {
        // Dividend 17 with divisors 2 and 3 gives 17 / 6 = 2.83, so the result is 2 and the
        // remainder 17 - 2 x 6 = 5; dividend -17 gives -2 and -5. If the test below rejects the
        // quotient, the return skips the base class step, though the inputs have already been
        // stored and reported.
        const double quotient = d / divisor;

        // No usable quotient: nothing written, and the block stays due.
        if (divisor == 0.0 || std::isnan (quotient))
            return;

        // Relies on the NaN test above, since a NaN would pass both range checks and reach the
        // cast.
        const auto q = truncateSaturating (quotient);
        // Uses the truncated and saturated result, so result x divisor + remainder still gives the
        // dividend, within double precision, when the quotient is clipped: 1e10 / 1 gives
        // 2147483647 and remainder 7852516353.
        const double r = d - (double) q * divisor;

        writeOutput (values, valid, changed, getOutputBuffer (0), (int) q);
        result = q;
        // Reported as a plain integer, so 1234567 keeps all its digits where the six-digit form
        // would shorten it.
        report (paths, texts, resultPath, juce::String (q));

        writeOutput (values, valid, changed, getOutputBuffer (1), r);
        remainder = r;
        report (paths, texts, remainderPath, numberText (r));
    }

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

//==============================================================================
namespace
{
    // The numbers are parameter ids, and the first three double as input indices and as indices
    // into states and statePaths. They must stay 0 to 2 in this order, because the initialisation
    // loop and hasFallen rely on it.
    enum NincParameter : juce::uint8
    {
        resetState = 0, incrementState = 1, decrementState = 2, nincResult = 3,
        incStep = 4, lowerLimitID = 5, upperLimitID = 6, initValueID = 7
    };
}

XCTLNINC___CComponent::~XCTLNINC___CComponent()
{
    XCTLNINC___CComponent::XreleaseProcessControl();
}

void XCTLNINC___CComponent::XinitializeProcessControl()
{
    XreleaseProcessControl();
    juce::var holder;

    for (juce::uint8 id = resetState; id <= decrementState; ++id)
    {
        // Starting from the current state means that an input already true here counts as fallen
        // if the first pass finds it false.
        states[id] = (bool) readValue (*this, holder, runtimeType, moduleChannel, id) ? 1 : 0;
        statePaths.add (makePath (*this, moduleChannel, id));
    }

    result = readDouble (*this, holder, runtimeType, moduleChannel, nincResult);
    outputPath = makePath (*this, moduleChannel, nincResult);
    step = readDouble (*this, holder, configurationType, moduleChannel, incStep);
    lowerLimit = readDouble (*this, holder, configurationType, moduleChannel, lowerLimitID);
    upperLimit = readDouble (*this, holder, configurationType, moduleChannel, upperLimitID);
    initialValue = readDouble (*this, holder, configurationType, moduleChannel, initValueID);

    XCTLCompilableComponent::XinitializeProcessControl();
}

void XCTLNINC___CComponent::XreleaseProcessControl()
{
    statePaths.clear();
    outputPath.clear();
    // The fields return to the same defaults as their initialisers in the class, so a released
    // block equals a new one.
    states[0] = states[1] = states[2] = 0;
    result = 0.0;
    step = 1.0;
    lowerLimit = 0.0;
    upperLimit = 1.0;
    initialValue = 0.0;
}

bool XCTLNINC___CComponent::hasFallen (int index, juce::var* const* values, Paths& paths, juce::StringArray& texts)
{
    // The paths are empty before initialisation and after a release, so no input is then read or
    // counted as fallen.
    if (index >= statePaths.size())
        return false;

    const bool state = (bool) *values[getInputBuffer (index)];

    if ((state ? 1 : 0) == states[index])
        return false;

    // Stored before returning, so one fall counts once: from a stored false, the states true,
    // true, false, false return false, false, true, false. The rise is reported too but triggers
    // nothing.
    states[index] = state ? 1 : 0;
    report (paths, texts, statePaths.getReference (index), stateText (state));
    return ! state;
}

void XCTLNINC___CComponent::emitResult (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                        Paths& paths, juce::StringArray& texts)
{
    // Comes before the output test, so the result is reported even when the block has no buffered
    // output.
    report (paths, texts, outputPath, numberText (result));

    if (getNumBufferedOutputs() > 0)
        writeOutput (values, valid, changed, getOutputBuffer (0), result);
}

void XCTLNINC___CComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());

    // Replaces the result read at initialisation by the initial value while the output holds
    // nothing valid. It runs before the inputs are looked at, so a fall in the same pass already
    // counts from the initial value.
    if (getNumBufferedOutputs() > 0 && valid[getOutputBuffer (0)] == 0)
    {
        result = initialValue;
        emitResult (values, valid, changed, paths, texts);
    }

    // Reset, increment and decrement are tested in this order and each emits its own result. If
    // reset and increment fall in one pass, with initial value 0, step 1 and upper limit 10, 0 is
    // emitted first and then 1, which remains on the output.
    if (hasFallen (resetState, values, paths, texts))
    {
        result = initialValue;
        emitResult (values, valid, changed, paths, texts);
    }

    if (hasFallen (incrementState, values, paths, texts))
    {
        result = step + result;

        // Tested after the addition: 9 with step 3 and upper limit 10 becomes 12 and is cut to 10.
        // Only an increment applies this limit, so a lowered limit leaves the present result alone
        // until then.
        if (result > upperLimit)
            result = upperLimit;

        emitResult (values, valid, changed, paths, texts);
    }

    if (hasFallen (decrementState, values, paths, texts))
    {
        result = result - step;

        // The mirror of the increment: 2 with step 3 and lower limit 0 becomes -1 and is raised to
        // 0.
        if (lowerLimit > result)
            result = lowerLimit;

        emitResult (values, valid, changed, paths, texts);
    }

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

void XCTLNINC___CComponent::XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                                     const juce::String& value)
{
    if (channel != moduleChannel && channel >= getNumBufferedInputs())
        return;

    // The pass reads these settings under the same lock, so it never sees a change halfway
    // through.
    const juce::ScopedLock lock (getBlockLock());
    const double v = leadingDouble (value);

    switch (parameterId)
    {
        case incStep:       step = v; break;
        case lowerLimitID:  lowerLimit = v; break;
        case upperLimitID:  upperLimit = v; break;
        case initValueID:   initialValue = v; break;
        // Leaves before the base class call, so an id that is not a setting does not make the
        // block pending.
        default:            return;
    }

    XCTLCompilableComponent::XupdateControlParameter (channel, aux, parameterId, value);
}

//==============================================================================
XCTLNRCONV_CComponent::~XCTLNRCONV_CComponent()
{
    XCTLNRCONV_CComponent::XreleaseProcessControl();
}

void XCTLNRCONV_CComponent::XinitializeProcessControl()
{
    XreleaseProcessControl();

    // Channel i pairs input i with output i, so inputs or outputs beyond the smaller count have no
    // partner and are left out. This also keeps getOutputBuffer (i) within range during a pass.
    const int channels = juce::jmin (getNumBufferedInputs(), getNumBufferedOutputs());
    juce::var holder;

    for (int i = 0; i < channels; ++i)
    {
        inputPaths.add (makePath (*this, (juce::uint8) i, 0));
        outputPaths.add (makePath (*this, (juce::uint8) i, 1));
        inputValues.push_back (readDouble (*this, holder, runtimeType, (juce::uint8) i, 0));
        outputValues.push_back (readDouble (*this, holder, runtimeType, (juce::uint8) i, 1));
    }

    // Parameters 2 to 5 land in ranges 0 to 3; convert and XupdateControlParameter use the same
    // shift by two.
    for (int k = 0; k < 4; ++k)
        ranges[k] = readDouble (*this, holder, configurationType, moduleChannel, (juce::uint8) (k + 2));

    XCTLCompilableComponent::XinitializeProcessControl();
}

void XCTLNRCONV_CComponent::XreleaseProcessControl()
{
    inputPaths.clear();
    outputPaths.clear();
    inputValues.clear();
    outputValues.clear();

    for (auto& range : ranges)
        range = 0.0;
}

double XCTLNRCONV_CComponent::convert (double v) const noexcept
{
    const double p2 = ranges[0], p3 = ranges[1], p4 = ranges[2], p5 = ranges[3];

    // The two tests also guard the division: a number that passes both lies strictly between p2
    // and p3, so p3 - p2 is above zero. With p2 = p3 the map becomes a step from p4 to p5. For the
    // ranges 0, 10, 4, 20 an input of 2.5 gives 0.25 x 16 + 4 = 8.
    if (v <= p2)    return p4;
    if (v >= p3)    return p5;
    return (v - p2) / (p3 - p2) * (p5 - p4) + p4;
}

void XCTLNRCONV_CComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());
    // Taken once before the loop, so all channels of a pass are judged alike. While it is true,
    // unchanged inputs are converted again, which brings a new range to the outputs.
    const bool isPending = isProcessPending();

    for (int i = 0; i < (int) inputValues.size(); ++i)
    {
        const int buffer = getInputBuffer (i);

        // An invalid input holds back its own channel only, even while the block is pending.
        if (valid[buffer] == 0)
            continue;

        const auto v = (double) *values[buffer];
        // Stands before the changed test, so a value that differs from the stored one is reported
        // even if no conversion follows.
        noteInput (v, inputValues[(size_t) i], inputPaths.getReference (i), paths, texts);

        if (changed[buffer] == 0 && ! isPending)
            continue;

        const double converted = convert (v);
        writeOutput (values, valid, changed, getOutputBuffer (i), converted);
        outputValues[(size_t) i] = converted;
        report (paths, texts, outputPaths.getReference (i), numberText (converted));
    }

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

void XCTLNRCONV_CComponent::XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                                     const juce::String& value)
{
    if (channel != moduleChannel && channel >= getNumBufferedInputs())
        return;

    const juce::ScopedLock lock (getBlockLock());
    const double v = leadingDouble (value);

    // These ids set the stored copies only. Since the pass converts the value in the buffer, a new
    // input copy merely alters what noteInput compares with: if it differs from the buffer, the
    // next pass reports the buffer's value and stores it again.
    if (parameterId <= 1)
    {
        // The channel's own values: a module-wide set names no channel.
        if (channel >= (int) inputValues.size())
            return;

        (parameterId == 0 ? inputValues : outputValues)[(size_t) channel] = v;
    }
    else if (parameterId <= 5)
    {
        // Parameter 2 goes to index 0 and parameter 5 to index 3; the branches around it keep the
        // index in bounds.
        ranges[parameterId - 2] = v;
    }
    else
    {
        return;
    }

    XCTLCompilableComponent::XupdateControlParameter (channel, aux, parameterId, value);
}
