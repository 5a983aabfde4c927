/*
 * Takes the Console from its first timer tick to a window ready for work. The timer is the motor:
 * startUpState names the pending step, and timerCallback runs it once. The first step settles the
 * network addresses and the system device record, then either shows the start-up dialog or
 * schedules the second step. The second step builds the views and buttons, starts the device
 * services and opens the start view. The offline setting made in the first step decides whether
 * the second one creates services at all.
 */
#include "app/Console.h"

#include "app/XAboutDialog.h"
#include "app/XConsoleStartUpDialog.h"
#include "dante/XDanteConmonProcessor.h"
#include "foundation/XEditions.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XVersionAndClock.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XDanteConnectionViewPanel.h"
#include "gui/editors/XNetworkViewDisplay.h"
#include "gui/editors/XNetworkViewPanel.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/widgets/XAsyncModalDialog.h"
#include "identity/XHalvoranDeviceID.h"
#include "identity/XSystemDeviceIdentity.h"
#include "model/XDefinitionLibraryManager.h"
#include "services/ServiceLifecycle.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int secondStepDelayMs = 100;
    constexpr const char* systemDeviceMAC = "00-00-00-00-00-65";

    namespace MessageRows
    {
        constexpr int abortWithoutInterface = 24;
        constexpr int offlineQuestion = 230;
    }

    namespace GUIRows
    {
        constexpr int networkView = 0;
        constexpr int projectView = 1;
        constexpr int danteView = 167;
        constexpr int startUpTitle = 524;
        constexpr int startUpHeader = 525;
    }

    namespace HintRows
    {
        constexpr int networkView = 168;
        constexpr int danteView = 169;
        constexpr int projectView = 170;
    }

    const juce::Colour viewButtonColour { 0xFF808080 };
    const juce::Colour viewButtonTextColour { 0xFF000000 };

    // This only asks the application to quit and then returns, so a caller that must not go on has
    // to return by itself.
    void quitApplication()
    {
        if (auto* application = juce::JUCEApplication::getInstance())
            application->systemRequestedQuit();
    }

    /** A new compact-family record for this computer, filled from SystemDevice.xml. */
    void loadSystemDevice (const juce::String& ip, const juce::StringArray& addresses)
    {
        XSystemSettings::XgetSystemSettings().XloadSystemDeviceXML (
            std::make_unique<XSystemDeviceIdentity> (std::make_unique<XHalvoranDeviceID>()),
            systemDeviceMAC, ip, addresses);
    }

    // The button starts in the colours of a selected view; the first xapplyView gives each button
    // its proper state. The listener is held by reference to the caller's object and must outlive
    // the button.
    std::unique_ptr<juce::TextButton> makeViewButton (juce::Button::Listener& listener, int textRow, int hintRow)
    {
        auto button = std::make_unique<juce::TextButton> (XUtility::XgetGUIText (textRow));
        button->setTooltip (XUtility::XgetHintText (hintRow));
        button->setColour (juce::TextButton::buttonColourId, viewButtonColour);
        button->setColour (juce::TextButton::buttonOnColourId, viewButtonColour);
        button->setColour (juce::TextButton::textColourOffId, viewButtonTextColour);
        button->setColour (juce::TextButton::textColourOnId, viewButtonTextColour);
        button->addListener (&listener);
        return button;
    }
}

//==============================================================================
void Console::timerCallback()
{
    stopTimer();
    // The state is copied and set to idle before the step runs, because a step may set the next
    // state itself. Clearing it afterwards would erase that, and the next tick would end in the
    // error below.
    const auto state = startUpState;
    startUpState = startUpIdle;

    switch (state)
    {
        case startUpFirstStep:   xstartUpFirstStep(); break;
        case startUpSecondStep:  xstartUpSecondStep(); break;
        case startUpQuit:        quitApplication(); break;
        default:
            XUtility::XlogMessage (XUtility::XlogError, "Dravik::timerCallback: Unexpected timer event type!");
            break;
    }
}

void Console::xstartUpFirstStep()
{
    auto& settings = XSystemSettings::XgetSystemSettings();

    juce::StringArray addresses;

    // A given profile replaces the search for local addresses, even when its list is empty; the
    // start then goes on as if no interface had been found.
    if (networkProfile.given)
        addresses = networkProfile.addresses;
    else
        XUtility::XgetLocalIPAddresses (addresses);

    settings.offline = false;

    if (! addresses.isEmpty())
    {
        // The first address becomes the device's own and the whole list goes along with it. With
        // two addresses found, the first is used and both are passed.
        loadSystemDevice (addresses[0], addresses);
    }
    else
    {
        settings.offline = true;
        XUtility::XlogMessage (XUtility::XlogError, "Console->timerCallback:  No network interface detected.");

        // Answering no leads to a notice and then to quitting, whichever button closes the notice.
        if (! XshowQuestionYesNoBox (XUtility::XgetMessageText (MessageRows::offlineQuestion)))
        {
            XshowQuestionOkCancelBox (XUtility::XgetMessageText (MessageRows::abortWithoutInterface));
            quitApplication();
            return;
        }

        // An offline start loads a system device record too, only without addresses, so later
        // steps find one in both cases.
        loadSystemDevice ({}, {});
    }

    if (settings.displayStartup)
    {
        // The second step is not scheduled on this path. The dialog is asynchronous, and its
        // result reaches the Console as a listener.
        xlaunchStartUpDialog();
        return;
    }

    // The state must be set before the tick comes, since timerCallback looks at nothing else to
    // choose the step.
    startUpState = startUpSecondStep;
    startTimer (secondStepDelayMs);
}

