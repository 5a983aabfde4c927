#pragma once

#include "controllogic/XCTLModuleComponent.h"

#include <array>

class XDSPModuleDefinition;

/**
    The base of every control-logic block class: a block with a compile
    position (DYNAMIC_ID, its place in compile order) and the IO-buffer
    numbers of its first 64 inputs and outputs (IN_BUF_n, OUT_BUF_n), which
    the runtime operations index the driver's arrays with. Its definition is
    the block's module definition from the control-logic library.

    Saved (after the module attributes): DYNAMIC_ID, then IN_BUF_n and
    OUT_BUF_n for each point below the point count and below 64 whose number
    is not 0.

    The block classes add the runtime rule and the logic IO-buffer slots of
    the compile. Ownership, thread and failures as XCTLModuleComponent.
*/
class XCTLCompilableComponent : public XCTLModuleComponent
{
public:
    XCTLCompilableComponent();
    ~XCTLCompilableComponent() override;

    //==============================================================================
    /** The module reset; then every buffer number 0 and the module definition
        taken from the component's definition (null when it is no module). */
    void XobjectInitialize() override;

    /** The module copy; then, into another compilable block, the buffer
        numbers below the larger point count and below 64 (not DYNAMIC_ID).
        Any other target is logged
        ("XCTLCompilableComponent::XobjectClone: Invalid object type!"). */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The module attributes; DYNAMIC_ID and the buffer numbers of the points
        the element's counts give (0 when absent or not a number). */
    bool XloadXMLAttribute (const juce::XmlElement& element) override;

    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    //==============================================================================
    /** The definition's IS_SIGNAL_SOURCE and IS_SIGNAL_OUTPUT; false without one. */
    bool XisSourceModule() override;
    bool XisOutputModule() override;

    /** Blocks run on the rack family: 1. */
    int XgetDSPType() const override;

    /** True when the pending flag is set or the flag of any input's buffer is. */
    bool XisProcessRequired (const juce::uint8* flags) override;

    //==============================================================================
    juce::uint16 getDynamicID() const noexcept                  { return dynamicID; }
    void setDynamicID (juce::uint16 newID) noexcept             { dynamicID = newID; }

    /** The buffer number of input (output) i; 0 outside 0 to 63. */
    int getInputBuffer (int index) const noexcept;
    int getOutputBuffer (int index) const noexcept;

    /** Sets the buffer number of input (output) i; nothing outside 0 to 63. */
    void setInputBuffer (int index, int buffer) noexcept;
    void setOutputBuffer (int index, int buffer) noexcept;

    /** How many inputs (outputs) carry a buffer number: the count, at most 64. */
    int getNumBufferedInputs() const noexcept;
    int getNumBufferedOutputs() const noexcept;

    /** The block's module definition, or null before initialisation. */
    XDSPModuleDefinition* getModuleDefinition() const noexcept  { return moduleDefinition; }

private:
    juce::uint16 dynamicID = 0;
    std::array<int, maxBufferedPoints> inputBuffers {};
    std::array<int, maxBufferedPoints> outputBuffers {};
    XDSPModuleDefinition* moduleDefinition = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLCompilableComponent)
};
