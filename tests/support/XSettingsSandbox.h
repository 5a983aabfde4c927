#pragma once

#include "XTemporaryFolder.h"

/**
    Gives a test the settings record in its default state, with HOME and the
    application data folder inside a fresh temporary folder, so nothing the
    test does reaches the real home. Everything goes back when it goes:
    system objects released, defaults applied, HOME restored.
*/
class XSettingsSandbox
{
public:
    XSettingsSandbox();
    ~XSettingsSandbox();

    /** HOME while the sandbox lives. */
    juce::File getHome() const { return folder.getFolder().getChildFile ("home"); }

    /** Where initialisation puts the application data folder for this HOME;
        it exists, and the settings record already points at it. */
    juce::File getApplicationFolder() const { return getHome().getChildFile (".Harborline/Harborline"); }

private:
    XTemporaryFolder folder;
    juce::String previousHome;
    bool hadHome = false;

    JUCE_DECLARE_NON_COPYABLE (XSettingsSandbox)
};