void Console::xlaunchStartUpDialog()
{
    const auto& productName = XUtility::XgetEditionIdentity (2);
    auto* dialog = XConsoleStartUpDialog::XgetInstance();
    dialog->XsetHeader (XUtility::XgetEditionLogo(), productName + XUtility::XgetGUIText (GUIRows::startUpHeader));

    // The Console joins the listeners before the launch, so that it is in place when the result
    // comes.
    XModalDialogResultListener::XaddListener (this);
    XlaunchAsyncModalDialog (dialog, XUtility::XgetGUIText (GUIRows::startUpTitle), false, true, startUpDialogResultId);
}

void Console::xstartUpSecondStep()
{
    // The mark stays up through the final layout. Dante errors queued in the meantime are shown
    // only after it is lowered.
    building = true;

    if (startUpLabel != nullptr)
    {
        removeChildComponent (startUpLabel.get());
        startUpLabel.reset();
    }

    auto& settings = XSystemSettings::XgetSystemSettings();
    XAboutDialog::XgetInstance()->XsetContents (XUtility::XgetEditionLogo(),
                                                XUtility::XgetEditionIdentity (2) + " "
                                                    + XUtility::versionForDisplay (settings.versionText),
                                                XUtility::XgetEditionIdentity (1));

    XDefinitionLibraryManager::XgetInstance().XloadDefinitionLibraries();

    xbuildViews();
    xbuildViewButtons();

    // The start view's panel takes its place among columns that already have theirs.
    resized();

    if (! settings.offline)
    {
        // One port other than 0 is enough to set both, so the other may be passed as 0. The ports
        // are set before the services are created and started.
        if (networkProfile.conmonPort != 0 || networkProfile.cmmPort != 0)
            XDanteConmonProcessor::XgetInstance()->setServerPorts (networkProfile.conmonPort, networkProfile.cmmPort);

        ServiceLifecycle::createServices();
        services = std::make_unique<ServiceLifecycle> (serviceShell, networkProfile.services);

        settings.XwithSystemDevice ([this] (XDeviceIdentity* identity)
        {
            auto* systemIdentity = dynamic_cast<XSystemDeviceIdentity*> (identity);
            // The services start in either case; a record that is not an XSystemDeviceIdentity
            // gives them a null device ID.
            services->startServices (systemIdentity != nullptr ? &systemIdentity->XgetDeviceID() : nullptr);
        });
    }

    // The start view comes after the services, so a project opened here finds them already started
    // unless the Console is offline.
    xopenStartView();

    resized();
    building = false;

    xshowQueuedDanteErrors();
}

void Console::xbuildViews()
{
    // The old panel goes first because it was given a plain pointer to the display, and the next
    // line deletes the old display.
    networkViewPanel.reset();
    networkViewDisplay = std::make_unique<XNetworkViewDisplay>();
    networkViewPanel = std::make_unique<XNetworkViewPanel>();
    networkViewPanel->XsetNetworkViewDisplay (networkViewDisplay.get());
    networkViewPanel->XaddListener (this);
    addAndMakeVisible (*networkViewPanel);

    danteViewPanel.reset();
    danteViewPanel = std::make_unique<XDanteConnectionViewPanel>();
    addAndMakeVisible (*danteViewPanel);

    // The library and property panels are shared instances held by plain pointer. Unlike the
    // network and Dante panels, the Console does not own them.
    componentLibraryPanel = &XComponentSelectionPanel::XgetInstance();
    componentLibraryPanel->XaddResizeListener (this);
    addAndMakeVisible (componentLibraryPanel);

    propertyPanel = &XObjectPropertyPanel::XgetInstance();
    propertyPanel->XaddResizeListener (this);
    addAndMakeVisible (propertyPanel);
}

void Console::xbuildViewButtons()
{
    networkViewButton = makeViewButton (*this, GUIRows::networkView, HintRows::networkView);
    projectViewButton = makeViewButton (*this, GUIRows::projectView, HintRows::projectView);

    menuBarLabel = std::make_unique<juce::Label>();
    menuBarLabel->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    menuBarLabel->setColour (juce::Label::textColourId, juce::Colour (0xFF000000));
    menuBarLabel->setJustificationType (juce::Justification::centredRight);
    // It lies over the menu titles of a narrow window: clicks go through it to them.
    menuBarLabel->setInterceptsMouseClicks (false, false);

    danteViewButton = makeViewButton (*this, GUIRows::danteView, HintRows::danteView);

    // Without a menu bar the buttons exist but have no parent. The casts give the list a single
    // element type, which the loop needs to deduce it.
    if (menuBarComponent != nullptr)
        for (auto* item : { (juce::Component*) networkViewButton.get(), (juce::Component*) projectViewButton.get(),
                            (juce::Component*) menuBarLabel.get(), (juce::Component*) danteViewButton.get() })
            menuBarComponent->addAndMakeVisible (item);
}

void Console::xopenStartView()
{
    // At this point currentView holds the start choice, which can also be one of two actions that
    // are not views. Showing a view replaces it with a real one.
    switch (currentView)
    {
        case networkView:       XshowNetworkView(); break;
        case danteView:         XshowDanteView(); break;
        case newProjectStart:   XcreateNewProject(); break;

        case openProjectStart:
            XopenProject();

            // A cancelled or refused opening leaves no project and no view applied, so the network
            // view takes its place.
            if (project == nullptr)
                XshowNetworkView();
            break;

        default:
            break;
    }
}
