#pragma once

#include "containers/DeviceCompileResult.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The content of the go-online dialog: one row per compiled device with its
    name, its mapped device, its online state, a "Load to device" toggle and a
    remark, above a "Skip Dante Configuration" toggle.

    The screen works on the caller's list while it shows it: a row's toggle
    writes the result's needsPush (the load choice) and enabled (whether the
    device is connected to at all); the skip toggle writes the caller's flag.
    The status of a row is the result's synchronisation state: 0 load the
    design, 1 same design (the toggle chooses loading or keeping the device's
    parameters), 2 load design and parameters, 3 only connect, 4 another
    sampling rate (never loaded).

    The caller's list and flag must outlive the showing; the dialog drops
    them when it ends either way. Message thread only.
*/
class XConsoleGoOnlineScreen : public juce::Component,
                               public juce::Button::Listener
{
public:
    XConsoleGoOnlineScreen();
    ~XConsoleGoOnlineScreen() override;

    /** Takes the list (and the skip flag, which may be null and then gets
        SKIP_DANTE's value) and rebuilds the rows. Devices that cannot be
        loaded for their sampling rate are named together in one warning. */
    void XsetDeviceList (juce::Array<DeviceCompileResult>& results, bool* skipDanteFlag);

    /** "Ok": saves the skip flag into SKIP_DANTE when it changed it, then
        drops the list. */
    void XapplySelection();

    /** Deletes the rows and forgets the list and the skip flag. */
    void XclearDeviceList();

    int XgetDeviceCount() const noexcept                 { return deviceCount; }

    //==============================================================================
    /** The widgets of row i (which must exist) and the skip toggle, for the dialog's tests. */
    juce::ToggleButton& getLoadToggle (int i) const      { return *loadToggles[i]; }
    juce::Label& getMappedLabel (int i) const            { return *mappedLabels[i]; }
    juce::Label& getRemarkLabel (int i) const            { return *remarkLabels[i]; }
    juce::ToggleButton& getSkipDanteToggle() noexcept    { return skipDanteToggle; }

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

private:
    void deleteRows();
    void populateDeviceRows();
    void refreshDeviceRow (int i);

    /** The rules of the row's status applied to its widgets. */
    void applyStatus (int i);

    juce::Label firstInformation, secondInformation, skipDanteLabel;
    juce::ToggleButton skipDanteToggle;
    juce::OwnedArray<juce::Label> headings;

    juce::OwnedArray<juce::Label> nameLabels, mappedLabels, remarkLabels;
    juce::OwnedArray<juce::ToggleButton> loadToggles;

    juce::Array<DeviceCompileResult>* results = nullptr;
    bool* skipDante = nullptr;
    int deviceCount = 0;

    /** The load choices as the caller gave them. */
    juce::Array<bool> givenLoadFlags;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsoleGoOnlineScreen)
};
