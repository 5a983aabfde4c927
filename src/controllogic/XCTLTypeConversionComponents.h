#pragma once

#include "controllogic/XCTLCompilableComponent.h"

#include <optional>
#include <vector>

/**
    The type-conversion blocks: one to 64 independent channels, channel n
    turning input n (logic, numeric or bytes) into output n of another type.

    A channel is converted when its input is valid and either changed or the
    block is pending (after initialisation or an accepted update); its input
    is reported when it differs from the last one the channel recorded, and
    every converted channel emits and reports its output, also when the
    result repeats. A byte-stream input that holds no bytes skips its channel.

    Each keeps, between XinitializeProcessControl and XreleaseProcessControl,
    the target paths of its inputs and outputs, the last input of every
    channel and current copies of its module-wide parameters (read from the
    current values, changed by XupdateControlParameter). Parameter 0 of a
    channel sets its last input, parameter 1 only marks the block pending;
    updates of a channel at or above the channel count, or of a per-channel
    parameter with channel 255, are ignored.

    Configuration reaching a block through an update can lie outside the
    definition's ranges: such a data type converts nothing, and the widths of
    the text converter are held to their ranges.

    Owned by the control schematic; runtime operations on the one driver
    thread, processing and parameter updates under the block lock. Never fails.
*/
template <typename Input>
class TypeConversionBlock : public XCTLCompilableComponent
{
public:
    ~TypeConversionBlock() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;
    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override;

protected:
    TypeConversionBlock() = default;

    /** Reads the last inputs (blocks that keep them) and the module
        parameters; every lookup shares the holder, so a key without value
        takes the value read before it. */
    virtual void readStoredValues (juce::var& holder) = 0;
    virtual void clearConfiguration() = 0;

    /** The output for an input; none to emit nothing for the channel. */
    virtual std::optional<juce::var> convert (const Input& input) const = 0;

    /** Takes a module parameter (2 and up) from its text; false to ignore it. */
    virtual bool setConfiguration (juce::uint8 parameterId, const juce::String& value) = 0;

    /** How an input is reported: "1"/"0", the general number form or hexadecimal. */
    virtual juce::String inputText (const Input& input) const;

    juce::Array<Input> lastInputs;

private:
    juce::StringArray inputPaths;
    juce::StringArray outputPaths;

    JUCE_DECLARE_NON_COPYABLE (TypeConversionBlock)
};

//==============================================================================
/** LTON___C (800501): the on value for a true input, else the off value. */
class XCTLLTON___CComponent final : public TypeConversionBlock<bool>
{
public:
    XCTLLTON___CComponent() = default;
    ~XCTLLTON___CComponent() override = default;

protected:
    void readStoredValues (juce::var& holder) override;
    void clearConfiguration() override;
    std::optional<juce::var> convert (const bool& input) const override;
    bool setConfiguration (juce::uint8 parameterId, const juce::String& value) override;

private:
    double onValue = 0.0, offValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLLTON___CComponent)
};

/** LTOB___C (800502): a copy of the on data for a true input, else of the off data. */
class XCTLLTOB___CComponent final : public TypeConversionBlock<bool>
{
public:
    XCTLLTOB___CComponent() = default;
    ~XCTLLTOB___CComponent() override = default;

protected:
    void readStoredValues (juce::var& holder) override;
    void clearConfiguration() override;
    std::optional<juce::var> convert (const bool& input) const override;
    bool setConfiguration (juce::uint8 parameterId, const juce::String& value) override;

private:
    juce::MemoryBlock onData, offData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLLTOB___CComponent)
};

//==============================================================================
/** NTOL___C (800503): compares the input with the constant in thousandths
    (each times 1000, truncated toward zero, saturating at the ends of the
    32-bit range) by operator 0 "Equal", 1 "Not Equal", 2 "Great Than",
    3 "Great Than or Equal", 4 "Less Than", 5 "Less Than or Equal"; any other
    operator, and a NaN input or constant, give false. Inputs are reported
    with exactly three decimals. */
class XCTLNTOL___CComponent final : public TypeConversionBlock<double>
{
public:
    XCTLNTOL___CComponent() = default;
    ~XCTLNTOL___CComponent() override = default;

