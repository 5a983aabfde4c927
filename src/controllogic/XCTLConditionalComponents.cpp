/*
 * Runs blocks that pick the first matching condition for an input, and blocks that put fixed
 * values on their outputs. Initialisation loads the conditions or constants and builds the
 * parameter paths. Each processing pass then reads and writes the shared value buffers with their
 * valid and changed flags, and appends path and text pairs for what it reports. Parameter updates
 * alter the same stored state under the same block lock, so a pass never sees a half-made change.
 * Each override does its own work before handing over to the base class.
 */
#include "controllogic/XCTLConditionalComponents.h"

#include "controllogic/ControlBlockRuntime.h"

#include <cmath>
#include <limits>
#include <optional>

using namespace ControlBlockRuntime;

namespace
{
    using Paths = juce::Array<const juce::String*>;

    // The numbers are scoped to a block type, not unique across the file: 3 is the operator in the
    // numeric "if" block but the constant in the byte one, and 0 is the input there but the
    // constant in the constant blocks.
    constexpr juce::uint8 inputID = 0;
    constexpr juce::uint8 numberID = 1;
    constexpr juce::uint8 stateID = 2;
    constexpr juce::uint8 operatorID = 3;
    constexpr juce::uint8 nifConstantID = 4;
    constexpr juce::uint8 bifConstantID = 3;
    constexpr juce::uint8 constantID = 0;

    /** Emits each channel's constant to its output when the block is pending or the output is not valid. */
    template <typename Constant, typename TextOf>
    void emitConstants (const XCTLCompilableComponent& block, bool isPending, const std::vector<Constant>& constants,
                        const juce::StringArray& outputPaths, juce::var* const* values, juce::uint8* valid,
                        juce::uint8* changed, Paths& paths, juce::StringArray& texts, TextOf textOf)
    {
        for (int j = 0; j < (int) constants.size(); ++j)
        {
            const int buffer = block.getOutputBuffer (j);

            // A valid output is left alone, so a steady block writes and reports nothing. Pending
            // overrides this, which is how a changed constant replaces a value that is already
            // valid.
            if (valid[buffer] != 0 && ! isPending)
                continue;

            writeOutput (values, valid, changed, buffer, constants[(size_t) j]);
            report (paths, texts, outputPaths.getReference (j), textOf (constants[(size_t) j]));
        }
    }

    /** The value at one-thousandth resolution: v * 1000 truncated toward zero,
        saturating at the ends of the 32-bit range; none for NaN. */
    std::optional<juce::int32> thousandths (double v) noexcept
    {
        // For example 1.2345 becomes 1234.5 and then 1234, so it equals 1.234. Both 0.0009 and
        // -0.0009 become 0.
        const double scaled = v * 1000.0;

        // NaN would fail both range tests below and reach the integer cast, whose result is
        // undefined.
        if (std::isnan (scaled))
            return std::nullopt;

        // The limits are tested before the cast because converting an out-of-range double is
        // undefined. An input of 3000000 scales to 3000000000 and is held at 2147483647, so it
        // compares equal to 4000000.
        if (scaled <= (double) std::numeric_limits<juce::int32>::min())
            return std::numeric_limits<juce::int32>::min();

        if (scaled >= (double) std::numeric_limits<juce::int32>::max())
            return std::numeric_limits<juce::int32>::max();

        return (juce::int32) scaled;
    }

    bool compare (int operatorCode, juce::int32 a, juce::int32 k) noexcept
    {
        switch (operatorCode)
        {
            case 0:     return a == k;
            case 1:     return a != k;
            case 2:     return a > k;
            case 3:     return a >= k;
            case 4:     return a < k;
            case 5:     return a <= k;
            default:    return false;
        }
    }

    /** Whether a per-channel update names a channel of the arrays. */
    bool isChannelOf (juce::uint8 channel, size_t size) noexcept
    {
        // The module channel is refused explicitly, since an array with more than 255 entries
        // would otherwise accept it as an index.
        return channel != moduleChannel && (size_t) channel < size;
    }

