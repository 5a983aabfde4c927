#include "containers/PresetRecall.h"

#include <juce_events/juce_events.h>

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
    : whenDone (std::move (whenDoneToCall))
{
}

PresetRecall::Answer::Ptr PresetRecall::ask (const juce::String& deviceName)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (asking);

    ++unanswered;
    return new Answer (this, deviceName);
}

void PresetRecall::allAsked()
{
    JUCE_ASSERT_MESSAGE_THREAD

    asking = false;
    endWhenAllAnswered();
}

void PresetRecall::answered (const juce::String& deviceName, bool taken)
{
    --unanswered;

    if (! taken)
        notTaken.addIfNotAlreadyThere (deviceName);

    endWhenAllAnswered();
}

void PresetRecall::endWhenAllAnswered()
{
    if (asking || unanswered > 0 || done)
        return;

    done = true;

    if (whenDone != nullptr)
        whenDone (notTaken);
}
