/*
 * Lays out and paints the project's title bar and turns its clicks and preset picks into listener
 * calls. Two layouts exist: the full one, and below fullLayoutWidth a narrow one whose title field
 * resized() stores for painting. The preset list and activePreset move together: the setters store
 * the preset, and comboBoxChanged reports a selection that differs from it. A pending recall
 * disables the list until a later call passes through showRecallState, which enables it again.
 */
#include "gui/widgets/XProjectTitleBar.h"
#include "gui/widgets/TextFitting.h"

#include "foundation/XSystemSettings.h"
#include "gui/widgets/XLookAndFeel.h"
#include "gui/widgets/XTitleBarButtonImage.h"
#include "text/XTextTables.h"

namespace
{
    const juce::Colour darkGrey { 0xff555555 };
    const juce::Colour captionGrey { 0xff808080 };
    const juce::Colour onlineField { 0xffffc0cb };
    const juce::Colour onlineButton { 0xffadd8e6 };

    constexpr int modeButtonWidth = 120;
    constexpr int controlHeight = 20;
    // Below this width the mode button, its mute button and the preset list
    // of the full layout overlap: (w + 120) / 2 + 30 would pass w - 0.18 w - 160.
    constexpr int fullLayoutWidth = 790;
    constexpr int gap = 5;
    constexpr int presetListWidth = 150;
    constexpr int narrowTitleMinimumWidth = 40;   // narrower, the title is left to the tooltip
    constexpr int narrowPresetListMinimumWidth = 80;
    constexpr int narrowModeShare = 25;           // percent of a narrow bar's room for the mode button,
    constexpr int narrowModeMinimumWidth = 58;    // but room for its words in two lines of the smallest font
    constexpr int titleIndent = 6;                // between the title's field and its text

    // The preset list's marks of a recall: waiting for the devices, and the devices that did not take it.
    constexpr int waitingRow = 889;
    constexpr int notTakenByRow = 890;

    juce::String guiText (int row) { return XUtility::XgetGUIText (row); }
}

XProjectTitleBar::XProjectTitleBar()
{
    // A button whose image is missing stays bare; a bare close button is not shown.
    if (TitleBarButtonImage::apply (closeImageButton, "CloseButton_png", 20))
        addAndMakeVisible (closeImageButton);

    TitleBarButtonImage::apply (saveImageButton, "SaveButton_png", 17);
    TitleBarButtonImage::apply (tileImageButton, "TileButton_png", 21);
    TitleBarButtonImage::apply (tileResumeImageButton, "TileResumeButton_png", 22);
    TitleBarButtonImage::apply (muteImageButton, "MuteButton_png", 18);
    TitleBarButtonImage::apply (unmuteImageButton, "UnmuteButton_png", 19);

    // Hidden buttons are connected as well, so showing one later needs no further set-up.
    for (auto* button : { &closeImageButton, &saveImageButton, &tileImageButton, &tileResumeImageButton,
                          &muteImageButton, &unmuteImageButton })
        button->addListener (this);

    modeTextButton.addListener (this);

    // Offline the mode button is never made visible, and the narrow layout then gives its room to
    // the title and the preset list.
    if (! XSystemSettings::XgetSystemSettings().offline)
        addAndMakeVisible (modeTextButton);

    modeLabel.setFont (XLookAndFeel::fontHeightLarge);
    modeLabel.setJustificationType (juce::Justification::centred);
    modeLabel.setText (guiText (312), juce::dontSendNotification);
    modeLabel.setColour (juce::Label::backgroundColourId, darkGrey);
    // Text and field share one colour, so the words cannot be seen until XsetOnlineMode turns them
    // white.
    modeLabel.setColour (juce::Label::textColourId, darkGrey);
    addAndMakeVisible (modeLabel);

    presetList.addItem (guiText (316), firstItemId);
    presetList.setSelectedId (firstItemId, juce::dontSendNotification);
    presetList.addListener (this);
    addAndMakeVisible (presetList);
}

