#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What a project panel shows over its editor while its devices load: a
    green "Preparing Device(s) for ONLINE control." notice on a dimmed
    background and a progress bar with the percentage. Both are children of
    the panel while shown; the notice owns them. Message thread only.
*/
class XGoingOnlineNotice
{
public:
    XGoingOnlineNotice();
    ~XGoingOnlineNotice();

    /** Adds both to the panel as visible children, the progress at 0. */
    void XshowIn (juce::Component& panel);

    /** Takes both out of the panel that shows them. */
    void XremoveFromPanel();

    bool XisShown() const noexcept                      { return notice.getParentComponent() != nullptr; }

    void XsetProgress (double fraction) noexcept        { progress = fraction; }
    double XgetProgress() const noexcept                { return progress; }

    /** The notice below the title bar, the bar across its top, for a panel of the size. */
    void XlayOut (int width, int height);

    juce::Label& getNotice() noexcept                   { return notice; }
    juce::ProgressBar& getProgressBar() noexcept        { return progressBar; }

private:
    double progress = 0.0;
    juce::Label notice;
    juce::ProgressBar progressBar { progress };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGoingOnlineNotice)
};
