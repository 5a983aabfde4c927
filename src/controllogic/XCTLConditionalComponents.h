#pragma once

#include "controllogic/XCTLCompilableComponent.h"

#include <vector>

/**
    The "if" blocks, which test one input against a list of conditions and
    raise the logic output of the first that holds together with its number,
    and the constant blocks, which emit fixed values.

    Output 0 of an "if" block is "Condition #" (1 for the first condition, 0
    when none holds); output k + 1 is the state of condition k (channel k).
    A constant block has one output per channel.

    Each keeps, between XinitializeProcessControl and XreleaseProcessControl,
    the target paths of its reported parameters, its conditions or constants
    (read from the current values, changed by XupdateControlParameter) and
    the last input and states. Per-channel updates with channel 255, or with
    a channel at or above the output count, are ignored.

    Owned by the control schematic; runtime operations on the one driver
    thread, processing and parameter updates under the block lock. Never fails.
*/

//==============================================================================
/**
    NIF____C (800302): compares the numeric input with each constant at a
    resolution of one thousandth (both scaled by 1000 and truncated toward
    zero, saturating at the ends of the 32-bit range) with the condition's
    operator: 0 "Equal", 1 "Not Equal", 2 "Great Than", 3 "Great Than or
    Equal", 4 "Less Than", 5 "Less Than or Equal"; any other operator, and a
    NaN input or constant, never holds.
*/
class XCTLNIF____CComponent final : public XCTLCompilableComponent
{
public:
    XCTLNIF____CComponent() = default;
    ~XCTLNIF____CComponent() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

    /** 0 input value, 1 condition number, 2 a condition's state ("1"),
        3 its operator, 4 its constant. */
    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override;

private:
    bool holds (int condition, double input) const noexcept;

    juce::String inputPath;
    juce::String numberPath;
    juce::StringArray statePaths;
    double inputValue = 0.0;
    double conditionNumber = 0.0;
    std::vector<juce::uint8> states;
    std::vector<juce::int32> operators;
    std::vector<double> constants;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLNIF____CComponent)
};

//==============================================================================
/** BIF____C (800403): a condition holds when the input bytes equal its byte
    constant (an empty input equals an empty constant). */
class XCTLBIF____CComponent final : public XCTLCompilableComponent
{
public:
    XCTLBIF____CComponent() = default;
    ~XCTLBIF____CComponent() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

    /** 0 input bytes (hexadecimal text), 1 condition number, 2 a condition's
        state ("1"), 3 its constant (hexadecimal text). */
    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override;

private:
    juce::String inputPath;
    juce::String numberPath;
    juce::StringArray statePaths;
    juce::MemoryBlock inputBytes;
    double conditionNumber = 0.0;
    std::vector<juce::uint8> states;
    std::vector<juce::MemoryBlock> constants;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLBIF____CComponent)
};

//==============================================================================
/** NCONST_C (800300): emits each channel's number when the block is pending
    (after initialisation or an update) or when the output is not valid. */
class XCTLNCONST_CComponent final : public XCTLCompilableComponent
{
public:
    XCTLNCONST_CComponent() = default;
    ~XCTLNCONST_CComponent() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

    /** 0 sets the channel's constant (leading number of the text). */
    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override;

private:
    juce::StringArray outputPaths;
    std::vector<double> constants;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLNCONST_CComponent)
};

/** BCONST_C (800400): as NCONST_C with byte constants; a channel without a
    stored value emits no bytes. */
class XCTLBCONST_CComponent final : public XCTLCompilableComponent
{
public:
    XCTLBCONST_CComponent() = default;
    ~XCTLBCONST_CComponent() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

    /** 0 sets the channel's constant from hexadecimal text. */
    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override;

private:
    juce::StringArray outputPaths;
    std::vector<juce::MemoryBlock> constants;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLBCONST_CComponent)
};
