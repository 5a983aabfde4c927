#pragma once

#include "gui/dialogs/XDeviceSetupScreen.h"
#include "gui/widgets/XTextEditor.h"

/**
    The "General" tab of the device set-up dialogs: the name and identity of
    a compact- or rack-family device, and its device-level actions, each in a
    section shown only when the device offers it:
    - renaming (an edit cycle: "Modify", then "Apply" or "Cancel", Return or
      Escape in the name field);
    - adding, changing or clearing the device password ("SET_PASS");
    - downloading the project backup file (a rack DSP device that reports
      one, with the password accepted) and the diagnostic report (one that
      reports it) to a local file;
    - a remote reset ("REMOTE_RST", with the password accepted).

    Every action is a remote command the physical device queues on its
    proxy; the messages report whether it was queued. Passwords travel and
    are stored in upper case; the current password is checked against the
    one the device reports. Entries are masked and never logged.

    Message thread only; the boxes and the file chooser are modal. A device
    destroyed while a box is open is let go of; the action then ends.
*/
class XDeviceSetupGeneralScreen : public XDeviceSetupScreen,
                                  private juce::TextEditor::Listener
{
public:
    XDeviceSetupGeneralScreen();
    ~XDeviceSetupGeneralScreen() override;

    /** Attaches, reads which sections the device offers and lays them out. */
    void XsetPhysicalDevice (XPhysicalDevice* device) override;

    /** Ends any name editing, then detaches. */
    void XclearPhysicalDevice() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override     { repaint(); }
    void buttonClicked (juce::Button*) override;

    //==============================================================================
    /** A section's top; shown false when the device does not offer it. */
    struct Section
    {
        bool shown = false;
        int top = 0;
    };

    enum SectionIndex { nameSection, identitySection, securitySection, backupSection, diagnosticSection,
                        resetSection, numSections };

    const Section& XgetSection (SectionIndex index) const noexcept  { return sections[(size_t) index]; }
    bool XisEditingName() const noexcept                            { return editingName; }

    juce::TextEditor& XgetNameEditor() noexcept                     { return nameEditor; }
    juce::TextButton& XgetModifyButton() noexcept                   { return modifyButton; }
    juce::TextButton& XgetCancelButton() noexcept                   { return cancelButton; }
    juce::TextButton& XgetClearPasswordButton() noexcept            { return clearPasswordButton; }
    juce::TextButton& XgetPasswordButton() noexcept                 { return passwordButton; }
    juce::TextButton& XgetBackupButton() noexcept                   { return backupButton; }
    juce::TextButton& XgetDiagnosticButton() noexcept               { return diagnosticButton; }
    juce::TextButton& XgetResetButton() noexcept                    { return resetButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    void startNameEdit();

    /** Checks and sends the edited name; false when nothing was sent. */
    bool xapplyDeviceName();
    void xcancelNameEdit();
    void endNameEdit();

    /** The NAME of the device's proxy record; empty without device or proxy. */
    juce::String getProxyName() const;

    /** Asks for the current password when the device has one; false when
        cancelled or wrong (message 47). */
    bool confirmCurrentPassword();
    void clearPassword();
    void changePassword();

    /** Sends the password and stores it locally; the message tells the outcome. */
    void sendPassword (const juce::String& password, int successMessageRow);

    void downloadFile (int questionRow, int titleRow, const juce::String& pattern, bool projectBackup);
    void resetDevice();

    void showSectionButton (juce::Button& button, Section& section, int& nextTop, bool online);

    std::array<Section, numSections> sections;
    bool editingName = false;
    bool hasPassword = false;

    XTextEditor nameEditor;
    juce::TextButton modifyButton, cancelButton, clearPasswordButton, passwordButton,
                     backupButton, diagnosticButton, resetButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDeviceSetupGeneralScreen)
};
