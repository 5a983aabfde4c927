/*
 * Turns title-bar callbacks into lines of text, so that a test can compare the calls and their
 * order with a list of strings. Listeners with different names can write into one log.
 */
#pragma once

#include "gui/widgets/XTitleBarListener.h"

#include <juce_core/juce_core.h>

/** Writes every title-bar call into a shared log as "<name> <call> <arguments>". */
class RecordingTitleBarListener final : public XTitleBarListener
{
public:
    RecordingTitleBarListener (juce::String nameToUse, juce::StringArray& logToUse) : name (nameToUse), log (logToUse) {}

    void XtitleBarDragStarted() override                 { add ("dragStarted"); }
    void XtitleBarDragEnded() override                   { add ("dragEnded"); }
    void XtitleBarDragged (int dx, int dy) override      { add ("dragged " + juce::String (dx) + " " + juce::String (dy)); }
    void XtitleBarClicked() override                     { add ("clicked"); }
    void XtitleButtonActionHandler (int index) override  { add ("button " + juce::String (index)); }
    void XtitleComboBoxActionHandler (int id) override   { add ("preset " + juce::String (id)); }
    /* Two fixed decimals keep the entry predictable: 1.5 is logged as "zoom 1.50". */
    void XtitleBarZoomChanged (double zoom) override     { add ("zoom " + juce::String (zoom, 2)); }

private:
    void add (const juce::String& call) { log.add (name + " " + call); }

    juce::String name;
    /* Held by reference, so the log must outlive the listener. */
    juce::StringArray& log;
};
