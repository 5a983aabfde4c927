#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class XProjectContainer;

/**
    The dialogs the main window's commands open: each takes its process-wide
    dialog, sets it up for the project and launches it with its title and
    result identifier. Nobody is registered for the results here; they go to
    whoever listens.

    The two export dialogs want a saved project: when it is modified the user
    is asked to save it first (save runs the Console's Save, which saves to
    the project's file and asks for one only when it has none), and No or a
    failed save opens nothing.

    Message thread only.
*/
namespace ConsoleDialogs
{
    enum ResultID : int
    {
        preferencesResult = 4,
        presetManagerResult = 5,
        projectInformationResult = 6,
        projectPasswordResult = 7,
        thirdPartyControlResult = 8,
        billOfMaterialResult = 9,
        projectPrintResult = 10
    };

    void showPreferences();
    void showProjectInformation (XProjectContainer& project);
    void showProjectPassword (XProjectContainer& project);
    void showPresetManager (XProjectContainer& project);
    void showThirdPartyControlManager (XProjectContainer& project);
    void showProjectPrint (XProjectContainer& project, const std::function<bool()>& save);
    void showBillOfMaterial (XProjectContainer& project, const std::function<bool()>& save);

    /** Shown without a result identifier. */
    void showAbout();

    /** The running edition's help document in the LANGUAGE setting's language,
        ready for the browser (withEncodedBlanks). */
    juce::String getHelpAddress();

    /** Tells the user that no web browser could show the address, and where it is. */
    void showNoBrowser (const juce::String& address);

    /** The address with every blank written as "%20". */
    juce::String withEncodedBlanks (const juce::String& address);
}
