/*
 * Turns the count of links a design lost while loading into one line of user text, empty for zero.
 */
#include "devices/DesignImportNote.h"

#include "foundation/XTextLookup.h"

namespace
{
    constexpr int linksLeftOutRow = 439;
}

juce::String DesignImportNote::describeDroppedLinks (const XBaseContainer& design)
{
    const auto dropped = design.countLinksDroppedAtLoad();

    if (dropped == 0)
        return {};

    return XTextLookup::XgetInstance().XgetMessageText (linksLeftOutRow) + juce::String (dropped);
}
