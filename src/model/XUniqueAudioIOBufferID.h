#pragma once

#include "model/XIOBufferNumbering.h"

/**
    Hands out the audio IO-buffer numbers of one compile: per-kind numbers for
    the physical inputs and outputs (analog and network), the two fixed numbers
    of the empty input and output buffers, and general numbers for every other
    connection. Each device family numbers its own way (the derived classes).

    During a compile one audio allocator is the current one: the compile
    installs it with setCurrent and clears it on every way out, and the
    modules' buffer operations draw general numbers through the static
    XgetNextIOBufferID and XreleaseIOBufferID. Only one compile runs at a time.

    Owned by the compile that creates it, fresh for each compile, and used on
    the compile's thread. Every failure is logged at XlogError and answered
    with 0xFFFF.
*/
class XUniqueAudioIOBufferID
{
public:
    virtual ~XUniqueAudioIOBufferID();

    //==============================================================================
    /** The next number of a kind, 0xFFFF when there is none (slots 1 to 4). */
    virtual juce::uint16 XgetNextAnalogInputID() = 0;
    virtual juce::uint16 XgetNextNetworkInputID() = 0;
    virtual juce::uint16 XgetNextAnalogOutputID() = 0;
    virtual juce::uint16 XgetNextNetworkOutputID() = 0;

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
    static void setCurrent (XUniqueAudioIOBufferID* allocator) noexcept;
    static XUniqueAudioIOBufferID* getCurrent() noexcept;

protected:
    /** The per-kind runs, in the order analog inputs, analog outputs, network
        inputs, network outputs. */
    enum Kind : size_t { analogInputs, analogOutputs, networkInputs, networkOutputs, numKinds };

    XUniqueAudioIOBufferID (std::vector<IOBufferNumberPool> kindRuns, juce::uint32 emptyInput, juce::uint32 generalFirst);

    IOBufferNumbering numbering;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XUniqueAudioIOBufferID)
};

//==============================================================================
/**
    The rack family's audio allocator: no per-kind numbers at all (every
    per-kind request is refused with a log line and 0xFFFF); the empty input
    buffer is the start number, the empty output buffer the next, and general
    numbers follow. The compile starts it at 4096.
*/
class XUniqueDravikAudioIOBufferID final : public XUniqueAudioIOBufferID
{
public:
    explicit XUniqueDravikAudioIOBufferID (juce::uint16 start);

    juce::uint16 XgetNextAnalogInputID() override;
    juce::uint16 XgetNextNetworkInputID() override;
    juce::uint16 XgetNextAnalogOutputID() override;
    juce::uint16 XgetNextNetworkOutputID() override;
};

//==============================================================================
/**
    The compact family's audio allocator, laid out from the device definition:
    a analog inputs from 0, b network inputs, a analog outputs, b network
    outputs, r reserved numbers never handed out, then the empty input buffer
    N = 2a + 2b + r, the empty output buffer N + 1 and general numbers from
    N + 2 up to 0xFFF3. A layout too large for 16-bit numbers is cut at 0xFFF4
    instead of wrapping; its general pool is then empty.
*/
class XUniqueHalvoranAudioIOBufferID final : public XUniqueAudioIOBufferID
{
public:
    /** maxAudio, maxNetwork and maxReserved: the device's audio, network and
        reserved IO counts. */
    XUniqueHalvoranAudioIOBufferID (juce::uint16 maxAudio, juce::uint16 maxNetwork, juce::uint16 maxReserved);

    juce::uint16 XgetNextAnalogInputID() override;
    juce::uint16 XgetNextNetworkInputID() override;
    juce::uint16 XgetNextAnalogOutputID() override;
    juce::uint16 XgetNextNetworkOutputID() override;
};
