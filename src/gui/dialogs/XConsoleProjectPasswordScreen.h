#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class XProjectContainer;

/**
    Adds, changes or clears the password of the open project. The project
    keeps only the password's check value (XProjectContainer::makePasswordKey),
    which is what the Console compares when a protected project is opened.

    Every entry is asked in a masked text box and used only to compute the
    check value; nothing typed is logged, shown or kept. When the project has
    a password, both operations first ask for it: an entry whose check value
    differs from the stored one ends the operation with message 47 and
    changes nothing. A new password is asked twice; entries that differ end
    with message 46. Cancel in any box, or No to the clear question, changes
    nothing.

    Owned by XConsoleProjectPasswordDialog; the project is not owned.
    Message thread only.
*/
class XConsoleProjectPasswordScreen : public juce::Component,
                                      public juce::Button::Listener
{
public:
    XConsoleProjectPasswordScreen();
    ~XConsoleProjectPasswordScreen() override;

    /** Keeps the project (not owned; null: none) and shows its password state. */
    void XsetProject (XProjectContainer* project);

    /** Asks (the current password when there is one, then whether to clear)
        and stores an empty password. */
    void XclearPassword();

    /** Asks (the current password when there is one, then the new one twice)
        and stores the new password's check value. */
    void XchangePassword();

    bool hasPassword() const noexcept                   { return passwordShown; }
    juce::Button& getClearButton() noexcept             { return clearButton; }
    juce::Button& getChangeButton() noexcept            { return changeButton; }

    /** The status line as painted. */
    juce::String getStatusText() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    void showPasswordState();
    bool verifyCurrentPassword();
    bool askPassword (int messageRow, juce::String& entry);

    XProjectContainer* project = nullptr;
    bool passwordShown = false;
    int groupTop = 10;

    juce::TextButton clearButton, changeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsoleProjectPasswordScreen)
};
