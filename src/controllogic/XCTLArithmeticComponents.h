#pragma once

#include "controllogic/XCTLCompilableComponent.h"

#include <vector>

/**
    The arithmetic blocks: add, multiply, subtract, divide with remainder, a
    counter stepped by logic inputs and a linear range converter.

    Each keeps, between XinitializeProcessControl and XreleaseProcessControl,
    the target paths of its reported parameters and the last value it saw on
    each input and wrote to each output (read first from the current values).
    A processing step reports each input whose value changed, and writes and
    reports its outputs as its rule says; numbers are reported in the
    six-digit general form ("6", "2.5", "1.23457e+06").

    Owned by the control schematic; runtime operations on the one driver
    thread, processing and parameter updates under the block lock. Never
    fails: an input that is not valid holds the outputs back, and a division
    without a usable quotient writes nothing.
*/

//==============================================================================
/** The shared rule of NADD and NMULT: every input folded, first to last, into
    one result, written only when every input is valid and one has changed. */
class FoldingArithmeticBlock : public XCTLCompilableComponent
{
public:
    ~FoldingArithmeticBlock() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

protected:
    FoldingArithmeticBlock() = default;

    virtual double getStartValue() const noexcept = 0;
    virtual double combine (double input, double result) const noexcept = 0;

private:
    juce::StringArray inputPaths;
    juce::String outputPath;
    std::vector<double> inputValues;
    double outputValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE (FoldingArithmeticBlock)
};

/** NADD___C (800304): the sum of the inputs. */
class XCTLNADD___CComponent final : public FoldingArithmeticBlock
{
public:
    XCTLNADD___CComponent() = default;

protected:
    double getStartValue() const noexcept override                          { return 0.0; }
    double combine (double input, double result) const noexcept override    { return input + result; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLNADD___CComponent)
};

/** NMULT__C (800306): the product of the inputs. */
class XCTLNMULT__CComponent final : public FoldingArithmeticBlock
{
public:
    XCTLNMULT__CComponent() = default;

protected:
    double getStartValue() const noexcept override                          { return 1.0; }
    double combine (double input, double result) const noexcept override    { return input * result; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLNMULT__CComponent)
};

//==============================================================================
/** NSUB___C (800305): input 0 ("Value") minus every later input ("Subtract",
    channel = input index - 1), left to right. */
class XCTLNSUB___CComponent final : public XCTLCompilableComponent
{
public:
    XCTLNSUB___CComponent() = default;
    ~XCTLNSUB___CComponent() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

private:
    juce::String valuePath;
    juce::StringArray subtrahendPaths;
    juce::String outputPath;
    double value = 0.0;
    std::vector<double> subtrahends;
    double outputValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLNSUB___CComponent)
};

//==============================================================================
/**
    NDIV___C (800307): input 0 ("Dividend") divided by the product of the later
    inputs ("Divisor"; none gives 1). Output 0 "Result" is the quotient
    truncated toward zero as an integer value, saturated at the ends of the
    32-bit range; output 1 "Remainder" is dividend - quotient x divisor. A
    divisor product of zero, or a quotient that is not a number, writes and
    reports nothing and leaves the block pending.
*/
class XCTLNDIV___CComponent final : public XCTLCompilableComponent
{
public:
    XCTLNDIV___CComponent() = default;
    ~XCTLNDIV___CComponent() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

private:
    juce::String dividendPath;
    juce::StringArray divisorPaths;
    juce::String resultPath;
    juce::String remainderPath;
    double dividend = 0.0;
    std::vector<double> divisors;
    juce::int32 result = 0;
    double remainder = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLNDIV___CComponent)
};

//==============================================================================
/**
    NINC___C (800309): a counter on logic inputs 0 "Reset", 1 "Inc" and 2 "Dec",
    each acting when its input falls from true to false: Reset sets the
    result to "Init Value", Inc adds "Inc Step" up to "Upper Limit", Dec
    subtracts it down to "Lower Limit". The inputs are read on every call
    whatever their flags; an output that is not yet valid first receives
    "Init Value". The configuration (parameters 4 to 7) may be updated at
    run time.
*/
class XCTLNINC___CComponent final : public XCTLCompilableComponent
{
public:
    XCTLNINC___CComponent() = default;
    ~XCTLNINC___CComponent() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

    /** Parameters 4 to 7 (step, lower limit, upper limit, initial value) of
        channel 255 or an input channel; the block becomes pending. Others are ignored. */
    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override;

private:
    /** Detects a fall of input `index` and reports a change of its state. */
    bool hasFallen (int index, juce::var* const* values, juce::Array<const juce::String*>& paths,
                    juce::StringArray& texts);
    void emitResult (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                     juce::Array<const juce::String*>& paths, juce::StringArray& texts);

    juce::StringArray statePaths;      // reset, increment, decrement
    juce::String outputPath;
    juce::uint8 states[3] {};
    double result = 0.0;
    double step = 1.0;
    double lowerLimit = 0.0;
    double upperLimit = 1.0;
    double initialValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLNINC___CComponent)
};

//==============================================================================
/**
    NRCONV_C (800301): maps each channel's input linearly so that P2 ("Input
    Range High Value", parameter 2) gives P4 and P3 gives P5, holding the
    output at P4 at or below P2 and at P5 at or above P3. A channel is
    converted when its input is valid and changed, or whenever the block is
    pending (after initialisation or a parameter update).
*/
class XCTLNRCONV_CComponent final : public XCTLCompilableComponent
{
public:
    XCTLNRCONV_CComponent() = default;
    ~XCTLNRCONV_CComponent() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

    /** 0 and 1 set the input and output value of an input channel; 2 to 5 the
        range (channel 255 or an input channel). The block becomes pending;
        other parameters and channels are ignored. */
    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override;

private:
    double convert (double x) const noexcept;

    juce::StringArray inputPaths;
    juce::StringArray outputPaths;
    std::vector<double> inputValues;
    std::vector<double> outputValues;
    double ranges[4] {};     // parameters 2, 3, 4, 5

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLNRCONV_CComponent)
};
