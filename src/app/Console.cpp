#include "app/Console.h"

#include "foundation/XEditions.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/widgets/XDialogRegistry.h"
#include "gui/widgets/XMouseMoveEventFilter.h"

namespace
{
    // Every start runs in this region, whatever Settings.xml held.
    constexpr int startRegion = 2;
}

Console::Console()
{
    XUtility::XselectBuildEdition();

    auto& settings = XSystemSettings::XgetSystemSettings();
    settings.XinitialiseSystem();
    settings.region = startRegion;

    XUtility::XlogMessage (XUtility::XlogInfo, "Harborline->Harborline: Starting Harborline System");

    if (auto* systemLookAndFeel = dynamic_cast<juce::LookAndFeel*> (settings.XgetLookAndFeel()))
        juce::LookAndFeel::setDefaultLookAndFeel (systemLookAndFeel);

    // Before the first view exists: every canvas and view object draws with these.
    XGUIStyle::XbuildSharedResources();

    setSize (800, 600);
}

Console::~Console()
{
    auto& settings = XSystemSettings::XgetSystemSettings();

    XDialogRegistry::XdestroyAllDialogs();
    XMouseMoveEventFilter::XdeleteInstance();
    XGUIStyle::XreleaseSharedResources();

    // Nothing may still use the look-and-feel when the settings delete it.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    settings.XsaveSettings();
    settings.XreleaseSystemObjects();

    XUtility::XlogMessage (XUtility::XlogInfo, "Console->~Console: Exiting Console Application");
}

bool Console::XrequestShutdown()
{
    // Nothing can hold the application open yet: there is no project to close.
    return true;
}

void Console::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}
