/*
 * Takes a project between design and online mode and keeps its title bar, preset list and tile
 * buttons in step. Going online runs through xgoOnline, a short timer, xprepareOnline and the load
 * dialog; its answer switches the mode, loads the devices and starts the monitor, and
 * monitoredDevicesChanged then either marks the project ready or returns it to design. The flags
 * preparing and online tell these stages apart, so each step checks them first. Preset picks are
 * applied directly in design mode, but online they count as taken only once the devices have
 * confirmed them.
 */
#include "gui/editors/XProjectEditorPanel.h"

#include "containers/PresetRecall.h"
#include "containers/PresetRecallFailure.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/widgets/XProjectTitleBar.h"

#include <utility>

namespace
{
    namespace MessageRows
    {
        constexpr int offlineError = 9;
        constexpr int deviceQuote = 12;
        constexpr int alreadyGoingOnline = 85;
        constexpr int presetAppliedOnline = 95;
        constexpr int presetAppliedDesign = 96;
        constexpr int presetFailedDesign = 98;
        constexpr int offlineWhileLoading = 168;
        constexpr int copyBack = 173;
        constexpr int recallConfirmedLate = 459;
    }

    const juce::Colour projectTitleColour { 0xffa0a0a0 };

    const juce::String& messageText (int row)   { return XTextLookup::XgetInstance().XgetMessageText (row); }

    void logRefusal (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }
}

XProjectEditorPanel::XProjectEditorPanel()
    : XEditorPanel (nullptr, XBaseTitleBarPanel::projectTitleBar)
{
    if (auto* bar = getProjectTitleBar())
    {
        bar->XsetOnlineMode (false);
        bar->XsetTitleBarColour (projectTitleColour);
    }
}

XProjectEditorPanel::~XProjectEditorPanel()
{
    // The timer and the load request end first, since either could still call back into the panel.
    // Passing null then leaves the listener lists of the old project without joining new ones.
    endPreparation();
    listenToProject (nullptr);
}

//==============================================================================
void XProjectEditorPanel::xgoOnline (bool goOnline, bool askUser)
{
    // Design mode shows until the load is confirmed: going back to it ends the preparation.
    if (! goOnline && ! online && preparing)
    {
        endPreparation();
        return;
    }

    // With no preparation under way, a request for the current mode changes nothing and is only
    // logged. Callers that want to return to design therefore need online to be set already.
    if (goOnline == online)
    {
        logRefusal ("XProjectEditorPanel::xgoOnline: Already in the same mode. Abort! Mode is :"
                    + juce::String (online ? "Online" : "Offline"));
        return;
    }

    if (getProjectTitleBar() == nullptr)
        return;

    if (goOnline)
    {
        if (monitor.XisMonitoring())
        {
            XshowWarningOkCancelBox (messageText (MessageRows::alreadyGoingOnline));
            monitor.xstopMonitorDevieList();
            return;
        }

        // A second request while preparing does not restart the timer. The variable online stays
        // false until the load dialog is answered, so preparing is the only sign that a change is
        // under way.
        if (! preparing)
        {
            preparing = true;
            startTimer (prepareDelayMilliseconds);
        }

        return;
    }

    auto copyBack = false;

    // A running monitor means that the load is not over, so the user is not asked about copying
    // values back and copyBack stays false.
    if (monitor.XisMonitoring())
    {
        monitor.xstopMonitorDevieList();
    }
    else if (askUser)
    {
        const auto answer = XshowQuestionYesNoCancelBox (messageText (MessageRows::copyBack));

        // Cancel leaves before the monitor list, the traffic or the mode has been touched, so the
        // project stays online as it was.
        if (answer == XMessageBoxPresenter::cancelAnswer)
            return;

        copyBack = answer == XMessageBoxPresenter::yesAnswer;
    }

    monitor.xclearDeviceMonitorList();

    int code = 0;
    juce::String errorText;
    const bool wentOffline = steps.xgoOfflineSteps (XgetEditor(), copyBack, code, errorText);

    // If the steps fail, online stays set and the design watch goes on, while traffic, notice and
    // onlineReady are ended in both cases. The mode switches only after success.
    if (wentOffline)
        designWatch.stop();
    else
        XshowWarningOkCancelBox (messageText (MessageRows::offlineError) + errorText);

    XProjectGoOnlineSteps::XstopDeviceTraffic();
    notice.XremoveFromPanel();
    onlineReady = false;

    if (wentOffline)
        switchMode (false);
}

