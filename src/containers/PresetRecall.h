#pragma once

#include "foundation/DeadlineTimer.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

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
    (empty when every device took it, and when none was asked) and how many
    devices were asked. An Answer let
    go of without being given (a recall refused before it was sent, a command
    that never ran) counts as not taken, so a recall always ends. Nor does it
    wait on a device that stays silent: once every device was asked it ends
    when its answer time (the setting LOAD_STEP_TIMEOUT unless another is
    given) has passed by the clock, never before, a device that has not
    answered by then counting as one that did not take the preset.

    A device still silent then may carry the recall out later: when its
    answer comes and it took the preset, whenTakenLate (when set) gets its
    name and the devices that still have not taken it. A late refusal changes
    nothing, the device was named already.

    Thread: made, asked and ended on the message thread, where whenDone and
    whenTakenLate run; an Answer may be given, and let go of, on any thread.
    Without a message loop the answers never arrive and whenDone never runs.
    The Answers keep the recall, so a late answer is heard for as long as a
    device holds one.
*/
class PresetRecall : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PresetRecall>;
    using WhenDone = std::function<void (const juce::StringArray& devicesThatDidNotTakeIt, int devicesAsked)>;
    using WhenTakenLate = std::function<void (const juce::String& deviceName, const juce::StringArray& devicesStillWithoutIt)>;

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

    /** With its own answer time, on the clock given (by default the monotonic
        one of DeadlineTimer). */
    PresetRecall (WhenDone whenDone, int answerTimeMilliseconds, DeadlineTimer::Clock clock = {});

    /** What a late answer that took the preset calls; set before allAsked. */
    void setWhenTakenLate (WhenTakenLate whenTakenLate);

    /** The recall is sent to the device of this name, which answers through the Answer. */
    Answer::Ptr ask (const juce::String& deviceName);

    /** Every device was asked: the recall ends once they all answered, or
        once the answer time has passed since. */
    void allAsked();

    /** Whether whenDone has run. */
    bool isDone() const noexcept                    { return done; }

private:
    void answered (const juce::String& deviceName, bool taken);
    void answeredLate (const juce::String& deviceName, bool taken);
    void endWhenAllAnswered();

    /** The answer time has passed: the devices still silent did not take it.
        A silent device's Answer keeps the recall alive until then. */
    void answerTimePassed();
    void end();

    WhenDone whenDone;
    WhenTakenLate whenTakenLate;
    const int answerTime;
    DeadlineTimer answerDeadline;
    juce::StringArray notTaken;
    juce::StringArray refused;     // the devices that answered they did not take it
    juce::StringArray awaited;     // a name once for each of its answers still to come
    int asked = 0;
    bool asking = true;
    bool done = false;

    JUCE_DECLARE_NON_COPYABLE (PresetRecall)
};
