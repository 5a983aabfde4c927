/*
 * Builds one line of a list of presets and switches it between its looks. The constructor places
 * the controls by the row's number, makes them children of the screen and registers the screen's
 * two listeners; the destructor takes the listeners off again. Later calls only change the look:
 * showFilled turns the controls on from a preset, while showEmpty and showDeleted both pass
 * through showCleared. Texts and toggle state are set without a change notification, so refreshing
 * a row is not mistaken for an edit by the user.
 */
#include "gui/dialogs/PresetRow.h"

#include "containers/XProjectPreset.h"
#include "gui/widgets/TextFitting.h"
#include "gui/widgets/XLookAndFeel.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int detailsTextRow = 552;
    constexpr int copyTextRow = 306;
    constexpr int deleteTextRow = 89;

    constexpr int firstRowTop = 35;
    constexpr int rowPitch = 25;
}

PresetRow::PresetRow (int number, juce::Component& screen, juce::Button::Listener& buttons,
                      juce::TextEditor::Listener& editors)
    : buttonListener (buttons), editorListener (editors)
{
    // The number counts from 0 here, though the label shows it from 1: number 0 sits at y = 35 and
    // number 3 at 35 + 25 * 3 = 110.
    const auto y = firstRowTop + rowPitch * number;

    numberLabel.setText ("Preset " + juce::String (number + 1) + " :", juce::dontSendNotification);
    numberLabel.setFont (juce::Font (XLookAndFeel::fontHeightNormal));
    numberLabel.setJustificationType (juce::Justification::centredRight);
    numberLabel.getProperties().set (TextFitting::keepEndWhenCut, true);   // the number tells the rows apart
    numberLabel.setBounds (50, y, 70, 20);

    nameEditor.setFont (juce::Font (XLookAndFeel::fontHeightNormal));
    nameEditor.setBounds (125, y, 300, 20);
    muteToggle.setBounds (460, y, 30, 20);

    detailsButton.setButtonText (XUtility::XgetGUIText (detailsTextRow));
    copyButton.setButtonText (XUtility::XgetGUIText (copyTextRow));
    deleteButton.setButtonText (XUtility::XgetGUIText (deleteTextRow));
    deleteButton.setColour (juce::TextButton::buttonColourId, deleteButtonColour);

    detailsButton.setBounds (495, y, 40, 17);
    copyButton.setBounds (538, y, 40, 17);
    deleteButton.setBounds (581, y, 40, 17);

    for (auto* control : std::initializer_list<juce::Component*> { &numberLabel, &nameEditor, &muteToggle })
        screen.addAndMakeVisible (control);

    // addChildComponent leaves the buttons invisible; showFilled is what brings them into view.
    for (auto* button : { &detailsButton, &copyButton, &deleteButton })
        screen.addChildComponent (button);

    for (auto* button : std::initializer_list<juce::Button*> { &muteToggle, &detailsButton, &copyButton, &deleteButton })
        button->addListener (&buttonListener);

    nameEditor.addListener (&editorListener);
    showEmpty();
}

PresetRow::~PresetRow()
{
    nameEditor.removeListener (&editorListener);

    for (auto* button : std::initializer_list<juce::Button*> { &muteToggle, &detailsButton, &copyButton, &deleteButton })
        button->removeListener (&buttonListener);
}

void PresetRow::showFilled (const XProjectPreset& preset)
{
    numberLabel.setColour (juce::Label::textColourId, presetNumberColour);
    nameEditor.setText (preset.XgetName(), false);
    nameEditor.setEnabled (true);
    setMuteState (preset.XgetNoMute());
    muteToggle.setEnabled (true);

    for (auto* button : { &detailsButton, &copyButton, &deleteButton })
    {
        button->setVisible (true);
        button->setEnabled (true);
    }
}

void PresetRow::showEmpty()
{
    showCleared (false);
}

void PresetRow::showDeleted()
{
    showCleared (true);
}

// With keepButtonsInView the visibility is left as it was, not switched on: buttons that were
// already hidden stay hidden.
void PresetRow::showCleared (bool keepButtonsInView)
{
    numberLabel.setColour (juce::Label::textColourId, freeNumberColour);
    nameEditor.setText ({}, false);
    nameEditor.setEnabled (false);
    setMuteState (false);
    muteToggle.setEnabled (false);

    for (auto* button : { &detailsButton, &copyButton, &deleteButton })
    {
        button->setEnabled (false);

        if (! keepButtonsInView)
            button->setVisible (false);
    }
}

// Compares addresses with the five controls that have a listener; the number label is not among
// them, and null gives false.
bool PresetRow::owns (const juce::Component* control) const noexcept
{
    return control == &nameEditor || control == &muteToggle || control == &detailsButton
        || control == &copyButton || control == &deleteButton;
}