void XProjectEditorPanel::switchMode (bool goOnline)
{
    auto* bar = getProjectTitleBar();

    if (bar == nullptr)
        return;

    // Set before anything below, because showStoredPreset reads it to choose between the last
    // online and the last offline preset.
    online = goOnline;
    onlineReady = false;

    // The header shows online only once every device confirmed the load (monitoredDevicesChanged).
    if (! online)
        bar->XsetOnlineMode (false);

    // A recall's wait or outcome belongs to online mode; in design mode the list shows the design's preset.
    if (! online && bar->showsRecallState())
        showStoredPreset();

    XactivatePanel (nullptr);

    if (! online)
        XsetOnlineMode (0, 0, nullptr);

    const auto panelMode = online ? 1 : 0;
    XComponentSelectionPanel::XgetInstance().XsetOnlineMode (panelMode);
    XObjectPropertyPanel::XgetInstance().XsetOnlineMode (panelMode);

    // The project's title keeps one colour in both modes.
    bar->XsetTitleBarColour (projectTitleColour);
    bar->repaint();

    // The notice goes up as soon as online mode begins, before the devices are loaded, and stays
    // until they are ready or the project leaves online mode.
    if (online)
        notice.XshowIn (*this);
}

void XProjectEditorPanel::endPreparation()
{
    // Ends whichever stage the preparation has reached: the timer may still be waiting, or the
    // load request may already be open.
    stopTimer();
    steps.XendLoadRequest (*this);
    preparing = false;
}

void XProjectEditorPanel::timerCallback()
{
    // JUCE timers repeat until stopped, so this makes the delay a single one.
    stopTimer();

    // After a failure preparing is cleared so that the next request can start again. After success
    // it stays set until the load dialog answers or endPreparation is called.
    if (! xprepareOnline())
        preparing = false;
}

bool XProjectEditorPanel::xprepareOnline()
{
    return steps.XprepareOnline (XgetEditor(), *this, [this]
    {
        // Lets the preparation ask for a save the same way the Save button does: through the
        // panel's listeners, with this panel as the one to save.
        callPanelListeners ([this] (XPanelListener& listener) { listener.XpanelSaveRequestHandler (this); });
    });
}

void XProjectEditorPanel::XmodalDialogResultCallback (int resultId, int modalResult)
{
    // The identifier is compared first, so the result of another dialog does not end the load
    // request. A load result that finds no request to end is dropped.
    if (resultId != XProjectGoOnlineSteps::loadDialogResult || ! steps.XendLoadRequest (*this))
        return;

    preparing = false;
    monitor.xclearDeviceMonitorList();

    // A result of -1 gives up the load and leaves the project in design mode; other values carry
    // on.
    if (modalResult == -1 || projectEditor() == nullptr)
        return;

    // The mode must switch before the load. If XloadDevices fails, xgoOnline (false, false) has to
    // find online set, or it would refuse the way back as a request for the same mode.
    switchMode (true);
    XsetOnlineMode (1, 0, nullptr);

    // Before the load: a device that restarts from now on must not be written to unchecked.
    designWatch.start (XProjectGoOnlineSteps::getMappedDevices (XgetEditor()));

    juce::Array<DiscoveredDevice*> loadedDevices;

    if (! steps.XloadDevices (XgetEditor(), loadedDevices))
    {
        xgoOnline (false, false);
        return;
    }

    monitor.XsetDevices (loadedDevices);
    XrequestDeviceValues();
    monitor.xstartMonitorDevieList();
    // Looked at once straight away, so that the notice gets its first progress and a load that is
    // already over is handled without waiting for a change.
    monitoredDevicesChanged();
}

