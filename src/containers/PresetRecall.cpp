#include "containers/PresetRecall.h"

#include "foundation/XSystemSettings.h"

PresetRecall::Answer::Answer (PresetRecall::Ptr recallAnswered, const juce::String& nameOfDevice)
    : recall (std::move (recallAnswered)),
      deviceName (nameOfDevice)
{
}

PresetRecall::Answer::~Answer()
{
    give (false);
}

void PresetRecall::Answer::give (bool taken)
{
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

PresetRecall::PresetRecall (WhenDone whenDoneToCall, int answerTimeMilliseconds)
    : whenDone (std::move (whenDoneToCall)),
      answerTime (answerTimeMilliseconds)
{
}

PresetRecall::Answer::Ptr PresetRecall::ask (const juce::String& deviceName)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (asking);

    awaited.add (deviceName);
    ++asked;
    return new Answer (this, deviceName);
}

void PresetRecall::allAsked()
{
    JUCE_ASSERT_MESSAGE_THREAD

    asking = false;
    endWhenAllAnswered();

    // A silent device's recall may wait behind its reads, each with a time-out of its own.
    if (! done)
        startTimer (answerTime);
}

void PresetRecall::answered (const juce::String& deviceName, bool taken)
{
    if (done)
        return;

    awaited.remove (awaited.indexOf (deviceName));

    if (! taken)
        notTaken.addIfNotAlreadyThere (deviceName);

    endWhenAllAnswered();
}

void PresetRecall::endWhenAllAnswered()
{
    if (asking || ! awaited.isEmpty() || done)
        return;

    end();
}

void PresetRecall::timerCallback()
{
    if (done)
        return;

    for (const auto& name : awaited)
        notTaken.addIfNotAlreadyThere (name);

    end();
}

void PresetRecall::end()
{
    done = true;
    stopTimer();

    if (whenDone != nullptr)
        whenDone (notTaken, asked);
}