    /** The condition outputs and the number: shared by NIF and BIF once the
        condition that holds (0 for none) is known. */
    template <typename Block>
    void writeConditions (Block& block, int matched, std::vector<juce::uint8>& states, const juce::StringArray& statePaths,
                          double& conditionNumber, const juce::String& numberPath, juce::var* const* values,
                          juce::uint8* valid, juce::uint8* changed, Paths& paths, juce::StringArray& texts)
    {
        // Output 0 carries the number, so 4 outputs leave 3 conditions on outputs 1 to 3. With no
        // outputs the result is -1 and the loop does not run.
        const int conditions = juce::jmin (block.getNumBufferedOutputs() - 1, statePaths.size());

        for (int k = 0; k < conditions; ++k)
        {
            // Every condition is written, not just the matching one, so the previous holder drops
            // back to false. With matched = 2 and three conditions the outputs become false, true,
            // false.
            const bool state = matched == k + 1;
            writeOutput (values, valid, changed, block.getOutputBuffer (k + 1), state);
            states[(size_t) k] = state ? 1 : 0;
            // Paths holds pointers to strings, so the element stored in the block is passed rather
            // than a temporary.
            report (paths, texts, statePaths.getReference (k), stateText (state));
        }

        if (block.getNumBufferedOutputs() > 0)
        {
            conditionNumber = (double) matched;
            writeOutput (values, valid, changed, block.getOutputBuffer (0), conditionNumber);
            report (paths, texts, numberPath, numberText (conditionNumber));
        }
    }
}

//==============================================================================
XCTLNIF____CComponent::~XCTLNIF____CComponent()
{
    // The qualified name binds the call to this class without virtual dispatch. The members are
    // still alive here, as they are destroyed after the body.
    XCTLNIF____CComponent::XreleaseProcessControl();
}

void XCTLNIF____CComponent::XinitializeProcessControl()
{
    // Clearing first makes repeated initialisation possible: the state paths are appended below
    // and would otherwise pile up behind the old ones.
    XreleaseProcessControl();

    const int outputs = getNumBufferedOutputs();
    states.assign ((size_t) outputs, 0);
    operators.assign ((size_t) outputs, 0);
    constants.assign ((size_t) outputs, 0.0);

    for (int k = 0; k < outputs; ++k)
    {
        juce::var value;
        operators[(size_t) k] = (int) readValue (*this, value, configurationType, (juce::uint8) k, operatorID);
        // Emptied so that the constant's read does not start with the operator's value still in
        // the variable.
        value = juce::var();
        constants[(size_t) k] = (double) readValue (*this, value, configurationType, (juce::uint8) k, nifConstantID);
    }

    inputPath = makePath (*this, moduleChannel, inputID);
    numberPath = makePath (*this, moduleChannel, numberID);

    // One path per condition, hence one fewer than the outputs. The matching loop takes its length
    // from this list.
    for (int k = 0; k < outputs - 1; ++k)
        statePaths.add (makePath (*this, (juce::uint8) k, stateID));

    XCTLCompilableComponent::XinitializeProcessControl();
}

void XCTLNIF____CComponent::XreleaseProcessControl()
{
    inputPath.clear();
    numberPath.clear();
    statePaths.clear();
    inputValue = 0.0;
    conditionNumber = 0.0;
    states.clear();
    operators.clear();
    constants.clear();
}

bool XCTLNIF____CComponent::holds (int condition, double input) const noexcept
{
    const auto a = thousandths (input);
    const auto k = thousandths (constants[(size_t) condition]);
    // The presence checks come first because dereferencing an empty optional is undefined.
    return a.has_value() && k.has_value() && compare (operators[(size_t) condition], *a, *k);
}

void XCTLNIF____CComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    // Held for the whole pass, so operators and constants cannot change between the matching and
    // the writing of the outputs.
    const juce::ScopedLock lock (getBlockLock());
    const int buffer = getInputBuffer (0);

    if (valid[buffer] != 0)
    {
        const auto a = (double) *values[buffer];

        // This compares the exact doubles, not thousandths: a move from 1.0001 to 1.0002 is
        // reported although the conditions see 1000 both times. After a release the remembered
        // value is 0, so a first input of 0 is not reported.
        if (a != inputValue)
        {
            inputValue = a;
            report (paths, texts, inputPath, numberText (a));
        }

        // Pending forces an evaluation even when the input has not changed, so the outputs can
        // follow a new operator or constant.
        if (changed[buffer] != 0 || isProcessPending())
        {
            int matched = 0;

            // The order of the conditions is their priority. With "greater than 10" before
            // "greater than 5", an input of 12 satisfies both but gives number 1, and the second
            // output stays false.
            for (int k = 0; k < statePaths.size() && matched == 0; ++k)
                if (holds (k, a))
                    matched = k + 1;

            writeConditions (*this, matched, states, statePaths, conditionNumber, numberPath,
                             values, valid, changed, paths, texts);
        }
    }

    // Runs even when the input is not valid and the conditions were skipped.
    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

