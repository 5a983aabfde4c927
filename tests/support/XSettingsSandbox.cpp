/*
 * Points HOME and the process-wide settings record at a temporary folder and back. The constructor
 * remembers HOME before redirecting it, then resets the record; the destructor resets the record
 * first and HOME last. One record and one HOME serve the process, so sandboxes must not overlap.
 */
#include "XSettingsSandbox.h"

#include "foundation/XSystemSettings.h"

#include <cstdlib>

namespace
{
    void resetSettings (const juce::String& applicationFolder)
    {
        auto& settings = XSystemSettings::XgetSystemSettings();
        XSystemSettings::XsetLookAndFeelFactory (nullptr);
        settings.XreleaseSystemObjects();
        settings.XsetDefaultSettings();
        settings.applicationDataFolder = applicationFolder;
        settings.lastUsedIP = settings.lastUsedMAC = {};
        settings.lastControlWidth = settings.lastControlHeight = settings.simplifyCount = 0;
        settings.localAddresses.clear();
        // Comes last, so the record counts as unchanged whatever the calls above did.
        settings.changed = false;
    }
}

XSettingsSandbox::XSettingsSandbox()
{
    if (const auto* home = std::getenv ("HOME"))
    {
        hadHome = true;
        previousHome = home;
    }

    getApplicationFolder().createDirectory();
    setenv ("HOME", getHome().getFullPathName().toRawUTF8(), 1);
    resetSettings (getApplicationFolder().getFullPathName());
}

XSettingsSandbox::~XSettingsSandbox()
{
    resetSettings ({});

    if (hadHome)
        setenv ("HOME", previousHome.toRawUTF8(), 1);
    else
        unsetenv ("HOME");
}
