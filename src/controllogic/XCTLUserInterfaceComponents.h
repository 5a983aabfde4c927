#pragma once

#include "controllogic/XCTLCompilableComponent.h"

/**
    The blocks that stand for a control a panel user operates. Each holds a
    current parameter ("Current State" or "Current Value", the control's
    position): a panel control bound to it sets it through
    XupdateControlParameter, and the block turns that into a value on its
    output; a value arriving at the input moves the current parameter and,
    unless "Pass through" is 1 (update the control only), goes on to the
    output. Every parameter is module-wide (channel 255).

    Runtime state (read from the current values by XinitializeProcessControl,
    which also sets the pending flag; kept until the destructor): the paths
    of the reported parameters and the last values. XreleaseProcessControl
    does nothing.

    Owned by the control schematic; runtime operations on the one driver
    thread, processing under the block lock. Nothing fails: texts that do not
    read give 0 or false.
*/

//==============================================================================
/** UIBTN__C (800700): a toggle button with one logic input and output. */
class XCTLUIBTN__CComponent final : public XCTLCompilableComponent
{
public:
    XCTLUIBTN__CComponent() = default;
    ~XCTLUIBTN__CComponent() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;
    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override;

private:
    juce::String inputPath, outputPath, currentPath;
    bool lastInput = false;
    bool lastOutput = false;
    juce::int32 buttonType = 0;     // "Toggle" or "Action": a matter of the panel control only
    bool currentState = false;
    bool updateOnly = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLUIBTN__CComponent)
};

//==============================================================================
/**
    The rule shared by the slider and the radio button: one numeric input and
    output and a position in thousandths of the range, where position 0 is
    the start value ("Range High Value") and 1000 the end value ("Range Low
    Value").
*/
class RangedControlBlock : public XCTLCompilableComponent
{
public:
    ~RangedControlBlock() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;
    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override;

    /** The position of v in the range from start to end: 0 at or below the
        start, 1000 at or beyond the end, truncated thousandths between. A
        value whose position does not compute (NaN, overflowing ranges)
        takes 0. */
    static juce::int32 positionOf (double v, double start, double end) noexcept;

    /** The value at position p: start + (end - start) * p / 1000. */
    static double valueOf (juce::int32 p, double start, double end) noexcept;

protected:
    RangedControlBlock() = default;

    /** Whether a processing step without an input value may follow the
        panel only while the pending flag is set. */
    virtual bool followsPanelOnlyWhenPending() const noexcept = 0;

private:
    juce::String inputPath, outputPath, currentPath;
    double lastInput = 0.0;
    double lastOutput = 0.0;
    double startValue = 0.0;
    double endValue = 0.0;
    juce::int32 position = 0;
    bool updateOnly = false;

    JUCE_DECLARE_NON_COPYABLE (RangedControlBlock)
};

/** UISLID_C (800701): a slider. */
class XCTLUISLID_CComponent final : public RangedControlBlock
{
public:
    XCTLUISLID_CComponent() = default;

protected:
    bool followsPanelOnlyWhenPending() const noexcept override     { return false; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLUISLID_CComponent)
};

/** UIRBTN_C (800703): a radio button; follows the panel only while pending. */
class XCTLUIRBTN_CComponent final : public RangedControlBlock
{
public:
    XCTLUIRBTN_CComponent() = default;

protected:
    bool followsPanelOnlyWhenPending() const noexcept override     { return true; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLUIRBTN_CComponent)
};

//==============================================================================
/** UIMBTN_C (800702): a momentary button with one logic output and no input. */
class XCTLUIMBTN_CComponent final : public XCTLCompilableComponent
{
public:
    XCTLUIMBTN_CComponent() = default;
    ~XCTLUIMBTN_CComponent() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;
    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override;

private:
    juce::String outputPath, currentPath;     // the current state is never reported by processing
    bool lastOutput = false;
    bool currentState = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLUIMBTN_CComponent)
};
