/*
 * Connects a few debug controls with two places: the log level lives in a global value, the two
 * toggles in the settings record. XshowSettings copies from both into the controls, and the
 * listener callbacks write the user's changes back at once. Only the toggles mark the record
 * changed. The release notes are measured for the current width, so that their label is high
 * enough for the scroll window around it.
 */
#include "app/XConsolePreferenceDebugScreen.h"

#include "app/PreferenceScreenLook.h"
#include "foundation/XEditions.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "gui/widgets/XBaseDialog.h"

namespace
{
    const char* const logFileName = "DravikSystem.log";
    // High enough not to cut the text off, so the measured height is that of the whole text.
    constexpr float unlimitedHeight = 10000000.0f;

    std::vector<PreferenceChoiceBox::Choice> logLevels()
    {
        return { { "Disable Log", XUtility::XlogNone },
                 { "Log Error Only", XUtility::XlogError },
                 { "Log Error and Warning", XUtility::XlogWarning },
                 { "Log Info", XUtility::XlogInfo },
                 { "Log Debug Message", XUtility::XlogDebug } };
    }

    XSystemSettings& settings() { return XSystemSettings::XgetSystemSettings(); }
}

XConsolePreferenceDebugScreen::XConsolePreferenceDebugScreen()
    : levelBox (logLevels())
{
    using namespace PreferenceScreenLook;

    setUpLabel (levelLabel, "Enable Debug Log :");
    setUpLabel (locationCaption, "Log File Location :");
    setUpLabel (logToFileLabel, "Log to logfile :");
    setUpLabel (dspDebugLabel, "Generate DSP debug data");
    setUpLabel (locationLabel, {});
    setUpLabel (warningLabel, "Warning: Turning ON debug will make device loading slower. Use it for debug purpose only!",
                juce::Justification::centredRight, noteColour);
    setUpLabel (releaseNotesLabel, {}, juce::Justification::topLeft, juce::Colour (0xff808080));
    releaseNotesLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0xffd3d3d3));

    locationLabel.setInterceptsMouseClicks (false, false);
    releaseNotesLabel.setInterceptsMouseClicks (false, false);
    releaseNotesWindow.setViewedComponent (&releaseNotesLabel, false);

    for (auto* child : std::initializer_list<juce::Component*> { &levelLabel, &locationCaption, &logToFileLabel, &dspDebugLabel,
                                                                  &levelBox, &locationLabel, &logToFileToggle, &dspDebugToggle,
                                                                  &warningLabel, &releaseNotesWindow })
        addAndMakeVisible (child);

    levelBox.addListener (this);
    logToFileToggle.addListener (this);
    dspDebugToggle.addListener (this);

    setSize (430, debugTop + 485);
}

XConsolePreferenceDebugScreen::~XConsolePreferenceDebugScreen()
{
    levelBox.removeListener (this);
    logToFileToggle.removeListener (this);
    dspDebugToggle.removeListener (this);
    // The label is declared after its window and destroyed before it, so the window must drop it
    // here.
    releaseNotesWindow.setViewedComponent (nullptr, false);
}

void XConsolePreferenceDebugScreen::XshowSettings()
{
    // The announcement reaches comboBoxChanged later, which writes only a level that differs from
    // the current one.
    levelBox.selectFirstValueFrom (XUtility::XcurrentLogLevel.load(), juce::sendNotificationAsync);
    locationLabel.setText (settings().applicationDataFolder + "/" + logFileName, juce::dontSendNotification);
    // Silent, because a click notification would run buttonClicked and mark the record changed
    // just by showing it.
    logToFileToggle.setToggleState (settings().logToFile.load(), juce::dontSendNotification);
    dspDebugToggle.setToggleState (settings().logDSPDebug, juce::dontSendNotification);
    releaseNotesLabel.setText (XUtility::XgetReleaseNotes(), juce::dontSendNotification);
    // Needed although resized does the same: setBounds below calls resized only when the size
    // changes, while the text may be new at the same size.
    layOutReleaseNotes();

    // The height is 10 + 485 = 495, which leaves 40 under the release note box ending at 175 + 280
    // = 455.
    setBounds (0, 0, getWidth(), debugTop + 485);
}

void XConsolePreferenceDebugScreen::layOutReleaseNotes()
{
    // 20 narrower than the window that resized gives the notes: on a page 430 wide the window has
    // 290 and the text 270.
    const auto width = getWidth() - 160;

    juce::AttributedString text;
    text.setText (releaseNotesLabel.getText());
    text.setFont (releaseNotesLabel.getFont());

    juce::TextLayout layout;
    layout.createLayout (text, (float) width, unlimitedHeight);

    // Rounded up so that a fraction of a line is not lost, with 50 spare below the last line.
    releaseNotesLabel.setBounds (0, 0, width, (int) std::ceil (layout.getHeight()) + 50);
}

void XConsolePreferenceDebugScreen::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &levelBox)
        return;

    // An empty selection leaves the level alone. The settings record is not touched, so a new
    // level gives "Done" nothing to save.
    if (const auto level = levelBox.getSelectedValue(); level && *level != XUtility::XcurrentLogLevel.load())
        XUtility::XcurrentLogLevel = *level;
}

void XConsolePreferenceDebugScreen::buttonClicked (juce::Button* button)
{
    if (button == &logToFileToggle)
        settings().logToFile = logToFileToggle.getToggleState();
    else if (button == &dspDebugToggle)
        settings().logDSPDebug = dspDebugToggle.getToggleState();
    else
        return;

    // Reached for the two toggles only; another button has returned above without marking the
    // record.
    settings().changed = true;
}

void XConsolePreferenceDebugScreen::paint (juce::Graphics& g)
{
    g.fillAll (XBaseDialog::backgroundColour);
    XBaseDialog::XpaintGroupBox (g, getWidth(), debugTop, 155, "Debug Info");
    XBaseDialog::XpaintGroupBox (g, getWidth(), releaseTop, 280, "Release Note");
}

void XConsolePreferenceDebugScreen::resized()
{
    const auto width = getWidth();
    const auto y1 = debugTop;
    // Takes off the 190 left of the controls and a right margin of 70.
    const auto controlWidth = width - 260;

    levelLabel.setBounds (70, y1 + 20, 120, 20);
    locationCaption.setBounds (70, y1 + 45, 120, 20);
    logToFileLabel.setBounds (70, y1 + 70, 120, 20);
    dspDebugLabel.setBounds (70, y1 + 95, 120, 20);

    levelBox.setBounds (190, y1 + 20, controlWidth, 20);
    locationLabel.setBounds (190, y1 + 45, controlWidth, 20);
    logToFileToggle.setBounds (190, y1 + 70, controlWidth, 20);
    dspDebugToggle.setBounds (190, y1 + 95, controlWidth, 20);
    // Two lines high: the warning does not fit one line of the control column.
    warningLabel.setBounds (190, y1 + 120, controlWidth, 30);

    releaseNotesWindow.setBounds (70, releaseTop + 20, width - 140, 250);
    // A new width wraps the notes differently, so their height is measured again.
    layOutReleaseNotes();
}
