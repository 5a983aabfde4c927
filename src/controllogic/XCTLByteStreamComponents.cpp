/*
 * Joins or cuts binary messages as control values arrive, reporting each stored message and piece
 * as text beside its target path. Initialising builds the paths and, for the extractors, the
 * per-output configuration; processing then compares the input with its stored copy, works out the
 * output bytes, writes them to the output buffers and ends in the base class. The extractor base
 * owns this flow and leaves the configuration and the cutting rule to its two subclasses.
 * Parameter updates take the same block lock as processing, so a cut sees a configuration that is
 * not half changed.
 */
#include "controllogic/XCTLByteStreamComponents.h"

#include "controllogic/ControlBlockRuntime.h"

using namespace ControlBlockRuntime;

namespace
{
    using Paths = juce::Array<const juce::String*>;

    constexpr juce::uint8 inputID = 0;
    constexpr juce::uint8 outputID = 1;
    constexpr juce::uint8 fromID = 2;
    constexpr juce::uint8 toID = 3;
    constexpr juce::uint8 variableID = 2;
    constexpr juce::uint8 widthID = 3;
    constexpr juce::uint8 terminatorID = 4;

    /** The bytes [start, start + length) of the input; the caller keeps them within it. */
    juce::MemoryBlock piece (const juce::MemoryBlock& input, juce::int64 start, juce::int64 length)
    {
        // Callers may pass a zero or negative length, as an empty or inverted range produces;
        // testing it here keeps it from turning into a huge size_t below.
        if (length <= 0)
            return {};

        return { static_cast<const char*> (input.getData()) + start, (size_t) length };
    }

    // The holder is emptied first so that one channel's value cannot linger into the next read.
    // The result may refer to the holder, so callers convert it before reading again.
    const juce::var& readConfigurationValue (const XCompilableComponent& block, juce::var& holder, int channel,
                                             juce::uint8 parameter)
    {
        holder = juce::var();
        return readValue (block, holder, configurationType, (juce::uint8) channel, parameter);
    }
}

//==============================================================================
XCTLBCOMB__CComponent::~XCTLBCOMB__CComponent()
{
    XCTLBCOMB__CComponent::XreleaseProcessControl();
}

void XCTLBCOMB__CComponent::XinitializeProcessControl()
{
    // The lists below are appended to, so a second initialisation without this release would
    // double them.
    XreleaseProcessControl();

    for (int i = 0; i < getNumBufferedInputs(); ++i)
    {
        // One entry goes into each list per input, because processing uses the same index for the
        // stored bytes and the path.
        inputBytes.emplace_back();
        inputPaths.add (makePath (*this, (juce::uint8) i, inputID));
    }

    outputPath = makePath (*this, moduleChannel, outputID);
    XCTLCompilableComponent::XinitializeProcessControl();
}

void XCTLBCOMB__CComponent::XreleaseProcessControl()
{
    inputPaths.clear();
    outputPath.clear();
    inputBytes.clear();
    outputBytes.reset();
}

void XCTLBCOMB__CComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());

    juce::MemoryBlock joined;
    bool allValid = true;
    bool anyChanged = false;

    for (int i = 0; i < (int) inputBytes.size(); ++i)
    {
        const int buffer = getInputBuffer (i);

        if (valid[buffer] == 0)
        {
            // The loop goes on after an invalid input, so later inputs are still compared, stored
            // and reported; only the joined output is held back.
            allValid = false;
            continue;
        }

        const auto* bytes = values[buffer]->getBinaryData();

        // A value that holds no bytes neither adds to the output nor holds it back.
        if (bytes == nullptr)
            continue;

        auto& stored = inputBytes[(size_t) i];

        // The byte comparison catches a change that arrived without its flag, while a set flag
        // reports the input even when its bytes are equal.
        if (changed[buffer] != 0 || ! XUtility::XsameBytes (*bytes, stored))
        {
            XUtility::XcopyBytes (stored, *bytes);
            report (paths, texts, inputPaths.getReference (i), bytesText (stored));
            anyChanged = true;
        }

        joined.append (bytes->getData(), bytes->getSize());
    }

    // With no inputs allValid stays true, but anyChanged stays false, so nothing is written.
    if (allValid && anyChanged && getNumBufferedOutputs() > 0)
    {
        // The joined bytes move into the member before writing, so the value handed to the output
        // buffer is one that outlives this call.
        outputBytes = std::move (joined);
        writeOutput (values, valid, changed, getOutputBuffer (0), outputBytes);
        report (paths, texts, outputPath, bytesText (outputBytes));
    }

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

