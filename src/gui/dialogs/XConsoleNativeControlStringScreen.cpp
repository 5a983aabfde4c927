/*
 * Turns a panel control into the text of its device commands and stacks a write and a read section
 * under an explanation. XsetControl does the work: it decides which sections apply, asks the
 * control's first proxy for the commands, assigns the section tops, fills the editors and sets the
 * height. paint and resized later work from the flags and tops it stored, so a change to these
 * needs a new layout and a repaint.
 */
#include "gui/dialogs/XConsoleNativeControlStringScreen.h"
#include "gui/widgets/TextFitting.h"
#include "foundation/XTextLookup.h"
#include "gui/dialogs/XDialogScreenLook.h"
#include "gui/widgets/XLookAndFeel.h"
#include "panels/XControlBaseComponent.h"
#include "proxies/XDSPProxy.h"

namespace
{
    constexpr int explanationText = 663;
    constexpr int writeTitleText = 661;
    constexpr int readTitleText = 662;

    const juce::Colour editorBackground { 0xff9a9a9a };

    // Null when the control has no proxies or when the first one is not an XDSPProxy; later
    // proxies are not tried.
    XDSPProxy* firstProxyOf (const XControlBaseComponent& control)
    {
        const auto& proxies = control.getProxies();
        return proxies.isEmpty() ? nullptr : dynamic_cast<XDSPProxy*> (proxies.getFirst());
    }

    // The first parameter identifier decides for the whole control. Without identifiers, or with a
    // null first one, the control counts as writable.
    bool isReadOnly (const XControlBaseComponent& control)
    {
        const auto& identities = control.getParameterIDs();
        return ! identities.isEmpty() && identities.getFirst() != nullptr && identities.getFirst()->XisModuleTypeOne();
    }
}

XConsoleNativeControlStringScreen::XConsoleNativeControlStringScreen()
{
    for (auto* editor : { &writeEditor, &readEditor })
        editor->setColour (juce::TextEditor::backgroundColourId, editorBackground);

    setSize (580, 290);
}

XConsoleNativeControlStringScreen::~XConsoleNativeControlStringScreen() = default;

void XConsoleNativeControlStringScreen::XsetControl (XControlBaseComponent* newControl)
{
    control = newControl;
    showRead = control != nullptr;
    showWrite = showRead && ! isReadOnly (*control);

    // Without a proxy there is no command: the previous control's must not stay.
    writeText.clear();
    readText.clear();

    if (auto* proxy = control != nullptr ? firstProxyOf (*control) : nullptr)
    {
        // A read-only control is not asked for a write command, but its read command is still
        // built below.
        if (showWrite)
            proxy->XobtainDSPWriteCommandString (control->XgetDeviceValue(), writeText);

        proxy->XobtainDSPReadCommandString (readText);
    }

    // Stacks the shown sections from the top. With both, write starts at 90, read at 180 and the
    // height is 270; for a read-only control read moves up to 90 and the height is 180; without a
    // control the height is 90.
    int height = explanationHeight;

    if (showWrite)
    {
        writeTop = height;
        height += sectionHeight;
    }

    if (showRead)
    {
        readTop = height;
        height += sectionHeight;
    }

    showSection (writeEditor, showWrite, writeText);
    showSection (readEditor, showRead, readText);
    // setSize runs resized() only when the size really changes, so this direct call places the
    // editors at the new tops in any case.
    resized();
    setSize (getWidth(), height);
    repaint();
}

// Adds or removes the editor as a child, so a section that does not apply takes no part in
// painting or input. It can be called again for the same editor when the control changes.
void XConsoleNativeControlStringScreen::showSection (juce::TextEditor& editor, bool shown, const juce::String& text)
{
    if (! shown)
    {
        removeChildComponent (&editor);
        editor.setVisible (false);
        return;
    }

    addAndMakeVisible (editor);
    editor.setEnabled (false);
    editor.setMultiLine (true, true);
    // The false suppresses the change message, as the text comes from the program and not from the
    // user.
    editor.setText (text, false);
}

void XConsoleNativeControlStringScreen::paint (juce::Graphics& g)
{
    g.fillAll (XDialogScreenLook::background);

    const auto& texts = XTextLookup::XgetInstance();
    const int width = getWidth();

    g.setColour (XDialogScreenLook::sectionFrame);

    // A frame is 80 high in a pitch of 90, which leaves a gap of 10 between the sections. A hidden
    // section's top may be left from an earlier control, so the flag is tested first.
    for (const auto& [shown, top] : { std::pair (showWrite, writeTop), std::pair (showRead, readTop) })
        if (shown)
            g.drawRoundedRectangle (juce::Rectangle<int> (50, top, width - 100, 80).toFloat(), 5.0f, 1.0f);

    g.setColour (XDialogScreenLook::sectionTitle);
    g.setFont (XLookAndFeel::fontHeightNormal);
    TextFitting::draw (g, texts.XgetGUIText (explanationText), { 50, 20, width - 100, 80 }, juce::Justification::topLeft, 2);

    g.setFont (XLookAndFeel::fontHeightSmall);

    if (showWrite)
        TextFitting::draw (g, texts.XgetGUIText (writeTitleText), { 55, writeTop + 2, width - 100, 15 }, juce::Justification::centredLeft);

    if (showRead)
        TextFitting::draw (g, texts.XgetGUIText (readTitleText), { 55, readTop + 2, width - 100, 15 }, juce::Justification::centredLeft);
}

void XConsoleNativeControlStringScreen::resized()
{
    // Keeps the editors inside the frames that paint draws: at width 580 an editor runs from 75 to
    // 510, the frame from 50 to 530.
    const int width = getWidth() - 145;
    writeEditor.setBounds (75, writeTop + 20, width, 40);
    readEditor.setBounds (75, readTop + 20, width, 40);
}
