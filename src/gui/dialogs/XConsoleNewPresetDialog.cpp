/*
 * Collects a number, a name and a mute choice for a new preset and adds it to the project's preset
 * container. XsetPresetList must run before each use: it stores the container, clears the previous
 * result and offers the free numbers. Ok and Return both lead to confirm(), which checks the input
 * again, adds the preset and only then records its number. Preset numbers count from 0 in the
 * container and from 1 in the list.
 */
#include "gui/dialogs/XConsoleNewPresetDialog.h"

#include "containers/XProjectPresetContainer.h"
#include "foundation/XMessageBoxPresenter.h"
#include "gui/widgets/XLookAndFeel.h"
#include "text/XTextTables.h"

namespace
{
    const juce::Colour outlineGrey { 0xff808080 };

    constexpr int numberTextRow = 301;
    constexpr int nameTextRow = 302;
    constexpr int muteTextRow = 300;
    constexpr int okTextRow = 79;
    constexpr int cancelTextRow = 80;

    constexpr int invalidNumberMessage = 86;
    constexpr int emptyNameMessage = 87;
    constexpr int duplicateNameMessage = 88;
    constexpr int addFailedMessage = 89;

    void warn (int messageRow)
    {
        XshowWarningOkCancelBox (XUtility::XgetMessageText (messageRow));
    }
}

XConsoleNewPresetDialog::XConsoleNewPresetDialog()
{
    const juce::Font normalFont (XLookAndFeel::fontHeightNormal);

    promptLabel.setFont (juce::Font (XLookAndFeel::fontHeightLarge));
    promptLabel.setJustificationType (juce::Justification::centred);
    promptLabel.setColour (juce::Label::textColourId, juce::Colours::black);

    numberLabel.setText (XUtility::XgetGUIText (numberTextRow), juce::dontSendNotification);
    nameLabel.setText (XUtility::XgetGUIText (nameTextRow), juce::dontSendNotification);

    for (auto* label : { &numberLabel, &nameLabel })
    {
        label->setFont (normalFont);
        label->setJustificationType (juce::Justification::centredLeft);
        label->setColour (juce::Label::textColourId, juce::Colours::black);
    }

    nameEditor.setFont (normalFont);
    nameEditor.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    nameEditor.addListener (this);

    muteToggle.setButtonText (XUtility::XgetGUIText (muteTextRow));
    okButton.setButtonText (XUtility::XgetGUIText (okTextRow));
    cancelButton.setButtonText (XUtility::XgetGUIText (cancelTextRow));

    // The element type is spelled out because the members have different classes, from which the
    // compiler could not deduce one list type.
    for (auto* component : std::initializer_list<juce::Component*> { &promptLabel, &numberLabel, &numberChoice,
                                                                      &nameLabel, &nameEditor, &muteToggle,
                                                                      &okButton, &cancelButton })
        addAndMakeVisible (component);

    okButton.addListener (this);
    cancelButton.addListener (this);

    setSize (480, 260);
}

XConsoleNewPresetDialog::~XConsoleNewPresetDialog()
{
    nameEditor.removeListener (this);
    okButton.removeListener (this);
    cancelButton.removeListener (this);
}

void XConsoleNewPresetDialog::XsetPresetList (XProjectPresetContainer* presetContainer, int count,
                                              const juce::String& prompt)
{
    container = presetContainer;
    slotCount = count;
    // Reset before the null check, so a use that creates nothing cannot report the preset of an
    // earlier one.
    createdPreset = -1;

    if (container == nullptr)
        return;

    promptLabel.setText (prompt, juce::dontSendNotification);
    nameEditor.clear();
    numberChoice.clear (juce::dontSendNotification);

    // Stops at the smaller of the caller's count and the container's capacity. The item ID is the
    // number plus one because a combo box reserves ID 0 for "nothing selected": free preset 2 is
    // shown as "3" with ID 3.
    for (int number = 0; number < juce::jmin (count, XProjectPresetContainer::numPresets); ++number)
        if (container->getTableName (number).isEmpty())
            numberChoice.addItem (juce::String (number + 1), number + 1);

    if (numberChoice.getNumItems() > 0)
        numberChoice.setSelectedItemIndex (0, juce::dontSendNotification);

    nameEditor.setText ("Preset " + juce::String (numberChoice.getSelectedId()), false);
}

void XConsoleNewPresetDialog::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    g.setColour (outlineGrey);
    g.drawRect (getLocalBounds(), 1);
}

void XConsoleNewPresetDialog::resized()
{
    const auto width = getWidth();
    // The column is at most 400 wide and centred: a width of 480 gives 400 at x 40, a width of 300
    // gives 260 at x 20.
    const auto w = juce::jmin (width - 40, 400);
    const auto x = (width - w) / 2;

    promptLabel.setBounds (x, 20, w, 25);
    numberLabel.setBounds (x, 50, w, 20);
    numberChoice.setBounds (x, 75, w, 20);
    nameLabel.setBounds (x, 100, w, 20);
    nameEditor.setBounds (x, 125, w, 20);
    muteToggle.setBounds (x, 165, w, 20);
    XplaceTwoButtons (okButton, cancelButton, width, getHeight());
}

void XConsoleNewPresetDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        confirm();
    else if (button == &cancelButton)
        XendDialog (*this, -1);
}

void XConsoleNewPresetDialog::textEditorReturnKeyPressed (juce::TextEditor&)
{
    confirm();
}

void XConsoleNewPresetDialog::confirm()
{
    // Without a container there is nothing to check against or add to, so the dialog ends as if
    // cancelled.
    if (container == nullptr)
    {
        XendDialog (*this, -1);
        return;
    }

    // Undoes the offset of the item ID. With nothing selected the ID is 0, and the cast turns -1
    // into 65535, which the range test below refuses for any slot count up to 65535.
    const auto number = (juce::uint16) (numberChoice.getSelectedId() - 1);
    const auto name = nameEditor.getText();

    // The range is tested first, so an out-of-range number never reaches the name lookup. The name
    // is looked up again because the slot may have been filled since the list was made.
    if (number >= slotCount || container->getTableName (number).isNotEmpty())
    {
        warn (invalidNumberMessage);
        return;
    }

    // Must come before the duplicate check: unused slots have an empty name, so an empty entry
    // would match one of them and be reported as taken.
    if (name.isEmpty())
    {
        warn (emptyNameMessage);
        return;
    }

    if (isNameTaken (name))
    {
        warn (duplicateNameMessage);
        nameEditor.clear();
        return;
    }

    // A refusal ends the dialog instead of letting the user try again, and createdPreset stays -1.
    if (! container->XaddProjectPresetData (number, name, muteToggle.getToggleState()))
    {
        warn (addFailedMessage);
        XendDialog (*this, -1);
        return;
    }

    // Stored before the dialog ends, so that a listener told of the result can already read it
    // through XgetCreatedPreset.
    createdPreset = number;
    XendDialog (*this, number);
}

// Searches the container's full range, not just the slots offered, so a name used beyond slotCount
// is also refused. The comparison is exact and case-sensitive: "Intro" and "intro" are different
// names.
bool XConsoleNewPresetDialog::isNameTaken (const juce::String& name) const
{
    for (int number = 0; number < XProjectPresetContainer::numPresets; ++number)
        if (container->getTableName (number) == name)
            return true;

    return false;
}