void XCTLNIF____CComponent::XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                                     const juce::String& value)
{
    // The module channel passes here because the input and the number belong to the whole block.
    // The per-channel parameters refuse it further down.
    if (channel != moduleChannel && channel >= getNumBufferedOutputs())
        return;

    const juce::ScopedLock lock (getBlockLock());

    switch (parameterId)
    {
        // Changes only the remembered input, not the buffer. If this stores 5 while a valid buffer
        // holds 7, the next pass sees a difference and reports 7.
        case inputID:       inputValue = leadingDouble (value); break;
        case numberID:      conditionNumber = leadingDouble (value); break;

        case stateID:
        case operatorID:
        case nifConstantID:
            // One size serves all three arrays, which are always sized together. After a release
            // they are empty, so every channel is refused.
            if (! isChannelOf (channel, states.size()))
                return;

            // Only the exact text "1" sets the state; "01" or "true" clears it.
            if (parameterId == stateID)
                states[channel] = value == "1" ? 1 : 0;
            else if (parameterId == operatorID)
                operators[channel] = leadingInteger (value);
            else
                constants[channel] = leadingDouble (value);

            break;

        default:
            return;
    }

    // Reached only by updates that were stored; refused ones return earlier and the base never
    // sees them.
    XCTLCompilableComponent::XupdateControlParameter (channel, aux, parameterId, value);
}

//==============================================================================
XCTLBIF____CComponent::~XCTLBIF____CComponent()
{
    XCTLBIF____CComponent::XreleaseProcessControl();
}

void XCTLBIF____CComponent::XinitializeProcessControl()
{
    XreleaseProcessControl();

    const int outputs = getNumBufferedOutputs();
    states.assign ((size_t) outputs, 0);
    // The release above emptied the vector, so each new entry starts as an empty block.
    constants.resize ((size_t) outputs);

    for (int k = 0; k < outputs; ++k)
    {
        juce::var value;
        constants[(size_t) k] = bytesOf (readValue (*this, value, configurationType, (juce::uint8) k, bifConstantID));
    }

    inputPath = makePath (*this, moduleChannel, inputID);
    numberPath = makePath (*this, moduleChannel, numberID);

    for (int k = 0; k < outputs - 1; ++k)
        statePaths.add (makePath (*this, (juce::uint8) k, stateID));

    XCTLCompilableComponent::XinitializeProcessControl();
}

void XCTLBIF____CComponent::XreleaseProcessControl()
{
    inputPath.clear();
    numberPath.clear();
    statePaths.clear();
    inputBytes.reset();
    conditionNumber = 0.0;
    states.clear();
    constants.clear();
}

void XCTLBIF____CComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());
    const int buffer = getInputBuffer (0);
    // The variable is read before the valid flag is tested, so the pointer must be usable even for
    // an invalid input. The result is null when the variable holds something other than binary
    // data, and the conditions are then skipped.
    const auto* bytes = values[buffer]->getBinaryData();

    if (valid[buffer] != 0 && bytes != nullptr)
    {
        XUtility::XcopyBytes (inputBytes, *bytes);
        // Reported on every valid pass, whereas the numeric block reports its input only when it
        // differs from the last one.
        report (paths, texts, inputPath, bytesText (inputBytes));

        if (changed[buffer] != 0 || isProcessPending())
        {
            int matched = 0;

            // The first equal constant wins, so if conditions 1 and 3 hold the same bytes,
            // condition 3 is never the one chosen.
            for (int k = 0; k < statePaths.size() && matched == 0; ++k)
                if (XUtility::XsameBytes (constants[(size_t) k], inputBytes))
                    matched = k + 1;

            writeConditions (*this, matched, states, statePaths, conditionNumber, numberPath,
                             values, valid, changed, paths, texts);
        }
    }

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

