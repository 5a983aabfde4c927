#pragma once

#include "containers/DeviceCompileResult.h"
#include "gui/editors/XDeviceLoadMonitor.h"

#include <juce_core/juce_core.h>

#include <functional>

class DiscoveredDevice;
class XBaseEditor;
class XModalDialogResultListener;

/**
    The project passes behind the project editor panel's mode switch, apart
    from its widgets: compiling and confirming the load in the go-online
    dialog, loading the devices, the offline steps, and switching the device
    traffic of going online (periodic reads, rack TCP connections).

    Each pass needs the editor to be a project editor showing a project;
    otherwise it fails with "Cannot locate project! Please retry!". What the
    user must see of a failure is shown in a warning box here, so the panel
    only picks the mode it can keep.

    It owns the load list the dialog shows and the load step reads, and the
    skip-Dante choice. A dialog result counts only while the load request
    that launched the dialog is pending. Message thread only.
*/
class XProjectGoOnlineSteps
{
public:
    /** The result identifier of the go-online dialog. */
    static constexpr int loadDialogResult = 1;

    //==============================================================================
    /** Asks to save an unsaved project (No: false; Yes: saveProject runs,
        and a project it left unsaved gives false), compiles the project into
        the load list and, unless the compile gave
        code 2, launches the go-online dialog for the listener and marks the
        request pending (true). A code-2 failure shows message 8 with the
        compile's text (false). */
    bool XprepareOnline (XBaseEditor* editor, XModalDialogResultListener& listener,
                         const std::function<void()>& saveProject);

    /** Whether a launched dialog's answer is still awaited. */
    bool XisLoadRequestPending() const noexcept                 { return requestPending; }

    /** Ends the request (the listener leaves the result registry); true
        when one was pending, so the answer may be acted on. A dialog still
        open then closes unanswered and lets go of the load list. */
    bool XendLoadRequest (XModalDialogResultListener& listener);

    /** Checks the mapped devices and pushes the project to the devices the
        load list selects, appending each device loaded to loadedDevices.
        A failed check (an error, not a warning) or push shows its text and
        answers false. */
    bool XloadDevices (XBaseEditor* editor, juce::Array<DiscoveredDevice*>& loadedDevices);

    /** The discovered devices the editor's project devices are mapped to
        (none without a project). */
    static juce::Array<DiscoveredDevice*> getMappedDevices (XBaseEditor* editor);

    /** Ends generic-protocol processing and, with copyBack, reads the
        devices' values back into the design; false with the code and text
        when either fails (code 2 without a project). Shows nothing. */
    bool xgoOfflineSteps (XBaseEditor* editor, bool copyBack, int& code, juce::String& errorText);

    //==============================================================================
    /** Every loaded device reported ready: the project checks its devices
        (the answer is not used) and periodic reads start. */
    static void XdevicesReady (XBaseEditor* editor);

    /** Leaving online mode: periodic reads stop and every connection of the
        rack service's TCP clients is marked inactive. */
    static void XstopDeviceTraffic();

    /** A load that did not reach every device has ended: each device whose
        load did not end loaded stops showing its step under way, and the
        results are logged. Returns what the user is to be shown in a warning
        box: message 8, then one line per device with its result (loaded,
        refused with its reason, no answer, or failed with the step). Shows
        nothing itself. */
    static juce::String XendFailedLoad (const juce::Array<XDeviceLoadMonitor::DeviceResult>& results);

    /** The lines of XendFailedLoad. */
    static juce::String describeLoadResults (const juce::Array<XDeviceLoadMonitor::DeviceResult>& results);

    /** The list the dialog shows and the load step reads. */
    juce::Array<DeviceCompileResult>& getLoadList() noexcept    { return loadList; }
    bool XgetSkipDante() const noexcept                         { return skipDante; }

private:
    juce::Array<DeviceCompileResult> loadList;
    bool skipDante = false;
    bool requestPending = false;
};
