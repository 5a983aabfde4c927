#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <optional>
#include <unordered_map>

/**
    The last request on each rack device's control connection that was not
    answered "Ok": whether the device answered at all, whether it closed the
    connection instead, and what it said when it refused. A design push reads
    it when a step fails, to tell the user whether the device refused the
    design (and why), hung up or fell silent.

    The answer is kept as text: the refusal's segments as "target:value",
    joined by "; ", read with the frame parser (a refusal that does not parse
    keeps no text), each part read leniently as UTF-8 and the whole cut to
    maxAnswerCharacters. At most maxDevices devices are kept; beyond that the
    table starts afresh.

    Thread: any; its own lock guards the table, and nothing is called under it.
*/
class RackRequestFailures
{
public:
    static constexpr int maxAnswerCharacters = 160;
    static constexpr size_t maxDevices = 4096;

    struct Failure
    {
        bool answered = false;      ///< the device refused, rather than not answering
        bool closed = false;        ///< unanswered because the device closed the connection (or it broke)
        juce::String answer;        ///< its refusal as text; empty when none could be read
    };

    /** A request to the device went unanswered (no reply, no connection, nothing to send on). */
    void noteUnanswered (juce::uint64 deviceId);

    /** The device closed the connection (or it broke) instead of answering a request. */
    void noteClosed (juce::uint64 deviceId);

    /** The device answered a request with these reply bytes, and not "Ok". */
    void noteRefused (juce::uint64 deviceId, const void* reply, int length);

    void forget (juce::uint64 deviceId);

    /** The last failure noted for the device since it was forgotten. */
    std::optional<Failure> find (juce::uint64 deviceId) const;

    /** The readable text of a refusal (see the class comment). */
    static juce::String answerText (const void* reply, int length);

private:
    /** Refusals up to this size keep their bytes, read only when asked for:
        every refused request of a site notes one, and few are ever read. */
    static constexpr int maxKeptReplyBytes = 2048;

    struct Noted
    {
        bool answered = false;
        bool closed = false;
        juce::MemoryBlock reply;    ///< the refusal, when kept as it came
        juce::String answer;        ///< else its text, read at once
    };

    /** The device's entry, made when absent (the table starts afresh when
        full). Call under the lock. Refused again, a device's entry takes the
        new bytes into the block it has. */
    Noted& entryFor (juce::uint64 deviceId);

    mutable std::mutex lock;
    std::unordered_map<juce::uint64, Noted> failures;
};
