/*
 * Edits one name against a remembered baseline, appliedName, which is what the control was last
 * known to hold. Typing is checked at once and Return asks whether the name is free, but neither
 * writes to the control; XapplyName does that and then moves the baseline. Every refusal goes
 * through refuse, which puts the baseline back into the editor. The facts are filled in once for
 * each control that is set and aren't refreshed afterwards.
 */
#include "gui/editors/XConsole3rdPartyControlConfigScreen.h"
#include "foundation/XAddressConversions.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/dialogs/XDialogScreenLook.h"
#include "gui/editors/ThirdPartyControlTexts.h"
#include "gui/widgets/XLookAndFeel.h"
#include "panels/XControlBaseComponent.h"
#include "schematic/XDSP3rdPartyControlList.h"

namespace
{
    enum TextRow
    {
        nameLabelRow = 493,
        nameSectionRow = 502,
        configSectionRow = 477,
        setNameFailedMessage = 152,
        removeNameFailedMessage = 153,
        forbiddenCharacterMessage = 154,
        nameTakenMessage = 155,
        moduleFullMessage = 156,
        nameTooLongMessage = 280
    };

    // Text rows of the fact labels, in the order of the Fact enum: the constructor pairs entry i
    // with factLabels[i], so a fact added or moved there needs the same change here and in the
    // list built by XsetControlComponent.
    constexpr int factLabelRows[] { 494, 159, 474, 475, 495, 496, 497, 498 };

    constexpr int nameSectionTop = 10;
    constexpr int configSectionTop = 75;
    constexpr int labelX = 70;
    constexpr int labelWidth = 100;
    constexpr int editorX = 175;
    constexpr int rowHeight = 20;
    constexpr int rowPitch = 25;

    constexpr int smallNameLimit = 100;
    constexpr int largeNameLimit = 1000;

    const juce::String& guiText (int row)       { return XTextLookup::XgetInstance().XgetGUIText (row); }
    const juce::String& messageText (int row)   { return XTextLookup::XgetInstance().XgetMessageText (row); }

    void styleLabel (juce::Label& label, const juce::String& text)
    {
        label.setFont (XLookAndFeel::fontHeightNormal);
        label.setColour (juce::Label::textColourId, XDialogScreenLook::labelText);
        label.setText (text, juce::dontSendNotification);
    }

    void styleEditor (juce::TextEditor& editor, juce::Colour background)
    {
        editor.setFont (XLookAndFeel::fontHeightNormal);
        editor.setColour (juce::TextEditor::textColourId, XDialogScreenLook::labelText);
        editor.setColour (juce::TextEditor::backgroundColourId, background);
    }
}

XConsole3rdPartyControlConfigScreen::XConsole3rdPartyControlConfigScreen()
{
    styleLabel (nameLabel, guiText (nameLabelRow));
    addAndMakeVisible (nameLabel);

    styleEditor (nameEditor, XDialogScreenLook::editableField);
    nameEditor.addListener (this);
    addAndMakeVisible (nameEditor);

    for (size_t i = 0; i < numFacts; ++i)
    {
        styleLabel (factLabels[i], guiText (factLabelRows[i]));
        addAndMakeVisible (factLabels[i]);

        styleEditor (factEditors[i], XDialogScreenLook::lockedField);
        factEditors[i].setReadOnly (true);
        factEditors[i].setEnabled (false);
        addAndMakeVisible (factEditors[i]);
    }

    setSize (initialWidth, 330);
}

XConsole3rdPartyControlConfigScreen::~XConsole3rdPartyControlConfigScreen()
{
    nameEditor.removeListener (this);
}

void XConsole3rdPartyControlConfigScreen::XsetControlComponent (XControlBaseComponent* newControl)
{
    control = newControl;
    std::array<juce::String, numFacts> facts;

    if (control != nullptr)
    {
        // The baseline that XapplyName and the Return handler compare with and that refuse
        // restores, so it has to match what the control holds.
        appliedName = control->XgetModuleParameterLabel();

        // Both already hold the smaller maximum and the larger minimum of control and definition.
        const auto rawMax = control->XgetMaximumValue();
        const auto rawMin = control->XgetMinimumValue();

        // Filled by position in Fact order. The range appears twice, first as the control's value
        // text and then as the raw numbers, each time maximum before minimum. Without a control
        // the strings stay empty and blank the fields below.
        facts = { ThirdPartyControlTexts::dataType (control->XgetThirdType()),
                  ThirdPartyControlTexts::capability (control->XisModuleTypeOne()),
                  control->XgetValueText (rawMax), control->XgetValueText (rawMin),
                  juce::String (rawMax), juce::String (rawMin),
                  ThirdPartyControlTexts::yesNo (control->XgetThirdToggle()),
                  ThirdPartyControlTexts::yesNo (control->XgetThirdInc()) };
    }
    else
    {
        appliedName.clear();
    }

    editedName = appliedName;
    // A stored name is shown as it is, not checked again as if typed.
    nameEditor.setText (appliedName, false);

    for (size_t i = 0; i < numFacts; ++i)
        factEditors[i].setText (facts[i], false);

    // The height becomes 75 + 250 = 325. setBounds calls resized only when the size changes, so
    // the explicit call below makes the layout run for a later control too.
    setBounds (0, 0, getWidth(), configSectionTop + 250);
    resized();
}

