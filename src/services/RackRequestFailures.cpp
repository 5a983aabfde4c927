#include "services/RackRequestFailures.h"

#include "services/RackFrameText.h"
#include "services/RackReplyReading.h"

void RackRequestFailures::noteUnanswered (juce::uint64 deviceId)
{
    note (deviceId, { false, {} });
}

void RackRequestFailures::noteRefused (juce::uint64 deviceId, const void* reply, int length)
{
    note (deviceId, { true, answerText (reply, length) });
}

void RackRequestFailures::forget (juce::uint64 deviceId)
{
    const std::lock_guard<std::mutex> guard (lock);
    failures.erase (deviceId);
}

std::optional<RackRequestFailures::Failure> RackRequestFailures::find (juce::uint64 deviceId) const
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = failures.find (deviceId);

    if (found == failures.end())
        return {};

    return found->second;
}

void RackRequestFailures::note (juce::uint64 deviceId, Failure failure)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (failures.size() >= maxDevices && failures.count (deviceId) == 0)
        failures.clear();

    failures[deviceId] = std::move (failure);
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
        return text.length() < maxAnswerCharacters;
    });

    return text.substring (0, maxAnswerCharacters);
}
