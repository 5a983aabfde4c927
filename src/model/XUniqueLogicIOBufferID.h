#pragma once

#include "model/XIOBufferNumbering.h"

/**
    Hands out the logic IO-buffer numbers of one compile (logic and control
    values): per-kind numbers for logic inputs and outputs, control inputs and
    outputs and trigger outputs, the two fixed numbers of the empty input and
    output buffers, and general numbers for every other connection. Each device
    family numbers its own way (the derived classes).

    During a compile one logic allocator is the current one, installed with
    setCurrent and cleared on every way out; the blocks' and modules' buffer
    operations draw general numbers through the static XgetNextIOBufferID and
    XreleaseIOBufferID. Only one compile runs at a time.

    Owned by the compile that creates it, fresh for each compile, and used on
    the compile's thread. Every failure is logged at XlogError and answered
    with 0xFFFF.
*/
class XUniqueLogicIOBufferID
{
public:
    virtual ~XUniqueLogicIOBufferID();

    //==============================================================================
    /** The next number of a kind, 0xFFFF when there is none (slots 1 to 5). */
    virtual juce::uint16 XgetNextLogicInputID() = 0;
    virtual juce::uint16 XgetNextControlInputID() = 0;
    virtual juce::uint16 XgetNextLogicOutputID() = 0;
    virtual juce::uint16 XgetNextControlOutputID() = 0;
    virtual juce::uint16 XgetNextTriggerOutputID() = 0;

    //==============================================================================
    /** The number just below the lowest free general number (the first general
        number − 1 while none is handed out); 0xFFFF with a log line when no
        general number is free. */
    juce::uint16 XgetLargestIOBufferID() const;

    juce::uint16 XgetEmptyInputIOBufferID() const noexcept     { return numbering.getEmptyInput(); }
    juce::uint16 XgetEmptyOutputIOBufferID() const noexcept    { return numbering.getEmptyOutput(); }

    //==============================================================================
    /** The lowest free general number of the current allocator, recorded as in
        use; 0xFFFF with a log line when none is free or no allocator is current. */
    static juce::uint16 XgetNextIOBufferID();

    /** Gives a general number back to the current allocator; per-kind and
        fixed numbers are never released. */
    static void XreleaseIOBufferID (juce::uint16 number);

    /** Installs the current allocator (null clears it). Not owned. */
    static void setCurrent (XUniqueLogicIOBufferID* allocator) noexcept;
    static XUniqueLogicIOBufferID* getCurrent() noexcept;

protected:
    /** The per-kind runs, in this order. */
    enum Kind : size_t { logicInputs, logicOutputs, controlInputs, controlOutputs, triggerOutputs, numKinds };

    XUniqueLogicIOBufferID (std::vector<IOBufferNumberPool> kindRuns, juce::uint32 emptyInput, juce::uint32 generalFirst);

    IOBufferNumbering numbering;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XUniqueLogicIOBufferID)
};

//==============================================================================
/**
    The rack family's logic allocator: no per-kind numbers (every per-kind
    request is refused with a log line and 0xFFFF); the empty input buffer is
    the start number, the empty output buffer the next, and general numbers
    follow. The DSP compile starts it at 4096, the control-logic check at 0.
*/
class XUniqueDravikLogicIOBufferID final : public XUniqueLogicIOBufferID
{
public:
    explicit XUniqueDravikLogicIOBufferID (juce::uint16 start);

    juce::uint16 XgetNextLogicInputID() override;
    juce::uint16 XgetNextControlInputID() override;
    juce::uint16 XgetNextLogicOutputID() override;
    juce::uint16 XgetNextControlOutputID() override;
    juce::uint16 XgetNextTriggerOutputID() override;
};

//==============================================================================
/**
    The compact family's logic allocator, laid out from the device definition:
    a logic inputs from 0, a logic outputs, b control inputs, b control outputs,
    r trigger outputs, then the empty input buffer N = 2a + 2b + r, the empty
    output buffer N + 1 and general numbers from N + 2 up to 0xFFF3. A kind
    whose count is 0 hands out nothing. A layout too large for 16-bit numbers
    is cut at 0xFFF4 instead of wrapping; its general pool is then empty.
*/
class XUniqueHalvoranLogicIOBufferID final : public XUniqueLogicIOBufferID
{
public:
    /** maxLogic, maxControl and maxTrigger: the device's logic IO, control
        point and trigger IO counts. */
    XUniqueHalvoranLogicIOBufferID (juce::uint16 maxLogic, juce::uint16 maxControl, juce::uint16 maxTrigger);

    juce::uint16 XgetNextLogicInputID() override;
    juce::uint16 XgetNextControlInputID() override;
    juce::uint16 XgetNextLogicOutputID() override;
    juce::uint16 XgetNextControlOutputID() override;
    juce::uint16 XgetNextTriggerOutputID() override;
};
