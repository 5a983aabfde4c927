/*
 * Keeps the edited name, layout resource and bus ID in members apart from the controls, and
 * updates them while the user works, not when the dialog ends. XsetCANPanel fills members and
 * controls from a panel or from defaults, and has to run before each showing. After that the
 * listener callbacks check each change, against the controller where there is one: an accepted
 * value goes into its member, a refused one makes the control show the member again. The buttons
 * merely end the dialog with a result code, and the getters hand the members to the caller.
 */
#include "gui/widgets/XAsyncCANPanelConfigDialog.h"
#include "gui/widgets/TextFitting.h"

#include "containers/XCANControllerContainer.h"
#include "containers/XControlPanelCANContainer.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/widgets/XLookAndFeel.h"

namespace
{
    const juce::Colour captionColour { 0xff323232 };

    // The position in this table carries meaning: position + 1 is the item ID in typeBox, and the
    // first row is the default for a new panel. Reordering the rows therefore changes that
    // default.
    struct PanelType { const char* text; const char* resource; };
    const PanelType panelTypes[] = { { "4 Buttons 1 Knob", "CAN_S4K1_xml" },
                                     { "4 Buttons", "CAN_S4_xml" },
                                     { "1 Knob", "CAN_K1_xml" } };
}

XAsyncCANPanelConfigDialog::XAsyncCANPanelConfigDialog()
{
    nameEditor.setFont (juce::Font (XLookAndFeel::fontHeightNormal));
    nameEditor.setColour (juce::TextEditor::backgroundColourId, editorBackground);
    nameEditor.addListener (this);
    addAndMakeVisible (nameEditor);

    for (int i = 0; i < juce::numElementsInArray (panelTypes); ++i)
        typeBox.addItem (panelTypes[i].text, i + 1);

    // Item IDs are the bus ID + 1, because JUCE reserves 0 for "nothing selected"; bus 0 is item
    // 1. Code that reads or sets the selection has to apply the same shift.
    for (int bus = 0; bus <= XCANControllerContainer::highestBusID; ++bus)
        busBox.addItem (juce::String (bus), bus + 1);

    for (auto* box : { &typeBox, &busBox })
    {
        box->addListener (this);
        addAndMakeVisible (box);
    }

    for (auto* button : { &okButton, &cancelButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // Setting the size triggers resized(), which places the children.
    setSize (500, 280);
}

XAsyncCANPanelConfigDialog::~XAsyncCANPanelConfigDialog()
{
    nameEditor.removeListener (this);
    typeBox.removeListener (this);
    busBox.removeListener (this);
    okButton.removeListener (this);
    cancelButton.removeListener (this);
}

void XAsyncCANPanelConfigDialog::XsetCANPanel (XCANControllerContainer* controllerToUse,
                                               XControlPanelCANContainer* editedPanel,
                                               const juce::String& defaultName)
{
    controller = controllerToUse;

    if (editedPanel != nullptr)
    {
        // The suffix is rebuilt from the panel's current bus ID so that it can be cut from the
        // name: "Dash (ID:3)" on bus 3 is edited as "Dash". A name without that exact text stays
        // as it is.
        const auto suffix = " (ID:" + juce::String (editedPanel->XgetBusID()) + ")";
        name = editedPanel->XgetName().replace (suffix, {});
        panelResource = editedPanel->XgetResourceName();
        busID = editedPanel->XgetBusID();
        typeBox.setEnabled (false);

        // Stays 0 when the panel's resource is not in the table. The box then shows no type, while
        // panelResource keeps the panel's own value.
        int typeId = 0;
        for (int i = 0; i < juce::numElementsInArray (panelTypes); ++i)
            if (panelResource == panelTypes[i].resource)
                typeId = i + 1;

        typeBox.setSelectedId (typeId, juce::dontSendNotification);
    }
    else
    {
        name = defaultName;
        panelResource = panelTypes[0].resource;
        const auto freeBusID = controller != nullptr ? controller->XgetNextFreeBusID() : 0;
        // Clamped before the cast because a uint8 would wrap: 256 would turn into bus 0, whereas
        // the clamp gives 255, for which showBusID finds no item. Without a controller the new
        // panel starts on bus 0.
        busID = (juce::uint8) juce::jlimit (0, 255, freeBusID);
        typeBox.setEnabled (true);
        typeBox.setSelectedId (1, juce::dontSendNotification);
    }

    nameEditor.setText (name, false);
    // Selects without a notification. Otherwise comboBoxChanged would run for the initial value
    // and could refuse the bus ID that the edited panel itself holds.
    showBusID();
}

void XAsyncCANPanelConfigDialog::paint (juce::Graphics& g)
{
    XpaintFramedBackground (g, getLocalBounds());

    g.setColour (captionColour);
    g.setFont (juce::Font (XLookAndFeel::fontHeightLarge));
    TextFitting::draw (g, "CAN Panel Configuration", { 75, 20, getWidth() - 150, 20 }, juce::Justification::centred);

    g.setFont (juce::Font (XLookAndFeel::fontHeightNormal));
    TextFitting::draw (g, "Name", { 75, 70, 120, 20 }, juce::Justification::centredRight);
    TextFitting::draw (g, "Type", { 75, 95, 120, 20 }, juce::Justification::centredRight);
    TextFitting::draw (g, " CAN Bus ID", { 75, 120, 120, 20 }, juce::Justification::centredRight);
}

void XAsyncCANPanelConfigDialog::resized()
{
    nameEditor.setBounds (225, 70, 200, 20);
    typeBox.setBounds (225, 95, 200, 20);
    busBox.setBounds (225, 120, 200, 20);
    XplaceTwoButtons (okButton, cancelButton, getWidth(), getHeight());
}

void XAsyncCANPanelConfigDialog::buttonClicked (juce::Button* button)
{
    // No control is read here, since the callbacks have already stored each accepted answer.
    if (button == &okButton)
        XendDialog (*this, resultOk);
    else if (button == &cancelButton)
        XendDialog (*this, resultCancel);
}

void XAsyncCANPanelConfigDialog::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &typeBox)
    {
        // Turns the item ID back into a table position. With nothing selected the ID is 0 and the
        // index -1, which the range check rejects, so the stored resource stays.
        const auto index = typeBox.getSelectedId() - 1;

        if (juce::isPositiveAndBelow (index, juce::numElementsInArray (panelTypes)))
            panelResource = panelTypes[index].resource;

        return;
    }

    // Undoes the + 1 of the item IDs; -1 means that nothing is selected and leaves busID alone.
    const auto candidate = busBox.getSelectedId() - 1;

    if (candidate < 0)
        return;

    // The edited panel holds its own bus ID too, so choosing it again is refused.
    if (controller == nullptr || controller->XisBusIDFree (candidate))
    {
        busID = (juce::uint8) candidate;
        return;
    }

    // busID has not been touched at this point, so showBusID can put the box back to the last
    // accepted choice after the notice.
    XshowInformationBox (XTextLookup::XgetInstance().XgetMessageText (busIDInUseMessageRow));
    showBusID();
}

