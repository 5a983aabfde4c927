#pragma once

#include "containers/XProject3rdPartyConfigListener.h"
#include "containers/XProjectPresetContainerListener.h"
#include "gui/editors/DesignLossWatch.h"
#include "gui/editors/XDeviceLoadMonitor.h"
#include "gui/editors/XEditorPanel.h"
#include "gui/editors/XGoingOnlineNotice.h"
#include "gui/editors/XProjectGoOnlineSteps.h"
#include "gui/widgets/XModalDialogResultListener.h"

class XProjectContainer;
class XProjectEditor;
class XProjectPresetContainer;
class XProjectTitleBar;

/**
    The top-level panel of an open project: it shows the project editor
    under the project title bar (design/online button, preset list, Save,
    Tile and Tile resume) and is the root of the project's child panels.

    It switches the project between design and online mode. Going online
    waits 200 ms, compiles the project (an unsaved one is saved first, and a
    save not made stops it), lets the user confirm the load in the go-online
    dialog, and only then loads the devices and watches them until each one
    reports ready, with a notice and a progress bar meanwhile; a failure
    shows its text and goes back to design. Until the load is confirmed the
    project stays in design mode, and its header shows online mode only once
    every device confirmed the load. From the load on
    until it goes back to design, the project counts on the design of every
    device it is mapped to: one found without it is named in a warning
    (DesignLossWatch). A preset recalled online is reported done only once
    every device confirmed it, within the load step's time-out; a device that
    did not is named, and named again should it take the preset later.
    Going offline may copy the devices' values back into the design first;
    when that fails the project stays online.

    The devices report on their own threads (XDeviceLoadMonitor); all the
    rest runs on the message thread, which never waits for a device. The
    panel leaves the project, its presets, the devices it watches and the
    dialog results when it goes.
*/
class XProjectEditorPanel : public XEditorPanel,
                            public XProjectPresetContainerListener,
                            public XProject3rdPartyConfigListener,
                            public XModalDialogResultListener,
                            private juce::Timer
{
public:
    /** The delay before going online prepares the devices. */
    static constexpr int prepareDelayMilliseconds = 200;

    /** The preset list's item of "no preset", and its preset number. */
    static constexpr int noPresetItem = 201;
    static constexpr int noPreset = 200;

    XProjectEditorPanel();
    ~XProjectEditorPanel() override;

    //==============================================================================
    /** Switches to online (true) or design mode; askUser lets going offline
        ask whether to copy the devices' values back. Going online prepares
        the load (XisPreparingOnline); the mode changes once the go-online
        dialog's Ok confirms it, and the header shows it once the devices
        confirmed the load (XisOnlineReady). Design mode asked for while
        preparing ends the preparation. */
    void xgoOnline (bool goOnline, bool askUser);
    void xgoOffline()                                       { xgoOnline (false, true); }

    bool XisOnline() const noexcept                         { return online; }

    /** Going online was asked for and the load is not yet confirmed or refused. */
    bool XisPreparingOnline() const noexcept                { return preparing; }

    /** Every loaded device reported ready since the last switch. */
    bool XisOnlineReady() const noexcept                    { return onlineReady; }

    /** Hides the Save button again (after the project was saved). */
    void XhideSaveButton();

    //==============================================================================
    /** The editor-panel steps; then Save shows, and a project editor's
        project and presets are listened to and fill the preset list. */
    void XsetEditor (XBaseEditor* editor) override;

    /** 4 tiles, 5 resumes, 12 switches the mode; others as an editor panel. */
    void XtitleButtonActionHandler (int buttonIndex) override;

    /** A preset chosen in the title bar: item id - 1 is the preset. */
    void XtitleComboBoxActionHandler (int itemId) override;

    // The requests that open or close a child also update the tile buttons.
    void XeditContainerRequest (juce::uint16 objectID, int discriminator, XBaseObject* container, int extra) override;
    void XeditDSPParameterRequest (juce::uint16 objectID, XComponent* module) override;
    void XeditDSPMicPreParameterRequest (juce::uint16 objectID, const juce::String& definitionName, XComponent* card,
                                         XComponent* secondObject, XComponent* thirdObject) override;
    void XeditCTLParameterRequest (juce::uint16 objectID, XComponent* block) override;
    void XeditDeviceControlContainerRequest (juce::uint16 objectID, XComponent* device) override;
    void XpanelCloseHandler (juce::Component* panel) override;

    void XpresetsChanged (XProjectPresetContainer* container) override;
    void XthirdPartyConfigChanged() override                { XrefreshThirdPartyMarks(); }

    /** Result 1, the go-online dialog's, while its request is pending. */
    void XmodalDialogResultCallback (int resultId, int modalResult) override;

    /** The project changed: Save shows. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void resized() override;

    //==============================================================================
    XGoingOnlineNotice& getNotice() noexcept                { return notice; }
    XDeviceLoadMonitor& getMonitor() noexcept               { return monitor; }
    XProjectGoOnlineSteps& getSteps() noexcept              { return steps; }

private:
    void timerCallback() override;

    /** Compiles and opens the go-online dialog; false when going online must stop. */
    bool xprepareOnline();

    /** The mode shows in the panels and the side columns, and design mode in the title bar;
        online, the notice shows. */
    void switchMode (bool goOnline);

    /** Neither the pending delay nor a dialog still open may load the devices any more. */
    void endPreparation();

    /** The devices told something: progress, and online ready when all are.
        A failed load's box waits while the user is asked whether to leave the load. */
    void monitoredDevicesChanged();

    /** Design mode, or online; while a load runs, after a question whose Yes
        leaves the project in design mode whatever the load did meanwhile. */
    void modeButtonPressed();

    /** Online, a preset is recalled on every device; the list marks it as
        waiting meanwhile, success shows only once every device confirmed it,
        and a device that did not is named, in a box and, when others took
        the preset, in the list. A device named so that takes the preset
        later is named again as one that took it, and the list follows: the
        preset shows as taken once every device holds it. Only the last
        recall acts: the end and the late answers of one picked before it
        change nothing. */
    void recallOnDevices (juce::uint16 preset);
    void presetRecalled (juce::uint16 preset, const juce::StringArray& devicesThatDidNotTakeIt, int devicesAsked);
    void presetTakenLate (juce::uint16 preset, const juce::String& deviceName, const juce::StringArray& devicesStillWithoutIt);
    void presetTakenByEveryDevice (juce::uint16 preset);

    /** The title bar's preset list shows the preset last taken in the mode the project is in. */
    void showStoredPreset();

    void updateTileButtons();
    void fillPresetList (const XProjectPresetContainer& presets);
    void listenToProject (XProjectContainer* project);

    XProjectTitleBar* getProjectTitleBar() const;
    XProjectEditor* projectEditor() const;

    bool online = false;
    bool preparing = false;
    bool onlineReady = false;
    bool tileMode = false;
    bool askingToLeaveLoad = false;
    juce::String loadFailureToShow;   // a load's failure met while askingToLeaveLoad

    // The recalls are numbered as they are sent; the last one's number.
    int lastRecall = 0;

    XProjectGoOnlineSteps steps;
    XDeviceLoadMonitor monitor { [this] { monitoredDevicesChanged(); } };
    XGoingOnlineNotice notice;
    DesignLossWatch designWatch;

    XProjectContainer* project = nullptr;
    XProjectPresetContainer* presets = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XProjectEditorPanel)
};
