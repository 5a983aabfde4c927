/*
 * Shows whether the project has a password and lets the user add, change or clear it. Both
 * operations begin with verifyCurrentPassword, and a cancelled prompt or failed check returns
 * before the project is touched. After a change showPasswordState reads the project again, so that
 * passwordShown, the status text and the buttons agree. passwordShown also decides whether the
 * current password is asked for, so it must be refreshed after each change to the password.
 */
#include "gui/dialogs/XConsoleProjectPasswordScreen.h"
#include "gui/widgets/TextFitting.h"

#include "containers/XProjectContainer.h"
#include "foundation/XMessageBoxPresenter.h"
#include "gui/dialogs/XDialogScreenLook.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XLookAndFeel.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int groupTitleRow = 217;
    constexpr int clearTextRow = 222;
    constexpr int changeTextRow = 223;
    constexpr int addTextRow = 224;

    constexpr int verificationFailedMessage = 46;
    constexpr int wrongPasswordMessage = 47;
    constexpr int clearQuestionMessage = 48;
    constexpr int noPasswordMessage = 128;
    constexpr int hasPasswordMessage = 129;
    constexpr int currentPasswordMessage = 130;
    constexpr int newPasswordMessage = 131;
    constexpr int confirmPasswordMessage = 132;
    constexpr int passwordSetMessage = 133;
    constexpr int passwordClearedMessage = 134;

    constexpr int heightWithProject = 75;
    constexpr int heightWithoutProject = 10;
}

XConsoleProjectPasswordScreen::XConsoleProjectPasswordScreen()
{
    clearButton.setButtonText (XUtility::XgetGUIText (clearTextRow));

    // The buttons are not added as children here, and the change button has no text yet;
    // showPasswordState does both once there is a project.
    for (auto* button : { &clearButton, &changeButton })
        button->addListener (this);

    setSize (500, 60);
}

XConsoleProjectPasswordScreen::~XConsoleProjectPasswordScreen()
{
    for (auto* button : { &clearButton, &changeButton })
        button->removeListener (this);
}

void XConsoleProjectPasswordScreen::XsetProject (XProjectContainer* projectToShow)
{
    project = projectToShow;
    showPasswordState();
}

void XConsoleProjectPasswordScreen::XclearPassword()
{
    if (project == nullptr || ! verifyCurrentPassword())
        return;

    if (! XshowQuestionYesNoBox (XUtility::XgetMessageText (clearQuestionMessage)))
        return;

    // An empty stored value means no password, which is what showPasswordState tests for.
    project->XsetProjectPassword ({});
    showPasswordState();
    XshowInformationBox (XUtility::XgetMessageText (passwordClearedMessage));
}

void XConsoleProjectPasswordScreen::XchangePassword()
{
    if (project == nullptr || ! verifyCurrentPassword())
        return;

    juce::String newPassword, confirmation;

    // Cancelling the first prompt skips the second, as the condition stops at the first failure.
    if (! askPassword (newPasswordMessage, newPassword) || ! askPassword (confirmPasswordMessage, confirmation))
        return;

    // The two entries are compared as typed; a mismatch leaves the old password in force.
    if (newPassword != confirmation)
    {
        XshowInformationBox (XUtility::XgetMessageText (verificationFailedMessage));
        return;
    }

    // The key must come from the same function verifyCurrentPassword uses, or no later entry would
    // match.
    project->XsetProjectPassword (XProjectContainer::makePasswordKey (newPassword));
    showPasswordState();
    XshowInformationBox (XUtility::XgetMessageText (passwordSetMessage));
}

juce::String XConsoleProjectPasswordScreen::getStatusText() const
{
    return XUtility::XgetMessageText (passwordShown ? hasPasswordMessage : noPasswordMessage);
}

//==============================================================================
void XConsoleProjectPasswordScreen::paint (juce::Graphics& g)
{
    g.fillAll (XBaseDialog::backgroundColour);

    if (project == nullptr)
        return;

    const auto width = getWidth();
    XDialogScreenLook::paintSection (g, width, groupTop, 55, XUtility::XgetGUIText (groupTitleRow));

    g.setColour (XDialogScreenLook::sectionTitle);
    g.setFont (juce::Font (XLookAndFeel::fontHeightNormal));
    // The text starts at 75 and is width - 325 wide, so it ends at width - 250, exactly where the
    // clear button begins.
    TextFitting::draw (g, getStatusText(), { 75, groupTop + 20, width - 325, 20 }, juce::Justification::centredLeft);
}

void XConsoleProjectPasswordScreen::resized()
{
    const auto width = getWidth();

    // The buttons touch: at a width of 526 clear covers 276 to 366 and change 366 to 456.
    clearButton.setBounds (width - 250, groupTop + 20, 90, 25);
    changeButton.setBounds (width - 160, groupTop + 20, 90, 25);
}

void XConsoleProjectPasswordScreen::buttonClicked (juce::Button* button)
{
    if (button == &clearButton)
        XclearPassword();
    else if (button == &changeButton)
        XchangePassword();
}

//==============================================================================
void XConsoleProjectPasswordScreen::showPasswordState()
{
    if (project == nullptr)
    {
        removeChildComponent (&clearButton);
        removeChildComponent (&changeButton);
        setSize (getWidth(), heightWithoutProject);
    }
    else
    {
        passwordShown = project->XgetProjectPassword().isNotEmpty();
        changeButton.setButtonText (XUtility::XgetGUIText (passwordShown ? changeTextRow : addTextRow));
        clearButton.setEnabled (passwordShown);
        addAndMakeVisible (clearButton);
        addAndMakeVisible (changeButton);
        // Has to be set before setSize, whose call to resized() places the buttons from it.
        groupTop = 10;
        setSize (getWidth(), heightWithProject);
    }

    // Called explicitly because setSize does nothing when the size stays the same, for example
    // when one project replaces another.
    resized();
    repaint();
}

// True means the caller may go on, which without a password needs no prompt. A cancelled prompt
// returns false silently, a wrong entry after a warning.
bool XConsoleProjectPasswordScreen::verifyCurrentPassword()
{
    if (! passwordShown)
        return true;

    juce::String entry;

    if (! askPassword (currentPasswordMessage, entry))
        return false;

    // Check values are compared, not entries: a password set empty is stored
    // as the check value of the empty text, which the empty entry then matches.
    if (XProjectContainer::makePasswordKey (entry) != project->XgetProjectPassword())
    {
        XshowWarningOkCancelBox (XUtility::XgetMessageText (wrongPasswordMessage));
        return false;
    }

    return true;
}

// The result, not the entry, tells callers whether to continue: they stop on false, while an empty
// entry with true is handled like any other answer. The box title is the change text for every
// prompt, also when clearing.
bool XConsoleProjectPasswordScreen::askPassword (int messageRow, juce::String& entry)
{
    return XshowTextInputBox (XUtility::XgetGUIText (changeTextRow), XUtility::XgetMessageText (messageRow), entry, true);
}