void XProjectTitleBar::XsetOnlineMode (bool isOnline)
{
    online = isOnline;

    modeTextButton.setColour (juce::TextButton::buttonColourId, online ? onlineButton : juce::Colours::red);
    modeTextButton.setButtonText (guiText (online ? 175 : 174));
    modeTextButton.setTooltip (XUtility::XgetHintText (online ? 12 : 11));

    modeLabel.setText (guiText (online ? 313 : 312), juce::dontSendNotification);
    modeLabel.setColour (juce::Label::backgroundColourId, online ? juce::Colours::red : darkGrey);
    modeLabel.setColour (juce::Label::textColourId, juce::Colours::white);

    // The title's field changes colour with the mode too, and the bar paints that itself.
    repaint();
}

// A null array, a null entry and an empty name all count as unnamed; an array that is given must
// hold numPresets entries. Unnamed presets get no row, but the others keep their numbers, so entry
// 2 is shown as "(3) - name" with the id 3.
void XProjectTitleBar::XsetPresetList (const juce::String* const* presetNames, int newActivePreset)
{
    showRecallState ({});
    presetList.removeListener (this);
    // Cleared without a notice, so the listeners do not hear of a preset being dropped while the
    // list is rebuilt.
    presetList.clear (juce::dontSendNotification);

    auto nameOf = [presetNames] (int entry) -> juce::String
    {
        if (presetNames == nullptr || presetNames[entry] == nullptr)
            return {};

        return *presetNames[entry];
    };

    bool anyName = false;

    for (int entry = 0; entry < numPresets && ! anyName; ++entry)
        anyName = nameOf (entry).isNotEmpty();

    if (! anyName)
    {
        presetList.addItem (guiText (316), firstItemId);
        presetList.setSelectedId (firstItemId, juce::sendNotificationAsync);
        activePreset = unsetPreset;
    }
    else
    {
        presetList.addItem (guiText (317), firstItemId);

        for (int preset = 1; preset <= numPresets; ++preset)
            if (const auto name = nameOf (preset - 1); name.isNotEmpty())
                presetList.addItem ("(" + juce::String (preset) + ") - " + name, preset);

        presetList.setSelectedId (newActivePreset + 1, juce::sendNotificationAsync);
        // Stored before the asynchronous notice arrives. For preset 2 the list reports the id 3,
        // comboBoxChanged finds 3 - 1 equal to activePreset, and the listeners are told nothing.
        activePreset = (juce::uint16) newActivePreset;
    }

    // The selection's notice comes after this, so the bar hears its own choice.
    presetList.addListener (this);
    repaint();
}

// Leaves activePreset to comboBoxChanged, which the notice reaches later; so the listeners hear of
// this change, unlike one made by XshowActivePreset.
void XProjectTitleBar::XclearPresetSelection()
{
    showRecallState ({});
    presetList.setSelectedId (firstItemId, juce::sendNotificationAsync);
}

// Follows a preset chosen elsewhere: activePreset and the list change without a notice, so the
// listeners are not asked to recall it again. An index outside 0 to numPresets - 1 shows the first
// entry and counts as no active preset.
void XProjectTitleBar::XshowActivePreset (int preset)
{
    showRecallState ({});
    const bool isPreset = preset >= 0 && preset < numPresets;
    activePreset = isPreset ? (juce::uint16) preset : noActivePreset;
    presetList.setSelectedId (isPreset ? preset + 1 : firstItemId, juce::dontSendNotification);
    repaint();   // the caption says whether a preset is active
}

void XProjectTitleBar::XshowPendingPreset (int preset)
{
    showRecallState (presetList.getItemText (presetList.indexOfItemId (preset + 1)) + " (" + guiText (waitingRow) + ")");
    // Must come after showRecallState, which enables the list. activePreset is left alone, so the
    // caption keeps its state while the devices are awaited.
    presetList.setEnabled (false);
}

void XProjectTitleBar::XshowPartlyTakenPreset (int preset, const juce::StringArray& devicesThatDidNotTakeIt)
{
    // With no preset active, picking the same one again passes the comparison in comboBoxChanged
    // and reaches the listeners as a retry.
    activePreset = noActivePreset;
    showRecallState (presetList.getItemText (presetList.indexOfItemId (preset + 1)) + " - " + guiText (notTakenByRow) + " "
                     + devicesThatDidNotTakeIt.joinIntoString (", "));
    repaint();   // the caption says whether a preset is active
}