void XAsyncCANPanelConfigDialog::textEditorReturnKeyPressed (juce::TextEditor&)
{
    acceptName();
}

void XAsyncCANPanelConfigDialog::textEditorFocusLost (juce::TextEditor&)
{
    // The question box of a Return takes the focus; that is no second answer.
    if (! askingForName)
        acceptName();
}

void XAsyncCANPanelConfigDialog::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // Drops what was typed since the last accepted name.
    nameEditor.setText (name, false);
}

void XAsyncCANPanelConfigDialog::acceptName()
{
    const auto typed = nameEditor.getText();
    // The controller answers with a name that is free. If it equals the typed one, there was no
    // clash and no question is needed; without a controller any name is accepted.
    const auto proposal = controller != nullptr ? controller->xmakeUniqueName (typed) : typed;

    if (proposal == typed)
    {
        name = typed;
        return;
    }

    // Has to be set before the question opens, as textEditorFocusLost tests it. The setter
    // restores the old value on leaving, whichever answer is given.
    const juce::ScopedValueSetter<bool> asking (askingForName, true);

    if (XshowQuestionYesNoBox (XTextLookup::XgetInstance().XgetMessageText (nameInUseMessageRow) + proposal))
        name = proposal;
    else
        nameEditor.setText (name, false);
}

void XAsyncCANPanelConfigDialog::showBusID()
{
    // Bus 3 selects item 4. A bus ID above highestBusID has no item, so 0 is passed instead, which
    // clears the selection.
    const auto id = (int) busID + 1;
    busBox.setSelectedId (busBox.indexOfItemId (id) >= 0 ? id : 0, juce::dontSendNotification);
}