void XProjectEditorPanel::monitoredDevicesChanged()
{
    // Changes that arrive after the monitor has stopped are ignored, so the outcome of a load is
    // handled once.
    if (! monitor.XisMonitoring())
        return;

    notice.XsetProgress (monitor.XgetProgress());

    if (! monitor.XisLoadOver())
        return;

    if (! monitor.XareAllDevicesReady())
    {
        // A partial load is a failed load: every device's result is shown, and design mode comes back.
        const auto failure = XProjectGoOnlineSteps::XendFailedLoad (monitor.XgetResults());
        // The results were read above, before the list is cleared. Monitoring stops before a box
        // opens, so a change arriving meanwhile returns at the first check of this method.
        monitor.xstopMonitorDevieList();
        monitor.xclearDeviceMonitorList();
        notice.XremoveFromPanel();

        // No box opens inside the question whether to leave the load: it shows once that is answered.
        if (askingToLeaveLoad)
            loadFailureToShow = failure;
        else
            XshowWarningOkCancelBox (failure);

        xgoOnline (false, false);
        return;
    }

    XProjectGoOnlineSteps::XdevicesReady (XgetEditor());
    monitor.xstopMonitorDevieList();
    monitor.xclearDeviceMonitorList();
    notice.XremoveFromPanel();
    // Reached only when the load is over and every device is ready; until then the title bar still
    // shows design mode although online is already true.
    onlineReady = true;

    if (auto* bar = getProjectTitleBar())
    {
        bar->XsetOnlineMode (true);
        bar->XclearPresetSelection();
    }
}

//==============================================================================
void XProjectEditorPanel::XsetEditor (XBaseEditor* newEditor)
{
    // The base goes first because projectEditor and XgetEditor below must return the new editor.
    XEditorPanel::XsetEditor (newEditor);

    auto* bar = getProjectTitleBar();

    if (bar == nullptr)
        return;

    bar->XshowButton (XTitleBar::saveButton);
    bar->XupdateLayout();

    // An editor of another kind gives null here, which detaches the panel from the previous
    // project.
    auto* edited = projectEditor() != nullptr ? dynamic_cast<XProjectContainer*> (XgetEditor()->getShownContainer())
                                              : nullptr;
    listenToProject (edited);

    if (presets != nullptr)
    {
        fillPresetList (*presets);
        XEditorPanel::XsetPresetIndex (presets->XgetLastOfflinePreset());
    }

    XrefreshThirdPartyMarks();
}

void XProjectEditorPanel::listenToProject (XProjectContainer* newProject)
{
    // The old registrations are removed through the stored pointers before these are replaced.
    // Setting the same project again therefore leaves one registration, not two.
    if (project != nullptr)
    {
        project->removeThirdPartyConfigListener (this);
        project->removeChangeListener (this);
    }

    if (presets != nullptr)
        presets->XremovePresetListener (this);

    project = newProject;
    presets = project != nullptr ? project->XgetPresetContainer() : nullptr;

    if (project != nullptr)
    {
        project->XaddThirdPartyConfigListener (this);
        project->addChangeListener (this);
    }

    if (presets != nullptr)
        presets->XaddPresetListener (this);
}

void XProjectEditorPanel::fillPresetList (const XProjectPresetContainer& presetContainer)
{
    auto* bar = getProjectTitleBar();

    if (bar == nullptr)
        return;

    std::array<juce::String, XProjectTitleBar::numPresets> names;
    std::array<const juce::String*, XProjectTitleBar::numPresets> entries {};

    // Entry i names preset number i, which the list shows as "(i + 1)".
    for (int i = 0; i < XProjectTitleBar::numPresets; ++i)
    {
        names[(size_t) i] = presetContainer.getTableName (i);
        // The entries point at the strings in names, so both arrays must stay in scope until the
        // list has been handed over.
        entries[(size_t) i] = &names[(size_t) i];
    }

    bar->XsetPresetList (entries.data(), presetContainer.XgetLastOfflinePreset());
}