    /** The magnitude rounded half up to thousandths with three decimals, a
        minus sign before it for a negative value ("1.001", "-2.500"). */
    static juce::String thousandthsText (double value);

protected:
    void readStoredValues (juce::var& holder) override;
    void clearConfiguration() override;
    std::optional<juce::var> convert (const double& input) const override;
    bool setConfiguration (juce::uint8 parameterId, const juce::String& value) override;
    juce::String inputText (const double& input) const override;

private:
    juce::int32 operatorCode = 0;
    double constant = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLNTOL___CComponent)
};

/** NTOB___C (800504): the input as data type 0 an 8-bit, 1 a 16-bit or 2 a
    32-bit integer (truncated toward zero, saturating at the 32-bit range,
    NaN as 0, then its low bytes), 3 an IEEE single or 4 an IEEE double;
    least significant byte first unless swapped. */
class XCTLNTOB___CComponent final : public TypeConversionBlock<double>
{
public:
    XCTLNTOB___CComponent() = default;
    ~XCTLNTOB___CComponent() override = default;

protected:
    void readStoredValues (juce::var& holder) override;
    void clearConfiguration() override;
    std::optional<juce::var> convert (const double& input) const override;
    bool setConfiguration (juce::uint8 parameterId, const juce::String& value) override;

private:
    juce::int32 dataType = 0;
    bool swap = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLNTOB___CComponent)
};

/** NTOBS__C (800505): the characters of the input in fixed-point notation
    with that many decimals (0 to 10), padded with blanks to the width (0 to
    20, 0 for none; never cut), right-justified unless left is set. */
class XCTLNTOBS__CComponent final : public TypeConversionBlock<double>
{
public:
    XCTLNTOBS__CComponent() = default;
    ~XCTLNTOBS__CComponent() override = default;

    static constexpr int maxDecimals = 10;
    static constexpr int maxWidth = 20;

    /** The text of a value, decimals and width held to their ranges. */
    static juce::MemoryBlock format (double value, int places, int minimumWidth, bool left);

protected:
    void readStoredValues (juce::var& holder) override;
    void clearConfiguration() override;
    std::optional<juce::var> convert (const double& input) const override;
    bool setConfiguration (juce::uint8 parameterId, const juce::String& value) override;

private:
    juce::int32 decimals = 0, fieldWidth = 0;
    bool leftJustified = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLNTOBS__CComponent)
};

//==============================================================================
/** BTOL___C (800506): true when the input has the constant's length and bytes. */
class XCTLBTOL___CComponent final : public TypeConversionBlock<juce::MemoryBlock>
{
public:
    XCTLBTOL___CComponent() = default;
    ~XCTLBTOL___CComponent() override = default;

protected:
    void readStoredValues (juce::var& holder) override;
    void clearConfiguration() override;
    std::optional<juce::var> convert (const juce::MemoryBlock& input) const override;
    bool setConfiguration (juce::uint8 parameterId, const juce::String& value) override;

private:
    juce::MemoryBlock constantBytes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLBTOL___CComponent)
};

/** BTON___C (800507): the first 1, 2, 4, 4 or 8 bytes read as data type 0 a
    signed 8-bit, 1 a 16-bit or 2 a 32-bit integer, 3 an IEEE single or 4 an
    IEEE double, least significant byte first unless swapped. An input
    shorter than its type converts nothing. */
class XCTLBTON___CComponent final : public TypeConversionBlock<juce::MemoryBlock>
{
public:
    XCTLBTON___CComponent() = default;
    ~XCTLBTON___CComponent() override = default;

protected:
    void readStoredValues (juce::var& holder) override;
    void clearConfiguration() override;
    std::optional<juce::var> convert (const juce::MemoryBlock& input) const override;
    bool setConfiguration (juce::uint8 parameterId, const juce::String& value) override;

private:
    bool swap = false;
    juce::int32 dataType = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLBTON___CComponent)
};

/** BSTON__C (800508): the input's text (its bytes up to the first zero, one
    character each) read as data types 0 to 2 its leading decimal integer
    (saturating at the 32-bit range), 3 its leading number rounded to single
    precision, 4 its leading number. */
class XCTLBSTON__CComponent final : public TypeConversionBlock<juce::MemoryBlock>
{
public:
    XCTLBSTON__CComponent() = default;
    ~XCTLBSTON__CComponent() override = default;

protected:
    void readStoredValues (juce::var& holder) override;
    void clearConfiguration() override;
    std::optional<juce::var> convert (const juce::MemoryBlock& input) const override;
    bool setConfiguration (juce::uint8 parameterId, const juce::String& value) override;

private:
    juce::int32 dataType = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLBSTON__CComponent)
};
