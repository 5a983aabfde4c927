#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The "Open Device to Control" button of the DSP tiles: placed along the
    bottom of its tile and enabled only for an online, ready device with
    compatible firmware whose user is logged in; its tooltip says which of
    these is missing. The tile listens to its clicks. Message thread.
*/
class DSPTileOpenButton final : public juce::TextButton
{
public:
    DSPTileOpenButton();

    /** What the device lets the user do now. */
    struct Access
    {
        bool online = false;
        int dataState = 0;
        bool firmwareCompatible = false;
        bool loggedIn = false;
    };

    void update (const Access& access);

    /** The height a tile needs below its detail rows to show the button clear of them. */
    static constexpr int roomBelowDetails = 32;

    /** x 50, 30 above the bottom, 100 narrower than the tile, 20 high. */
    void place (int tileWidth, int tileHeight);
};