// Enters the recall state with a text and leaves it with an empty one. Leaving does not touch the
// text in the box, so the setters select an entry afterwards; in comboBoxChanged the pick has
// already replaced it.
void XProjectTitleBar::showRecallState (const juce::String& text)
{
    showingRecallState = text.isNotEmpty();
    presetList.setEnabled (true);
    // Holds the whole text, which may be too long for the box.
    presetList.setTooltip (text);

    // A text no entry has selects none: a pick of any preset, the one named too, then reports it.
    if (showingRecallState)
        presetList.setText (text, juce::dontSendNotification);
}

juce::String XProjectTitleBar::getActivePresetCaption() const
{
    return guiText (activePreset == noActivePreset ? 315 : 314);
}

void XProjectTitleBar::comboBoxChanged (juce::ComboBox*)
{
    const int id = presetList.getSelectedId();

    // A recall text, or a selected id without a row, reads as 0 and is no choice.
    if (id == 0)
        return;

    if (showingRecallState)
        showRecallState ({});

    // Stops the notices of selections whose preset a setter has already stored.
    if (id - 1 == (int) activePreset)
        return;

    activePreset = (juce::uint16) (id - 1);
    repaint();   // the caption says whether a preset is active
    // The listeners get the entry's id, one more than the preset index: the row "(3)" stores 2 and
    // sends 3.
    callListeners ([id] (XTitleBarListener& l) { l.XtitleComboBoxActionHandler (id); });
}

//==============================================================================
juce::ImageButton* XProjectTitleBar::ownButton (int buttonIndex)
{
    // The close and mode buttons are left out, so XshowButton and XhideButton cannot change them;
    // indexOf looks for those two itself.
    switch (buttonIndex)
    {
        case saveButton:        return &saveImageButton;
        case tileButton:        return &tileImageButton;
        case tileResumeButton:  return &tileResumeImageButton;
        case muteButton:        return &muteImageButton;
        case unmuteButton:      return &unmuteImageButton;
        default:                return nullptr;
    }
}

void XProjectTitleBar::XshowButton (int buttonIndex)
{
    if (auto* button = ownButton (buttonIndex))
    {
        // Each of these pairs shows one of its two buttons at a time.
        switch (buttonIndex)
        {
            case tileButton:        XhideButton (tileResumeButton); break;
            case tileResumeButton:  XhideButton (tileButton); break;
            case muteButton:        XhideButton (unmuteButton); break;
            case unmuteButton:      XhideButton (muteButton); break;
            default:                break;
        }

        addAndMakeVisible (*button);
    }

    // Laid out again because the places depend on what is shown: a hidden save or tile button
    // takes no room, and in the narrow layout a mute button moves everything to its right.
    resized();
}

void XProjectTitleBar::XhideButton (int buttonIndex)
{
    if (auto* button = ownButton (buttonIndex); button != nullptr && isShown (*button))
        removeChildComponent (button);

    resized();
}

int XProjectTitleBar::indexOf (juce::Button* button)
{
    if (button == &closeImageButton)
        return closeButton;

    if (button == &modeTextButton)
        return modeButton;

    for (const int index : { saveButton, tileButton, tileResumeButton, muteButton, unmuteButton })
        if (button == ownButton (index))
            return index;

    return -1;
}

void XProjectTitleBar::buttonClicked (juce::Button* button)
{
    const int index = indexOf (button);

    if (index < 0)
    {
        // A button not known here belongs to the base class.
        XTitleBar::buttonClicked (button);
        return;
    }

    callListeners ([index] (XTitleBarListener& l) { l.XtitleButtonActionHandler (index); });
}

