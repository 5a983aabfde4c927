#pragma once

#include "controllogic/XCTLModuleComponent.h"

#include <array>

class XDSPDravikNetlist;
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

    Compile (message thread, while the control schematic's compile has its
    allocators installed): XcompileInitialization counts the block and resets
    its ordering state, the buffer slots draw logic numbers from the current
    logic allocator (control-logic numbers are never handed back within one
    compile), XassignCompiledBuffers records the block's place and numbers,
    and XwriteNetlistParam writes one "path:value" text segment per block
    parameter into the controlling rack device's netlist.

    The block classes add the runtime rule. Ownership, thread and failures as
    XCTLModuleComponent.
*/
class XCTLCompilableComponent : public XCTLModuleComponent
{
public:
    /** The DSP type of the family that runs control logic: the rack family. */
    static constexpr int rackDSPType = 1;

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
    // Compile.

    /** Takes the module definition (false, logged, when the definition is no
        module definition); adds 1 to objectCount and to pointCount the inputs
        (or the outputs when there are none), the outputs (or the inputs) and 1,
        wrapping at 16 bits; resets the ordering state and every point (false
        when a point refuses). */
    bool XcompileInitialization (juce::uint16& objectCount, juce::uint16& pointCount);

    /** Logic buffer slots for the control-logic point types (17 logic, 18
        numeric, 19 byte stream): the current logic allocator's next number,
        its empty-input number (0) and its empty-output number (1). The number
        raises largestLogic when larger; largestAudio is not used. Another
        point type logs "Invalid point type!" and gives 0; without a current
        logic allocator the line is logged and 0xFFFF given. */
    juce::uint16 XgetNextIOBuffer (int pointType, juce::uint16& largestAudio, juce::uint16& largestLogic) override;
    juce::uint16 XgetEmptyInputIOBuffer (int pointType, juce::uint16& largestAudio, juce::uint16& largestLogic) override;
    juce::uint16 XgetEmptyOutputIOBuffer (int pointType, juce::uint16& largestAudio, juce::uint16& largestLogic) override;

    /** Control-logic numbers stay taken for the whole compile: nothing, apart
        from the log line of an invalid point type. */
    void XreleaseIOBuffer (int pointType, juce::uint16 buffer) override;

    /** DYNAMIC_ID = counter, then counter + 1; IN_BUF_ and OUT_BUF_ take the
        numbers of the first 64 input and output points. True. */
    bool XassignCompiledBuffers (juce::uint16& counter);

    /** Writes every parameter of the block into the netlist's string part
        ("/CTL/<NAME>/<component>/<MT>/<C>/<A>/<P>:<value text>"), counting each
        in paramCount and each polled one (MT 1, 5 or 9) in meterCount. False
        without module definition or netlist, past 16385 parameters or 2049
        polled values, or when the string part is full. */
    bool XwriteNetlistParam (juce::uint32& paramCount, juce::uint32& meterCount, XDSPDravikNetlist* netlist);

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
