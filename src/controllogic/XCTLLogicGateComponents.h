#pragma once

#include "controllogic/XCTLCompilableComponent.h"

#include <vector>

/**
    The shared rule of the gates that reduce their logic inputs to one output
    (AND, OR, XOR; the subclasses give the start value and the combination).

    Runtime state (built by XinitializeProcessControl, freed by
    XreleaseProcessControl): the "In State" path and last seen boolean of
    every input, the "Out State" path (channel 255) and the last output. A
    processing step combines the valid inputs, reports every input whose
    boolean changed, and writes and reports the output (also when unchanged)
    only when every input is valid and at least one input's changed flag is
    set; a gate without inputs never writes.

    Owned by the control schematic; runtime operations on the one driver
    thread, processing under the block lock. Never fails.
*/
class ReducingLogicGate : public XCTLCompilableComponent
{
public:
    ~ReducingLogicGate() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

protected:
    ReducingLogicGate() = default;

    /** The result before any input is combined. */
    virtual bool getStartValue() const noexcept = 0;

    /** The result with one more valid input. */
    virtual bool combine (bool result, bool input) const noexcept = 0;

private:
    juce::StringArray inputPaths;
    juce::String outputPath;
    std::vector<juce::uint8> inputStates;
    juce::uint8 outputState = 0;

    JUCE_DECLARE_NON_COPYABLE (ReducingLogicGate)
};

//==============================================================================
/** AND____C (800100): true when every input is true. */
class XCTLAND____CComponent final : public ReducingLogicGate
{
public:
    XCTLAND____CComponent() = default;

protected:
    bool getStartValue() const noexcept override                { return true; }
    bool combine (bool result, bool input) const noexcept override  { return result && input; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLAND____CComponent)
};

/** OR_____C (800101): true when any input is true. */
class XCTLOR_____CComponent final : public ReducingLogicGate
{
public:
    XCTLOR_____CComponent() = default;

protected:
    bool getStartValue() const noexcept override                { return false; }
    bool combine (bool result, bool input) const noexcept override  { return result || input; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLOR_____CComponent)
};

/** XOR____C (800103): true when an odd number of the inputs are true. */
class XCTLXOR____CComponent final : public ReducingLogicGate
{
public:
    XCTLXOR____CComponent() = default;

protected:
    bool getStartValue() const noexcept override                { return false; }
    bool combine (bool result, bool input) const noexcept override  { return result != input; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLXOR____CComponent)
};

//==============================================================================
/**
    NOT____C (800102): inverts each input channel onto the output of the same
    index. A channel is processed only when its input is valid and its
    changed flag is set; it reports its input when the boolean changed and
    always writes and reports its output.

    Runtime state per channel: the "In State" and "Out State" paths and the
    last input and output booleans. Ownership, thread and failures as
    ReducingLogicGate.
*/
class XCTLNOT____CComponent final : public XCTLCompilableComponent
{
public:
    XCTLNOT____CComponent() = default;
    ~XCTLNOT____CComponent() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

private:
    juce::StringArray inputPaths;
    juce::StringArray outputPaths;
    std::vector<juce::uint8> inputStates;
    std::vector<juce::uint8> outputStates;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLNOT____CComponent)
};
