#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

/**
    One recall of a preset on the devices a project runs online, and what came
    of it on each device: the recall is done only once every device it was
    sent to confirmed it or failed it, so that a recall is reported done on
    the devices' word and not when it was merely sent.

    The project asks each device in turn (ask), handing the device an Answer
    that travels with the recall to the thread that sends it; once every
    device was asked (allAsked) the recall waits for the answers, then calls
    whenDone with the names of the devices that did not take the preset
    (empty when every device took it, and when none was asked). An Answer let
    go of without being given (a recall refused before it was sent, a command
    that never ran) counts as not taken, so a recall always ends.

    Thread: made, asked and ended on the message thread, where whenDone runs;
    an Answer may be given, and let go of, on any thread. Without a message
    loop the answers never arrive and whenDone never runs.
*/
class PresetRecall : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PresetRecall>;
    using WhenDone = std::function<void (const juce::StringArray& devicesThatDidNotTakeIt)>;

    /** One device's part in the recall. */
    class Answer : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Answer>;

        /** Not given: the device did not take the preset. */
        ~Answer() override;

        /** Whether the device confirmed the recall; only the first answer counts. */
        void give (bool taken);

    private:
        friend class PresetRecall;
        Answer (PresetRecall::Ptr recallAnswered, const juce::String& nameOfDevice);

        const PresetRecall::Ptr recall;
        const juce::String deviceName;
        std::atomic<bool> given { false };

        JUCE_DECLARE_NON_COPYABLE (Answer)
    };

    explicit PresetRecall (WhenDone whenDone);

    /** The recall is sent to the device of this name, which answers through the Answer. */
    Answer::Ptr ask (const juce::String& deviceName);

    /** Every device was asked: the recall ends once they all answered. */
    void allAsked();

    /** Whether whenDone has run. */
    bool isDone() const noexcept                    { return done; }

private:
    void answered (const juce::String& deviceName, bool taken);
    void endWhenAllAnswered();

    WhenDone whenDone;
    juce::StringArray notTaken;
    int unanswered = 0;
    bool asking = true;
    bool done = false;

    JUCE_DECLARE_NON_COPYABLE (PresetRecall)
};
