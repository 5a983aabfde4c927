/*
 * Tracks one preset recall from the first device asked to the last answer. Each ask() hands out an
 * Answer, and giving or dropping it posts the result to the message thread, where answered() books
 * it. The recall ends once, through end(), either when nothing is awaited after allAsked() or when
 * the deadline passes. Later results go through answeredLate(), which can only shorten the list of
 * devices without the preset.
 */
#include "containers/PresetRecall.h"

#include "foundation/XSystemSettings.h"

PresetRecall::Answer::Answer (PresetRecall::Ptr recallAnswered, const juce::String& nameOfDevice)
    : recall (std::move (recallAnswered)),
      deviceName (nameOfDevice)
{
}

PresetRecall::Answer::~Answer()
{
    // Has no effect when an answer was already given, since give() lets only the first call
    // through.
    give (false);
}

void PresetRecall::Answer::give (bool taken)
{
    // The atomic exchange lets one caller pass even when two threads answer together. The posted
    // call copies the recall and the name, because this Answer may be in its destructor.
    if (given.exchange (true))
        return;

    // The recall is counted on the message thread, whichever thread the device answered on.
    juce::MessageManager::callAsync ([recallAnswered = recall, name = deviceName, taken]
                                     { recallAnswered->answered (name, taken); });
}

//==============================================================================
PresetRecall::PresetRecall (WhenDone whenDoneToCall)
    : PresetRecall (std::move (whenDoneToCall), XSystemSettings::XgetSystemSettings().loadStepTimeoutMilliseconds())
{
}

PresetRecall::PresetRecall (WhenDone whenDoneToCall, int answerTimeMilliseconds, DeadlineTimer::Clock clock)
    : whenDone (std::move (whenDoneToCall)),
      answerTime (answerTimeMilliseconds),
      answerDeadline ([this] { answerTimePassed(); }, std::move (clock))
{
}

void PresetRecall::setWhenTakenLate (WhenTakenLate whenTakenLateToCall)
{
    JUCE_ASSERT_MESSAGE_THREAD
    whenTakenLate = std::move (whenTakenLateToCall);
}

PresetRecall::Answer::Ptr PresetRecall::ask (const juce::String& deviceName)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (asking);

    awaited.add (deviceName);
    ++asked;
    // The Answer takes a counted reference to this, so the recall must already be held by a Ptr.
    return new Answer (this, deviceName);
}

void PresetRecall::allAsked()
{
    JUCE_ASSERT_MESSAGE_THREAD

    asking = false;
    endWhenAllAnswered();

    // A silent device's recall may wait behind its reads, each with a time-out of its own.
    if (! done)
        answerDeadline.start (answerTime);
}

void PresetRecall::answered (const juce::String& deviceName, bool taken)
{
    if (done)
    {
        answeredLate (deviceName, taken);
        return;
    }

    // Takes out one entry only: a device asked twice is awaited as {A, A}, and its first answer
    // leaves {A}, so the recall keeps waiting.
    awaited.remove (awaited.indexOf (deviceName));

    if (! taken)
    {
        refused.add (deviceName);
        notTaken.addIfNotAlreadyThere (deviceName);
    }

    endWhenAllAnswered();
}

void PresetRecall::answeredLate (const juce::String& deviceName, bool taken)
{
    awaited.remove (awaited.indexOf (deviceName));

    if (! taken)
    {
        refused.add (deviceName);
        return;
    }

    // A device asked more than once holds the preset once none of its answers is still to come or refused it.
    if (awaited.contains (deviceName) || refused.contains (deviceName) || ! notTaken.contains (deviceName))
        return;

    notTaken.removeString (deviceName);

    if (whenTakenLate != nullptr)
        whenTakenLate (deviceName, notTaken);
}

void PresetRecall::endWhenAllAnswered()
{
    if (asking || ! awaited.isEmpty() || done)
        return;

    end();
}

void PresetRecall::answerTimePassed()
{
    if (done)
        return;

    // The names stay in awaited, as answeredLate() still needs them to tell whether further
    // answers are due.
    for (const auto& name : awaited)
        notTaken.addIfNotAlreadyThere (name);

    end();
}

void PresetRecall::end()
{
    // Set before whenDone runs, so that nothing the callback triggers can end the recall a second
    // time.
    done = true;
    answerDeadline.stop();

    if (whenDone != nullptr)
        whenDone (notTaken, asked);
}
