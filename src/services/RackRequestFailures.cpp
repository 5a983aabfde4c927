/*
 * Keeps one entry per device, which each new note overwrites. A short refusal is stored as bytes
 * and parsed only when find asks for it; a longer one becomes text at once, so an entry never
 * holds both. Parsing happens outside the lock on either path.
 */
#include "services/RackRequestFailures.h"

#include "foundation/XByteBlocks.h"
#include "services/RackFrameText.h"
#include "services/RackReplyReading.h"

void RackRequestFailures::noteUnanswered (juce::uint64 deviceId)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Assigning an empty entry also drops the bytes and text of an earlier refusal.
    entryFor (deviceId) = {};
}

void RackRequestFailures::noteClosed (juce::uint64 deviceId)
{
    const std::lock_guard<std::mutex> guard (lock);
    auto& entry = entryFor (deviceId);
    entry = {};
    entry.closed = true;
}

void RackRequestFailures::noteRefused (juce::uint64 deviceId, const void* reply, int length)
{
    // A reply of 2048 bytes is still kept; one of 2049 is turned into text straight away.
    const bool keepBytes = reply != nullptr && length > 0 && length <= maxKeptReplyBytes;

    // A refusal too long to keep is read now, outside the lock.
    const auto answer = keepBytes ? juce::String() : answerText (reply, length);

    const std::lock_guard<std::mutex> guard (lock);
    auto& entry = entryFor (deviceId);
    entry.answered = true;
    entry.closed = false;
    entry.answer = answer;

    // The old bytes must go when the new reply is not kept, because find prefers a non-empty block
    // to the stored text.
    if (keepBytes)
        entry.reply.replaceAll (reply, (size_t) length);
    else
        entry.reply.reset();
}

void RackRequestFailures::forget (juce::uint64 deviceId)
{
    const std::lock_guard<std::mutex> guard (lock);
    failures.erase (deviceId);
}

std::optional<RackRequestFailures::Failure> RackRequestFailures::find (juce::uint64 deviceId) const
{
    Failure failure;
    juce::MemoryBlock reply;

    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto found = failures.find (deviceId);

        if (found == failures.end())
            return {};

        failure = { found->second.answered, found->second.closed, found->second.answer };
        // The copy lets the parse run after the lock is released, even if the entry is changed or
        // erased meanwhile.
        XUtility::XcopyBytes (reply, found->second.reply);
    }

    // Read outside the lock: the table is not held up by the parse.
    if (! reply.isEmpty())
        failure.answer = answerText (reply.getData(), (int) reply.getSize());

    return failure;
}

RackRequestFailures::Noted& RackRequestFailures::entryFor (juce::uint64 deviceId)
{
    if (const auto found = failures.find (deviceId); found != failures.end())
        return found->second;

    // Reached only for a device without an entry, so a full table is not cleared when a known
    // device fails again.
    if (failures.size() >= maxDevices)
        failures.clear();

    return failures[deviceId];
}

juce::String RackRequestFailures::answerText (const void* reply, int length)
{
    // A refusal carries numeric values, as the busy answer does.
    XDravikNumericMessage parser;
    juce::String text;

    RackReplyReading::forEachSegment (parser, reply, length, [&text] (const RackReplyReading::Segment& segment)
    {
        if (text.isNotEmpty())
            text << "; ";

        text << RackFrameText::textOf (segment.target, segment.targetLength) << ":" << segment.getValueText();
        // Ends the walk once the limit is reached. The last segment may overshoot it, say from 150
        // to 180 characters, which the final cut brings back to 160.
        return text.length() < maxAnswerCharacters;
    });

    return text.substring (0, maxAnswerCharacters);
}
