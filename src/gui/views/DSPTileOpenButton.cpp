/*
 * Enables the button only when all four access conditions hold and takes the tooltip from the
 * first one that fails.
 */
#include "gui/views/DSPTileOpenButton.h"

#include "gui/views/NetworkTileTexts.h"

DSPTileOpenButton::DSPTileOpenButton()
    : juce::TextButton (NetworkTileTexts::gui (570))
{
}

void DSPTileOpenButton::update (const Access& access)
{
    setEnabled (access.online && access.dataState == 1 && access.firmwareCompatible && access.loggedIn);

    int hintRow = access.loggedIn ? 4 : 3;

    // An offline device gets row 0 whatever else is wrong; row 3 appears only when logging in is
    // the sole condition left.
    if (! access.online)
        hintRow = 0;
    else if (access.dataState != 1)
        hintRow = 1;
    else if (! access.firmwareCompatible)
        hintRow = 2;

    setTooltip (NetworkTileTexts::hint (hintRow));
}

void DSPTileOpenButton::place (int tileWidth, int tileHeight)
{
    setBounds (50, tileHeight - 30, tileWidth - 100, 20);
}
