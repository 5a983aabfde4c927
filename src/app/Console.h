#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/**
    The content component of the main window: the centre of the user interface.

    Constructing it starts the system (edition, application folder, settings,
    look-and-feel, text language, the canvas's shared style); destroying it
    deletes the dialogs, releases the style, saves the settings and releases what the settings own. Owned by ConsoleWindow and used on the
    message thread only.
*/
class Console : public juce::Component
{
public:
    /** The window background shared by the whole application. */
    static constexpr juce::uint32 backgroundColour = 0xFFCBCBCB;

    Console();
    ~Console() override;

    /** Decides whether the application may close now; true lets it quit. */
    bool XrequestShutdown();

    void paint (juce::Graphics&) override;

private:
    juce::TooltipWindow tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Console)
};
