#pragma once

#include "gui/canvas/XCanvasDialogLauncher.h"

#include <map>
#include <vector>

/**
    Stands in for the application's dialogs while it lives: it registers
    itself, keeps every request, shows nothing, and answers the results a
    test gives it per dialog. It puts back the launcher registered before
    when it goes. Header only: the test program links the canvas library.
*/
class XFakeCanvasDialogLauncher final : public XCanvasDialogLauncher
{
public:
    XFakeCanvasDialogLauncher() : previous (XCanvasDialogLauncher::setInstance (this)) {}
    ~XFakeCanvasDialogLauncher() override { XCanvasDialogLauncher::setInstance (previous); }

    bool launchDialog (const Request& request) override
    {
        requests.push_back (request);
        return answerLaunched;
    }

    juce::NamedValueSet getDialogResults (Dialog dialog) override   { return results[dialog]; }

    std::vector<Request> requests;
    std::map<Dialog, juce::NamedValueSet> results;
    bool answerLaunched = true;

private:
    XCanvasDialogLauncher* previous;

    JUCE_DECLARE_NON_COPYABLE (XFakeCanvasDialogLauncher)
};