void XCTLBIF____CComponent::XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                                     const juce::String& value)
{
    if (channel != moduleChannel && channel >= getNumBufferedOutputs())
        return;

    const juce::ScopedLock lock (getBlockLock());

    switch (parameterId)
    {
        case inputID:       inputBytes = bytesFromHexText (value); break;
        case numberID:      conditionNumber = leadingDouble (value); break;

        case stateID:
        case bifConstantID:
            // The states and constants have the same length, so this single test covers both.
            if (! isChannelOf (channel, states.size()))
                return;

            if (parameterId == stateID)
                states[channel] = value == "1" ? 1 : 0;
            else
                constants[channel] = bytesFromHexText (value);

            break;

        default:
            return;
    }

    XCTLCompilableComponent::XupdateControlParameter (channel, aux, parameterId, value);
}

//==============================================================================
XCTLNCONST_CComponent::~XCTLNCONST_CComponent()
{
    XCTLNCONST_CComponent::XreleaseProcessControl();
}

void XCTLNCONST_CComponent::XinitializeProcessControl()
{
    // Needed before the appends below: a second initialisation would otherwise leave the old
    // constants in front, and channel j would emit a stale value.
    XreleaseProcessControl();

    for (int j = 0; j < getNumBufferedOutputs(); ++j)
    {
        juce::var value;
        // Read as a runtime value, unlike the constants of the "if" blocks, which are read as
        // configuration. Constant and path are appended together, so index j means the same
        // channel in both lists.
        constants.push_back ((double) readValue (*this, value, runtimeType, (juce::uint8) j, constantID));
        outputPaths.add (makePath (*this, (juce::uint8) j, constantID));
    }

    XCTLCompilableComponent::XinitializeProcessControl();
}

void XCTLNCONST_CComponent::XreleaseProcessControl()
{
    outputPaths.clear();
    constants.clear();
}

void XCTLNCONST_CComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());
    emitConstants (*this, isProcessPending(), constants, outputPaths, values, valid, changed, paths, texts,
                   [] (const auto& constant) { return numberText (constant); });

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

void XCTLNCONST_CComponent::XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                                     const juce::String& value)
{
    const juce::ScopedLock lock (getBlockLock());

    // The size is read under the lock, because initialisation and release change it.
    if (parameterId != constantID || ! isChannelOf (channel, constants.size()))
        return;

    // Storing alone does not alter an output that is already valid; emitConstants sends the new
    // number only while the block is pending.
    constants[channel] = leadingDouble (value);
    XCTLCompilableComponent::XupdateControlParameter (channel, aux, parameterId, value);
}

//==============================================================================
XCTLBCONST_CComponent::~XCTLBCONST_CComponent()
{
    XCTLBCONST_CComponent::XreleaseProcessControl();
}

void XCTLBCONST_CComponent::XinitializeProcessControl()
{
    XreleaseProcessControl();

    for (int j = 0; j < getNumBufferedOutputs(); ++j)
    {
        juce::var value;
        // The bytes are kept as a block of their own, since the variable they are read from lasts
        // for only one turn of the loop.
        constants.push_back (bytesOf (readValue (*this, value, runtimeType, (juce::uint8) j, constantID)));
        outputPaths.add (makePath (*this, (juce::uint8) j, constantID));
    }

    XCTLCompilableComponent::XinitializeProcessControl();
}

void XCTLBCONST_CComponent::XreleaseProcessControl()
{
    outputPaths.clear();
    constants.clear();
}

void XCTLBCONST_CComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());
    // Shares the emission rule with the numeric constants; only the text conversion passed in
    // differs.
    emitConstants (*this, isProcessPending(), constants, outputPaths, values, valid, changed, paths, texts,
                   [] (const auto& constant) { return bytesText (constant); });

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

void XCTLBCONST_CComponent::XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                                     const juce::String& value)
{
    const juce::ScopedLock lock (getBlockLock());

    if (parameterId != constantID || ! isChannelOf (channel, constants.size()))
        return;

    // Replaces the channel's whole byte block, so a shorter text leaves none of the old bytes
    // behind.
    constants[channel] = bytesFromHexText (value);
    XCTLCompilableComponent::XupdateControlParameter (channel, aux, parameterId, value);
}