//==============================================================================
ByteStreamExtractor::~ByteStreamExtractor() = default;

void ByteStreamExtractor::XinitializeProcessControl()
{
    XreleaseProcessControl();

    const int outputs = getNumBufferedOutputs();
    // This size is the number of pieces cut per pass, and it also decides which channels accept
    // parameter updates.
    outputBytes.resize ((size_t) outputs);
    inputPath = makePath (*this, moduleChannel, inputID);

    for (int j = 0; j < outputs; ++j)
        outputPaths.add (makePath (*this, (juce::uint8) j, outputID));

    // The subclass appends one entry per output to lists that the release above has emptied, which
    // keeps its indexes equal to the output numbers.
    readConfiguration (outputs);
    XCTLCompilableComponent::XinitializeProcessControl();
}

void ByteStreamExtractor::XreleaseProcessControl()
{
    inputPath.clear();
    outputPaths.clear();
    inputBytes.reset();
    // With no pieces left, parameter updates are ignored until the next initialisation, so none
    // can index the cleared configuration.
    outputBytes.clear();
    clearConfiguration();
}

void ByteStreamExtractor::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                 juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());
    const int buffer = getInputBuffer (0);
    const auto* bytes = values[buffer]->getBinaryData();

    if (valid[buffer] != 0 && bytes != nullptr)
    {
        bool inputChanged = false;

        if (changed[buffer] != 0 || ! XUtility::XsameBytes (*bytes, inputBytes))
        {
            XUtility::XcopyBytes (inputBytes, *bytes);
            report (paths, texts, inputPath, bytesText (inputBytes));
            inputChanged = true;
        }

        // A pending block cuts again from unchanged input, which is how a new offset or width
        // takes effect without a new message.
        if (inputChanged || isProcessPending())
        {
            // All pieces are cut from the stored copy before the first one is written, so writing
            // an output cannot alter the bytes still to be cut.
            cutPieces (inputBytes, outputBytes);

            for (int j = 0; j < (int) outputBytes.size(); ++j)
            {
                writeOutput (values, valid, changed, getOutputBuffer (j), outputBytes[(size_t) j]);
                report (paths, texts, outputPaths.getReference (j), bytesText (outputBytes[(size_t) j]));
            }
        }
    }

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

void ByteStreamExtractor::XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                                   const juce::String& value)
{
    // Every configuration parameter belongs to one output: channel 255 names none.
    if (channel == moduleChannel || channel >= getNumBufferedOutputs())
        return;

    const juce::ScopedLock lock (getBlockLock());

    // The size test must come first, since setConfiguration indexes its lists without checking. A
    // parameter the subclass refuses does not reach the base class.
    if (channel < (int) outputBytes.size() && setConfiguration (channel, parameterId, value))
        XCTLCompilableComponent::XupdateControlParameter (channel, aux, parameterId, value);
}

//==============================================================================
juce::MemoryBlock XCTLBEXTRA_CComponent::cut (const juce::MemoryBlock& input, int from, int to)
{
    const auto size = (juce::int64) input.getSize();
    const auto start = (juce::int64) juce::jmax (0, from);
    const auto end = juce::jmin ((juce::int64) to, size);
    // For a 4-byte input, from 2 to 9 gives bytes 2 and 3, and from -3 to 2 gives bytes 0 and 1.
    // From 10 to 12 passes this test, but its end becomes 4 and the length -6, which piece turns
    // into an empty block.
    return (juce::int64) to < start ? juce::MemoryBlock() : piece (input, start, end - start);
}

