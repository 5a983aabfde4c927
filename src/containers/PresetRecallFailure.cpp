/*
 * Builds the error text for a failed online recall from message table rows: a heading and a blank
 * line, then one line per device.
 */
#include "containers/PresetRecallFailure.h"

#include "foundation/XTextLookup.h"

namespace
{
    namespace MessageRows
    {
        constexpr int deviceQuote = 12;
        constexpr int presetFailedOnline = 97;
        constexpr int designLost = 449;
        constexpr int recallUnconfirmed = 452;
    }

    juce::String messageText (int row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }
}

juce::String PresetRecallFailure::describe (const juce::StringArray& devicesThatDidNotTakeIt,
                                            const juce::StringArray& withoutDesign)
{
    auto text = messageText (MessageRows::presetFailedOnline) + "\n\n";

    // With devices {A, B} and withoutDesign {B}, A's line ends with row 452 and B's with row 449.
    // Names must match exactly, including case.
    for (const auto& name : devicesThatDidNotTakeIt)
        text << messageText (MessageRows::deviceQuote) << name
             << messageText (withoutDesign.contains (name) ? MessageRows::designLost : MessageRows::recallUnconfirmed)
             << "\n";

    return text;
}