//==============================================================================
void XProjectTitleBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int a = sideWidth();

    closeImageButton.setBounds (w - 17, 2, 15, 15);

    // Save, tile and tile resume line up leftwards from the close button.
    int x = w - 19;

    // Each shown button takes 25 and a hidden one leaves no hole. In a bar 1000 wide x starts at
    // 981, so save stands at 956 and tile at 931; with save hidden, tile moves to 956.
    for (auto* button : { &saveImageButton, &tileImageButton, &tileResumeImageButton })
    {
        if (isShown (*button))
        {
            x -= 25;
            button->setBounds (x, 2, 25, 25);
        }
    }

    if (isNarrow())
    {
        layOutFromTheLeft (x - gap);
        return;
    }

    // Both mute buttons get the same place, 5 right of the mode button, since XshowButton shows
    // one of them at a time.
    muteImageButton.setBounds ((w + modeButtonWidth) / 2 + 5, 5, 20, 20);
    unmuteImageButton.setBounds ((w + modeButtonWidth) / 2 + 5, 5, 20, 20);
    modeTextButton.setBounds ((w - modeButtonWidth) / 2, (h - controlHeight) / 2, modeButtonWidth, controlHeight);
    presetList.setBounds (w - a - 160, (h - controlHeight) / 2, 150, controlHeight);
    modeLabel.setBounds (10, 5, juce::jmax (0, a - 20), h - 10);
    // The narrow layout hides this label, so widening the bar has to bring it back.
    modeLabel.setVisible (true);

    if (auto* slider = getShownZoomSlider())
    {
        // Either way the slider ends 75 before the right edge; a side of 150 leaves it 75 wide
        // instead of 100. paint() repeats this choice for the caption, so change both together.
        if (a > 175)
            slider->setBounds (w - 175, 5, 100, 10);
        else
            slider->setBounds (w - a, 5, juce::jmax (0, a - 75), 10);
    }
}

bool XProjectTitleBar::isNarrow() const noexcept
{
    return getWidth() < fullLayoutWidth;
}

void XProjectTitleBar::layOutFromTheLeft (int rightEdge)
{
    const int y = (getHeight() - controlHeight) / 2;
    int x = gap;

    modeLabel.setVisible (false);

    for (auto* mute : { &muteImageButton, &unmuteImageButton })
        mute->setBounds (x, 5, 20, 20);

    if (isShown (muteImageButton) || isShown (unmuteImageButton))
        x += 20 + gap;

    // The mode button, the title and the preset list share the room, each up to
    // its usual width. Their texts shrink before they are cut: the mode button
    // takes a share, or what its words need, the title at least what it needs at the smallest font (while
    // the preset list keeps room for a short name), and the preset list the rest.
    const bool hasModeButton = modeTextButton.isVisible();
    // One gap separates the title from the preset list, and another follows the mode button if
    // there is one.
    const int room = juce::jmax (0, rightEdge - x - (hasModeButton ? 2 : 1) * gap);
    const int modeWidth = hasModeButton ? juce::jlimit (narrowModeMinimumWidth, modeButtonWidth, room * narrowModeShare / 100) : 0;
    const int titleAtSmallest = titleFieldWidth (TextFitting::getFloorHeight (XLookAndFeel::fontHeightNormal));
    const int titleAtUsual = titleFieldWidth (XLookAndFeel::fontHeightNormal);
    // Suppose a room of 286 and a title needing 100 at the smallest font and 200 at the usual one.
    // The mode button takes 71, which leaves 65 beside a full preset list; the title is raised to
    // its 100, below the 135 that would still leave the list 80. The list then gets 115.
    const int titleWidth = juce::jmin (juce::jlimit (titleAtSmallest, titleAtUsual, room - modeWidth - presetListWidth),
                                       room - modeWidth - narrowPresetListMinimumWidth);
    // In a very small room titleWidth is negative; it counts as 0 here, so that it does not widen
    // the list.
    const int listWidth = juce::jmin (presetListWidth, room - modeWidth - juce::jmax (0, titleWidth));
    // Room that neither the mode button nor the list uses goes to the title's field, which may
    // thus be wider than titleWidth.
    const int fieldWidth = room - modeWidth - listWidth;

    if (hasModeButton)
    {
        modeTextButton.setBounds (x, y, modeWidth, controlHeight);
        x += modeWidth + gap;
    }

    // An empty rectangle means that no title is shown: the preset list then stretches over its
    // place, and paintNarrowTitle draws nothing.
    narrowTitleField = fieldWidth >= narrowTitleMinimumWidth ? juce::Rectangle<int> (x, 3, fieldWidth, getHeight() - 7)
                                                             : juce::Rectangle<int>();
    presetList.setBounds (narrowTitleField.isEmpty() ? x : rightEdge - listWidth, y,
                          narrowTitleField.isEmpty() ? juce::jmax (0, rightEdge - x) : listWidth, controlHeight);

    // No room is left for the zoom slider; the mouse wheel with Ctrl still zooms.
    if (auto* slider = getShownZoomSlider())
        slider->setBounds ({});
}

