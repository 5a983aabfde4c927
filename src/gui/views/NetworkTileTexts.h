#pragma once

#include "foundation/XTextLookup.h"
#include "text/XTextTables.h"

/** The text-table rows the network-view tiles show, by table. */
namespace NetworkTileTexts
{
    inline juce::String gui (int row)      { return XTextLookup::XgetInstance().XgetGUIText (row); }
    inline juce::String message (int row)  { return XTextLookup::XgetInstance().XgetMessageText (row); }
    inline juce::String hint (int row)     { return XUtility::XgetHintText (row); }
}