bool XConsole3rdPartyControlConfigScreen::XapplyName()
{
    // Read again from the editor, because editedName isn't updated while the user types.
    editedName = nameEditor.getText();

    // An unchanged name gives false without a message, so the caller can't tell it from a refusal
    // by the result alone.
    if (control == nullptr || editedName == appliedName)
        return false;

    // Which side is empty picks the operation: "" to "Gain" creates, "Gain" to "" removes, "Gain"
    // to "Level" changes. Two empty names are equal and have already returned above.
    if (appliedName.isEmpty())
    {
        const auto limit = control->XhasLargeModulePresetLimit() ? largeNameLimit : smallNameLimit;

        // Only creating is limited, as it alone adds a name. With the limit of 100, a count of 99
        // still allows one more and a count of 100 is refused, with the limit appended to the
        // message.
        if (control->XgetBoundModulePresetCount() >= limit)
            return refuse (messageText (moduleFullMessage) + juce::String (limit));

        if (! control->XaddModuleParameterPreset (editedName))
            return refuse (messageText (setNameFailedMessage));
    }
    else if (editedName.isEmpty())
    {
        // This call takes the stored name away; a false result is reported with the removal
        // message.
        if (! control->XqueryModuleParameter())
            return refuse (messageText (removeNameFailedMessage));
    }
    else if (! control->XchangeModuleParameterPreset (editedName))
    {
        return refuse (messageText (setNameFailedMessage));
    }

    // Reached only after the control accepted the operation. Moving the baseline makes a second
    // XapplyName with the same text find nothing to do.
    appliedName = editedName;
    return true;
}

void XConsole3rdPartyControlConfigScreen::XaddListener (XDialogScreenListener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void XConsole3rdPartyControlConfigScreen::XremoveListener (XDialogScreenListener* listener)
{
    if (listener != nullptr)
        listeners.remove (listener);
}

//==============================================================================
void XConsole3rdPartyControlConfigScreen::textEditorTextChanged (juce::TextEditor& editor)
{
    const auto text = editor.getText();
    juce::String forbidden;

    // The check returns false on a forbidden character and fills in the text that is appended to
    // the message. As the length is tested only when it passes, a text that fails both tests
    // brings up one box, not two. A text of exactly the maximum length is accepted.
    if (! XUtility::XcheckForbiddenCharacters (text, forbidden))
        refuse (messageText (forbiddenCharacterMessage) + forbidden);
    else if (text.length() > XDSP3rdPartyControlList::maximumNameLength)
        refuse (messageText (nameTooLongMessage));
}

void XConsole3rdPartyControlConfigScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    const auto text = editor.getText();

    if (control == nullptr || text == appliedName)
        return;

    // Only asks and reports: the name isn't stored here, and a listener that wants it applied has
    // to see to XapplyName being called.
    if (control->XisBoundModulePresetNameAvailable (text))
        listeners.call ([] (XDialogScreenListener& listener) { listener.XdialogScreenAction (0); });
    else
        refuse (messageText (nameTakenMessage));
}

void XConsole3rdPartyControlConfigScreen::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    editor.setText (appliedName, true);
}

// Returns false in every case so that XapplyName can show the message and fail in one statement.
// editedName keeps the refused text until the next XapplyName reads the editor again.
bool XConsole3rdPartyControlConfigScreen::refuse (const juce::String& message)
{
    XshowWarningOkCancelBox (message);
    // Quietly: a stored name that would fail the typing checks must not be refused again and again.
    nameEditor.setText (appliedName, false);
    return false;
}

//==============================================================================
void XConsole3rdPartyControlConfigScreen::paint (juce::Graphics& g)
{
    g.fillAll (XDialogScreenLook::background);
    XDialogScreenLook::paintSection (g, getWidth(), nameSectionTop, 55, guiText (nameSectionRow));
    XDialogScreenLook::paintSection (g, getWidth(), configSectionTop, 230, guiText (configSectionRow));
}

void XConsole3rdPartyControlConfigScreen::resized()
{
    // At the initial width of 580 the editors are 320 wide and end at 495.
    const auto editorWidth = getWidth() - 260;

    nameLabel.setBounds (labelX, 30, labelWidth, rowHeight);
    nameEditor.setBounds (editorX, 30, editorWidth, rowHeight);

    for (size_t i = 0; i < numFacts; ++i)
    {
        // Rows are 20 high with a gap of 5. The first starts at 95 and the eighth, i = 7, at 75 +
        // 20 + 175 = 270, so it ends at 290, within the height of 325; another row would end at
        // 315.
        const auto y = configSectionTop + 20 + rowPitch * (int) i;
        factLabels[i].setBounds (labelX, y, labelWidth, rowHeight);
        factEditors[i].setBounds (editorX, y, editorWidth, rowHeight);
    }
}