void XProjectEditorPanel::XpresetsChanged (XProjectPresetContainer* container)
{
    // A change in a container other than the current project's must not overwrite the list.
    if (container != nullptr && container == presets)
        fillPresetList (*container);
}

void XProjectEditorPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto* bar = getProjectTitleBar())
    {
        // A change in the project brings the Save button back after XhideSaveButton. The layout is
        // updated after each change of a button's visibility.
        bar->XshowButton (XTitleBar::saveButton);
        bar->XupdateLayout();
    }
}

void XProjectEditorPanel::XhideSaveButton()
{
    if (auto* bar = getProjectTitleBar())
    {
        bar->XhideButton (XTitleBar::saveButton);
        bar->XupdateLayout();
    }
}

//==============================================================================
void XProjectEditorPanel::XtitleButtonActionHandler (int buttonIndex)
{
    switch (buttonIndex)
    {
        case XTitleBar::tileButton:
            // The flag makes a repeated press do nothing, and it is set before updateTileButtons,
            // which reads it to choose the button.
            if (! tileMode)
            {
                tileMode = true;
                XtileChildPanels();
                updateTileButtons();
            }
            break;

        case XTitleBar::tileResumeButton:
            if (tileMode)
            {
                tileMode = false;
                XuntileChildPanels();
                updateTileButtons();
            }
            break;

        case XProjectTitleBar::modeButton:
            modeButtonPressed();
            break;

        default:
            XEditorPanel::XtitleButtonActionHandler (buttonIndex);
            break;
    }
}

void XProjectEditorPanel::modeButtonPressed()
{
    // Outside a running load the button simply asks for the other mode, with the copy-back
    // question allowed.
    if (! online || ! monitor.XisMonitoring())
    {
        xgoOnline (! online, true);
        return;
    }

    juce::Component::SafePointer<XProjectEditorPanel> panel (this);

    // The load goes on while the question is open, and may end: the answer acts on the mode the
    // project is in once it is given.
    askingToLeaveLoad = true;
    const bool backToDesign = XshowQuestionYesNoBox (messageText (MessageRows::offlineWhileLoading));

    // The panel may have been deleted while the question was open, so no member may be touched
    // before this check.
    if (panel == nullptr)
        return;

    askingToLeaveLoad = false;

    // The mode is read again because the load may have failed meanwhile and already gone back to
    // design. If it succeeded instead, a yes still leaves online mode, without the copy-back
    // question.
    if (backToDesign && online)
        xgoOnline (false, false);

    // The exchange empties the stored text, so a failure held back during the question is shown
    // once.
    if (const auto failure = std::exchange (loadFailureToShow, {}); failure.isNotEmpty())
        XshowWarningOkCancelBox (failure);
}

void XProjectEditorPanel::XtitleComboBoxActionHandler (int itemId)
{
    if (itemId <= 0)
        return;

    // List items count from 1 and presets from 0: item 1 is preset 0 and item 5 is preset 4. An
    // item of 0 or less was turned away above.
    const auto preset = (juce::uint16) (itemId - 1);

    if (preset > noPreset)
    {
        logRefusal ("XProjectEditorPanel::XtitleComboBoxActionHandler: Invalid presetID :" + juce::String (preset));
        return;
    }

    if (project == nullptr || presets == nullptr)
        return;

    // An online pick is only a request to the devices. The last online preset is recorded later,
    // in presetTakenByEveryDevice, once none is left without it.
    if (online && preset != noPreset)
    {
        recallOnDevices (preset);
        return;
    }

    if (preset != noPreset && ! project->XapplyPresetToDSPDevices (preset))
    {
        showStoredPreset();
        XshowWarningOkCancelBox (messageText (MessageRows::presetFailedDesign));
        return;
    }

    // Online, only noPreset gets this far, since a real preset went to the devices above. It is
    // stored without a recall and without a message.
    if (online)
        presets->XsetLastOnlinePreset (preset);
    else if (presets->XgetLastOfflinePreset() != preset)
        presets->XsetLastOfflinePreset (preset);

    XsetPresetIndex (preset);

    if (preset != noPreset)
        XshowInformationBox (messageText (MessageRows::presetAppliedDesign));
}