void XCTLBEXTRA_CComponent::readConfiguration (int numOutputs)
{
    juce::var holder;

    for (int j = 0; j < numOutputs; ++j)
    {
        fromOffsets.push_back ((int) readConfigurationValue (*this, holder, j, fromID));
        toOffsets.push_back ((int) readConfigurationValue (*this, holder, j, toID));
    }
}

void XCTLBEXTRA_CComponent::clearConfiguration()
{
    fromOffsets.clear();
    toOffsets.clear();
}

void XCTLBEXTRA_CComponent::cutPieces (const juce::MemoryBlock& input, std::vector<juce::MemoryBlock>& pieces) const
{
    // Both sizes bound the loop, so a missing configuration entry leaves its piece as it was
    // instead of reading past the list.
    for (size_t j = 0; j < pieces.size() && j < fromOffsets.size(); ++j)
        pieces[j] = cut (input, fromOffsets[j], toOffsets[j]);
}

bool XCTLBEXTRA_CComponent::setConfiguration (int channel, juce::uint8 parameterId, const juce::String& value)
{
    if (parameterId == fromID)
        fromOffsets[(size_t) channel] = leadingInteger (value);
    else if (parameterId == toID)
        toOffsets[(size_t) channel] = leadingInteger (value);
    else
        return false;

    return true;
}

//==============================================================================
void XCTLBEXVAR_CComponent::readConfiguration (int numOutputs)
{
    juce::var holder;

    for (int j = 0; j < numOutputs; ++j)
    {
        variableFlags.push_back ((bool) readConfigurationValue (*this, holder, j, variableID) ? 1 : 0);
        widths.push_back ((int) readConfigurationValue (*this, holder, j, widthID));
        // Only the low eight bits are kept: 269 becomes 13.
        terminators.push_back ((juce::uint8) ((int) readConfigurationValue (*this, holder, j, terminatorID) & 0xff));
    }
}

void XCTLBEXVAR_CComponent::clearConfiguration()
{
    variableFlags.clear();
    widths.clear();
    terminators.clear();
}

void XCTLBEXVAR_CComponent::cutPieces (const juce::MemoryBlock& input, std::vector<juce::MemoryBlock>& pieces) const
{
    const auto size = (juce::int64) input.getSize();
    const auto* bytes = static_cast<const juce::uint8*> (input.getData());
    // The read position is shared by all outputs, so changing one output's width or terminator
    // moves the pieces after it.
    juce::int64 position = 0;

    for (size_t j = 0; j < pieces.size() && j < widths.size(); ++j)
    {
        juce::int64 length = 0;

        if (variableFlags[j] == 0)
        {
            // With 10 bytes, position 8 and width 4, the sum 12 passes the end and the piece is
            // the remaining 2 bytes. The 64-bit position keeps the sum from overflowing.
            length = position + widths[j] <= size ? (juce::int64) widths[j] : size - position;
        }
        else
        {
            auto end = position;

            // The end is tested before the byte is read, so an empty input is not dereferenced.
            // Without a terminator the piece takes all the rest.
            while (end < size && bytes[end] != terminators[j])
                ++end;

            length = end - position;
        }

        // A negative width cuts nothing and leaves the read position.
        if (length <= 0)
        {
            // Clearing matters because the piece still holds the previous message's bytes, which
            // would otherwise be sent again.
            pieces[j].reset();
            continue;
        }

        pieces[j] = piece (input, position, length);
        // For 41 42 2C 43 and terminator 2C, the first piece is 41 42 and the position becomes 2.
        // A second variable piece with that terminator would be empty; a fixed one of width 1
        // takes the 2C and lets a third start at 43.
        position += length;
    }
}

bool XCTLBEXVAR_CComponent::setConfiguration (int channel, juce::uint8 parameterId, const juce::String& value)
{
    switch (parameterId)
    {
        case variableID:    variableFlags[(size_t) channel] = leadingInteger (value) == 1 ? 1 : 0; return true;
        case widthID:       widths[(size_t) channel] = leadingInteger (value); return true;
        case terminatorID:  terminators[(size_t) channel] = lowByteFromHexText (value); return true;
        default:            return false;
    }
}