int XProjectTitleBar::titleFieldWidth (float fontHeight) const
{
    // Rounded up so that the text is not a fraction too wide for its field. The two indents are
    // those getTitleTextArea takes off again: a text of 93.2 needs 94 + 12 = 106.
    return (int) std::ceil (juce::Font (fontHeight).getStringWidthFloat (getTitleLine())) + 2 * titleIndent;
}

juce::Rectangle<int> XProjectTitleBar::getTitleTextArea() const
{
    // Valid once resized() has stored the field for the present width.
    if (isNarrow())
        return narrowTitleField.reduced (titleIndent, 0);

    const int w = getWidth();
    const int a = sideWidth();
    return { a + 60, 2, juce::jmax (0, (w - a - 130) / 2 - 50), 25 };
}

void XProjectTitleBar::paintNarrowTitle (juce::Graphics& g)
{
    if (narrowTitleField.isEmpty())
        return;

    g.setColour (online ? onlineField : juce::Colours::white);
    g.fillRoundedRectangle (narrowTitleField.toFloat(), 10.0f);
    g.setFont (XLookAndFeel::fontHeightNormal);
    g.setColour (darkGrey);
    TextFitting::draw (g, getTitleLine(), getTitleTextArea(), juce::Justification::centredLeft);
}

// Measuring, painting and the narrow tooltip all use this line, so the suffix is counted wherever
// the title is fitted.
juce::String XProjectTitleBar::getTitleLine() const
{
    auto line = getTitle();

    if (XSystemSettings::XgetSystemSettings().superUser)
        line += " (Super User Mode)";

    return line;
}

juce::String XProjectTitleBar::getTooltip()
{
    // The narrow layout draws nothing through textTips, so the bar gives the whole title wherever
    // the pointer is.
    if (isNarrow())
        return guiText (298) + getTitleLine();

    return textTips.getTextAt (getMouseXYRelative());
}

void XProjectTitleBar::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const int a = sideWidth();

    g.fillAll (getBarColour());

    if (isNarrow())
    {
        paintNarrowTitle (g);
        return;
    }

    g.setColour (online ? onlineField : juce::Colours::white);
    g.fillRoundedRectangle ((float) a, 3.0f, (float) (w - 2 * a), (float) (h - 7), 10.0f);

    g.setFont (XLookAndFeel::fontHeightNormal);
    g.setColour (captionGrey);
    textTips.draw (g, guiText (298), { a + 10, 2, 50, 25 }, juce::Justification::centredRight);

    g.setColour (darkGrey);
    textTips.draw (g, getTitleLine(), getTitleTextArea(), juce::Justification::centredLeft);
    // Ends 10 before the preset list. With a width of 1000 and sides of 180 it runs from 560 to
    // 650, and the list starts at 660.
    textTips.draw (g, getActivePresetCaption(), { (w + modeButtonWidth) / 2, (h - controlHeight) / 2, juce::jmax (0, (w - modeButtonWidth) / 2 - a - 170), controlHeight }, juce::Justification::centredRight);

    if (getShownZoomSlider() != nullptr)
    {
        // Below the slider, on the bar's own colour rather than the white field.
        g.setColour (juce::Colours::white);
        const int x = a > 175 ? w - 175 : w - a;
        // Negative when the side is narrower than 75, hence the limit at 0 below.
        const int width = a > 175 ? 100 : a - 75;
        TextFitting::draw (g, guiText (346), { x, 13, juce::jmax (0, width), 15 }, juce::Justification::centred);
    }
}