void XProjectEditorPanel::recallOnDevices (juce::uint16 preset)
{
    juce::Component::SafePointer<XProjectEditorPanel> panel (this);
    // Each recall carries its own number, and only the latest may change the panel. If the first
    // pick has number 1 and a second raises lastRecall to 2, answers to the first no longer match
    // and are dropped.
    const auto number = ++lastRecall;

    // Until the devices answered (within the load step's time-out) the pick shows as waiting.
    if (auto* bar = getProjectTitleBar())
        bar->XshowPendingPreset (preset);

    PresetRecall::Ptr recall = new PresetRecall ([panel, number, preset] (const juce::StringArray& devicesThatDidNotTakeIt,
                                                                          int devicesAsked)
    {
        if (panel != nullptr && panel->lastRecall == number)
            panel->presetRecalled (preset, devicesThatDidNotTakeIt, devicesAsked);
    });

    recall->setWhenTakenLate ([panel, number, preset] (const juce::String& deviceName, const juce::StringArray& stillWithoutIt)
    {
        if (panel != nullptr && panel->lastRecall == number)
            panel->presetTakenLate (preset, deviceName, stillWithoutIt);
    });

    // Comes last, so that both callbacks are set and the list shows the pick as waiting before any
    // device can answer.
    project->recallPresetOnDSPDevices (preset, *recall);
}

void XProjectEditorPanel::presetRecalled (juce::uint16 preset, const juce::StringArray& devicesThatDidNotTakeIt,
                                          int devicesAsked)
{
    if (! devicesThatDidNotTakeIt.isEmpty())
    {
        // Some devices hold the preset now: the list names those that do not, and the same pick asks
        // them all again. None took it: the list goes back to the preset they hold.
        auto* bar = getProjectTitleBar();

        // With three devices asked and one missing, 1 < 3 shows the preset as partly taken. With
        // all three missing, 3 < 3 fails and the list returns to the stored preset. In neither
        // case is the last online preset changed.
        if (online && bar != nullptr && devicesThatDidNotTakeIt.size() < devicesAsked)
            bar->XshowPartlyTakenPreset (preset, devicesThatDidNotTakeIt);
        else
            showStoredPreset();

        // Each device is named with what is known of it: lost its design, or did not confirm.
        XshowWarningOkCancelBox (PresetRecallFailure::describe (devicesThatDidNotTakeIt, designWatch.getLostDeviceNames()));
        return;
    }

    presetTakenByEveryDevice (preset);
    XshowInformationBox (messageText (MessageRows::presetAppliedOnline));
}

void XProjectEditorPanel::presetTakenLate (juce::uint16 preset, const juce::String& deviceName,
                                           const juce::StringArray& devicesStillWithoutIt)
{
    // Each late device shortens the list. If A and B were missing, A's confirmation leaves B
    // named; B's then counts as a full recall and records the preset.
    if (devicesStillWithoutIt.isEmpty())
        presetTakenByEveryDevice (preset);
    else if (auto* bar = getProjectTitleBar(); online && bar != nullptr)
        bar->XshowPartlyTakenPreset (preset, devicesStillWithoutIt);

    XshowInformationBox (messageText (MessageRows::deviceQuote) + deviceName + messageText (MessageRows::recallConfirmedLate));
}

void XProjectEditorPanel::presetTakenByEveryDevice (juce::uint16 preset)
{
    // Written before showStoredPreset, which reads this value back while online. It is recorded
    // even if the project has returned to design meanwhile, because the devices did take the
    // preset.
    if (presets != nullptr)
        presets->XsetLastOnlinePreset (preset);

    // A recall confirmed after the project went back to design marks no design preset.
    if (online)
        XsetPresetIndex (preset);

    showStoredPreset();
}

