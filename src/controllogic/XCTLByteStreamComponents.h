#pragma once

#include "controllogic/XCTLCompilableComponent.h"

#include <vector>

/**
    The byte-stream blocks, which cut and join the binary messages that
    devices and network blocks send and receive: a combiner, a fixed-position
    extractor and a variable-length extractor.

    The bytes come from outside the system, so every cut stays within the
    input whatever its configuration: offsets below 0 count as 0, ends past
    the input stop at its end, and a negative width gives an empty piece.

    Each keeps, between XinitializeProcessControl and XreleaseProcessControl,
    the target paths of its reported parameters, its last input bytes and
    last pieces, and the extractors their per-output configuration (read
    from the current values, changed by XupdateControlParameter; updates of
    channel 255 or of a channel at or above the output count are ignored).
    Reports give bytes as lowercase hexadecimal pairs without separators.

    Owned by the control schematic; runtime operations on the one driver
    thread, processing and parameter updates under the block lock. Never fails.
*/

//==============================================================================
/** BCOMB__C (800402): the inputs joined in input order, written when every
    input is valid and one of them changed (by flag or by bytes). */
class XCTLBCOMB__CComponent final : public XCTLCompilableComponent
{
public:
    XCTLBCOMB__CComponent() = default;
    ~XCTLBCOMB__CComponent() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

private:
    juce::StringArray inputPaths;
    juce::String outputPath;
    std::vector<juce::MemoryBlock> inputBytes;
    juce::MemoryBlock outputBytes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLBCOMB__CComponent)
};

//==============================================================================
/**
    The shared rule of the extractors: when the input is valid and changed
    (or the block is pending), every output receives its piece, computed
    from the whole input, and is reported, changed or not.
*/
class ByteStreamExtractor : public XCTLCompilableComponent
{
public:
    ~ByteStreamExtractor() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

    /** A configuration parameter of an output channel; the block becomes
        pending when the subclass takes it. */
    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override;

protected:
    ByteStreamExtractor() = default;

    /** Reads output j's configuration from the current values. */
    virtual void readConfiguration (int numOutputs) = 0;
    virtual void clearConfiguration() = 0;

    /** Cuts every output's piece out of the input into pieces. */
    virtual void cutPieces (const juce::MemoryBlock& input, std::vector<juce::MemoryBlock>& pieces) const = 0;

    /** Takes a configuration parameter of an existing channel; false to ignore it. */
    virtual bool setConfiguration (int channel, juce::uint8 parameterId, const juce::String& value) = 0;

private:
    juce::String inputPath;
    juce::StringArray outputPaths;
    juce::MemoryBlock inputBytes;
    std::vector<juce::MemoryBlock> outputBytes;

    JUCE_DECLARE_NON_COPYABLE (ByteStreamExtractor)
};

//==============================================================================
/** BEXTRA_C (800401): output j is the bytes from "From Byte" up to but not
    including "To Byte", cut short at the end of the input; empty when To
    lies before From. */
class XCTLBEXTRA_CComponent final : public ByteStreamExtractor
{
public:
    XCTLBEXTRA_CComponent() = default;
    ~XCTLBEXTRA_CComponent() override = default;

    /** The piece of bytes [from, to) of the input, within it. */
    static juce::MemoryBlock cut (const juce::MemoryBlock& input, int from, int to);

protected:
    void readConfiguration (int numOutputs) override;
    void clearConfiguration() override;
    void cutPieces (const juce::MemoryBlock& input, std::vector<juce::MemoryBlock>& pieces) const override;
    bool setConfiguration (int channel, juce::uint8 parameterId, const juce::String& value) override;

private:
    std::vector<juce::int32> fromOffsets;
    std::vector<juce::int32> toOffsets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLBEXTRA_CComponent)
};

//==============================================================================
/** BEXVAR_C (800408): splits the input into consecutive pieces, one per
    output: a fixed-width piece ("Data Width" bytes, fewer at the end), or a
    variable-length one up to (not including) its "Terminate Byte". The
    terminator is not consumed: the next piece starts at it. */
class XCTLBEXVAR_CComponent final : public ByteStreamExtractor
{
public:
    XCTLBEXVAR_CComponent() = default;
    ~XCTLBEXVAR_CComponent() override = default;

protected:
    void readConfiguration (int numOutputs) override;
    void clearConfiguration() override;
    void cutPieces (const juce::MemoryBlock& input, std::vector<juce::MemoryBlock>& pieces) const override;
    bool setConfiguration (int channel, juce::uint8 parameterId, const juce::String& value) override;

private:
    std::vector<juce::uint8> variableFlags;
    std::vector<juce::int32> widths;
    std::vector<juce::uint8> terminators;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLBEXVAR_CComponent)
};