void XProjectEditorPanel::showStoredPreset()
{
    // The list goes back to the preset the devices hold, so that the same pick asks them again.
    if (auto* bar = getProjectTitleBar(); bar != nullptr && presets != nullptr)
        bar->XshowActivePreset (online ? presets->XgetLastOnlinePreset() : presets->XgetLastOfflinePreset());
}

void XProjectEditorPanel::updateTileButtons()
{
    auto* bar = getProjectTitleBar();

    if (bar == nullptr)
        return;

    const auto count = XgetOpenChildCount();

    // In tile mode the resume button shows whatever the number of open children, so that the user
    // can always leave it.
    if (tileMode)
    {
        bar->XhideButton (XTitleBar::tileButton);
        bar->XshowButton (XTitleBar::tileResumeButton);
    }
    else
    {
        bar->XhideButton (XTitleBar::tileResumeButton);

        // Tiling is offered for two to four open children with none maximised: three normal panels
        // show the button, while one or five hide it.
        if (count >= 2 && count <= 4 && ! XisAnyChildMaximised())
            bar->XshowButton (XTitleBar::tileButton);
        else
            bar->XhideButton (XTitleBar::tileButton);
    }

    bar->XupdateLayout();
}

//==============================================================================
void XProjectEditorPanel::XeditContainerRequest (juce::uint16 objectID, int discriminator, XBaseObject* container,
                                                 int extra)
{
    // The base acts first because it may open a child, and updateTileButtons counts the open ones.
    // The other edit requests below keep the same order.
    XEditorPanel::XeditContainerRequest (objectID, discriminator, container, extra);
    updateTileButtons();
}

void XProjectEditorPanel::XeditDSPParameterRequest (juce::uint16 objectID, XComponent* module)
{
    XEditorPanel::XeditDSPParameterRequest (objectID, module);
    updateTileButtons();
}

void XProjectEditorPanel::XeditDSPMicPreParameterRequest (juce::uint16 objectID, const juce::String& definitionName,
                                                          XComponent* card, XComponent* secondObject,
                                                          XComponent* thirdObject)
{
    XEditorPanel::XeditDSPMicPreParameterRequest (objectID, definitionName, card, secondObject, thirdObject);
    updateTileButtons();
}

void XProjectEditorPanel::XeditCTLParameterRequest (juce::uint16 objectID, XComponent* block)
{
    XEditorPanel::XeditCTLParameterRequest (objectID, block);
    updateTileButtons();
}

void XProjectEditorPanel::XeditDeviceControlContainerRequest (juce::uint16 objectID, XComponent* device)
{
    XEditorPanel::XeditDeviceControlContainerRequest (objectID, device);
    updateTileButtons();
}

void XProjectEditorPanel::XpanelCloseHandler (juce::Component* panel)
{
    // The buttons are updated after the base has handled the close, so the count reflects its
    // outcome. Tile mode itself is not ended here.
    XEditorPanel::XpanelCloseHandler (panel);
    updateTileButtons();
}

//==============================================================================
void XProjectEditorPanel::resized()
{
    // The project gets the panel's size less 4 in width and 32 in height, so a panel of 1004 by
    // 832 gives 1000 by 800. This comes before the base lays out the panel.
    if (project != nullptr && projectEditor() != nullptr)
        project->XupdateExtent (getWidth() - 4, getHeight() - 32);

    XEditorPanel::resized();
    notice.XlayOut (getWidth(), getHeight());
}

XProjectTitleBar* XProjectEditorPanel::getProjectTitleBar() const
{
    // Null when the title bar is missing or of another kind, so callers must check the result
    // before using it.
    return dynamic_cast<XProjectTitleBar*> (getTitleBar());
}

XProjectEditor* XProjectEditorPanel::projectEditor() const
{
    return dynamic_cast<XProjectEditor*> (XgetEditor());
}
