/*
 * Edits a control's generic identifier on a working copy: device IP, value range, decimals, the
 * protocol with its four messages, and the protocol's key fields. XsetControl copies the bound
 * identifier into the working copy and builds the lists; comboBoxChanged and commit change only
 * that copy, after which refreshSelections and refreshTexts show what it now holds. XapplyChanges
 * copies it back. Message lists and key rows depend on the protocol, so they are rebuilt before
 * selections are shown, and the height follows the number of key rows.
 */
#include "gui/dialogs/XConsoleGenericControlScreen.h"
#include "foundation/XAddressConversions.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/dialogs/XDialogScreenLook.h"
#include "gui/widgets/XBaseDialog.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XGenericProtocolDefinition.h"
#include "panels/XControlBaseComponent.h"

#include <cmath>
#include <limits>

namespace
{
    namespace GUIText
    {
        constexpr int unknown = 60;
        constexpr int deviceIP = 429;
        constexpr int protocol = 431;
        constexpr int none = 453;
        constexpr int valueFormatTitle = 428;
        constexpr int messageRows[] { 630, 631, 632, 633 };
        constexpr int deviceTitle = 634;
        constexpr int protocolTitle = 635;
        constexpr int parameterTitle = 636;
    }

    namespace MessageText
    {
        constexpr int invalidIP = 53;
        constexpr int maximumBelowMinimum = 145;
        constexpr int minimumAboveMaximum = 146;
    }

    // Highest number of decimals offered as an item; refreshSelections shows a stored value
    // outside 0 to 3 as plain text.
    constexpr int maximumDecimalsListed = 3;
    // Heights of the device, value format and protocol sections; the parameter section's height is
    // computed from its rows instead.
    constexpr int sectionHeights[] { 55, 80, 155 };
    constexpr int labelX = 70;
    constexpr int labelWidth = 100;
    constexpr int fieldX = 175;
    constexpr int fieldWidth = 200;
    constexpr int rowHeight = XDialogScreenLook::rowHeight;
    constexpr int rowPitch = XDialogScreenLook::rowPitch;

    const juce::String& guiText (int row)       { return XTextLookup::XgetInstance().XgetGUIText (row); }

    void warn (int messageRow)
    {
        XshowWarningOkCancelBox (XTextLookup::XgetInstance().XgetMessageText (messageRow));
    }

    const XGenericProtocolDefinition* protocolDefinition (int protocolID)
    {
        // The cast also yields null for a definition of another kind, so a result has to be tested
        // before it is used.
        return dynamic_cast<const XGenericProtocolDefinition*> (
            XDefinitionLibraryManager::XgetInstance().XgetDefinition (protocolID));
    }

    // The lists take no item the framework would refuse.
    void addItem (juce::ComboBox& list, const juce::String& text, int id)
    {
        if (text.isNotEmpty() && id != 0)
            list.addItem (text, id);
    }

    // A typed range value, rounded half up and kept within the stored range's type.
    int roundedRangeValue (const juce::String& text)
    {
        // Halves go up, also below zero: 2.5 becomes 3 and -2.5 becomes -2.
        const auto rounded = std::floor (text.getDoubleValue() + 0.5);
        // Limited while still a double, because converting an out-of-range double to int is
        // undefined: 3000000000 becomes 2147483647.
        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), rounded);
    }
}

XConsoleGenericControlScreen::XConsoleGenericControlScreen()
{
    const std::pair<juce::Label*, juce::String> labels[] {
        { &ipLabel, guiText (GUIText::deviceIP) },
        { &maximumLabel, "Control Value Max" },
        { &minimumLabel, "Control Value Min" },
        { &decimalsLabel, "Num of decimal" },
        { &protocolLabels[0], guiText (GUIText::protocol) },
        { &protocolLabels[1], guiText (GUIText::messageRows[0]) },
        { &protocolLabels[2], guiText (GUIText::messageRows[1]) },
        { &protocolLabels[3], guiText (GUIText::messageRows[2]) },
        { &protocolLabels[4], guiText (GUIText::messageRows[3]) },
    };

    for (const auto& [label, text] : labels)
    {
        XTypedFieldRows::XstyleLabel (*label);
        label->setText (text, juce::dontSendNotification);
        addAndMakeVisible (label);
    }

    for (auto* editor : { &ipEditor, &maximumEditor, &minimumEditor })
    {
        XTypedFieldRows::XstyleEditor (*editor);
        editor->addListener (this);
        addAndMakeVisible (editor);
    }

    for (auto* list : { &decimalsList, &protocolList, &writeList, &writeReplyList, &readList, &readReplyList })
    {
        list->setJustificationType (juce::Justification::centredLeft);
        list->setColour (juce::ComboBox::backgroundColourId, XBaseDialog::editorBackground);
        list->addListener (this);
        addAndMakeVisible (list);
    }

    // Item IDs are the decimals plus 1, since a ComboBox uses ID 0 for nothing selected: 0
    // decimals is item 1, 3 decimals item 4. comboBoxChanged subtracts the 1 again.
    for (int decimals = 0; decimals <= maximumDecimalsListed; ++decimals)
        decimalsList.addItem (juce::String (decimals), decimals + 1);

    auto& libraries = XDefinitionLibraryManager::XgetInstance();
    const auto protocolIDs = libraries.XgetLibraryDefinitionList (XDefinitionLibraryManager::XkindGenericProtocol);
    const auto descriptions = libraries.XgetGenericProtocolDescriptionList();

    protocolList.addItem (guiText (GUIText::none), noProtocolItem);

    // IDs and descriptions come as two parallel lists paired by index; the smaller size bounds the
    // loop, so an entry without its counterpart is left out.
    for (int i = 0; i < juce::jmin (protocolIDs.size(), descriptions.size()); ++i)
        addItem (protocolList, descriptions[i], protocolIDs[i]);

    setSize (765, 370);
}

XConsoleGenericControlScreen::~XConsoleGenericControlScreen()
{
    // Unregistered before the members are destroyed, so that no editor or list calls back into a
    // screen that is being torn down.
    for (auto* editor : { &ipEditor, &maximumEditor, &minimumEditor })
        editor->removeListener (this);

    for (auto* list : { &decimalsList, &protocolList, &writeList, &writeReplyList, &readList, &readReplyList })
        list->removeListener (this);
}

//==============================================================================
void XConsoleGenericControlScreen::XsetControl (XControlBaseComponent* newControl, XDSPGenericParameterID* identity)
{
    control = newControl;
    // A null identity leaves nothing to store into: commit and XapplyChanges then return at once.
    bound = identity;

    if (identity != nullptr)
        working.XcopyFrom (*identity);

    if (working.getProtocolID() != 0)
    {
        // The message items must exist before refreshSelections below, because a ComboBox can only
        // select an ID it lists. The none item is included so that a stored message ID of 0 has an
        // entry to select.
        if (listMessagesOf (working.getProtocolID(), true))
            showKeyRows (protocolDefinition (working.getProtocolID()));
    }
    else
    {
        protocolList.setSelectedId (noProtocolItem, juce::dontSendNotification);
        showKeyRows (nullptr);
        listOnly (guiText (GUIText::none));
    }

    refreshSelections();
    refreshTexts();
    fitHeight();
}

void XConsoleGenericControlScreen::XapplyChanges()
{
    if (bound == nullptr)
        return;

    // The control is called after the copy, when bound already holds the accepted values.
    bound->XcopyFrom (working);

    if (control != nullptr)
        control->XinitializeGenericRange();
}

//==============================================================================
bool XConsoleGenericControlScreen::listMessagesOf (int protocolID, bool withNone)
{
    const auto* protocol = protocolDefinition (protocolID);

    // Returns before the loop clears anything, so the lists stay as they are when there is no such
    // protocol; the result tells the caller.
    if (protocol == nullptr)
        return false;

    juce::Array<int> ids;
    juce::StringArray names;
    protocol->XgetMessageList (ids, names);

    // All four lists get the same messages; which one is the write, read or reply message is
    // decided only by the list picked from.
    for (auto* list : messageLists)
    {
        list->clear (juce::dontSendNotification);

        if (withNone)
            addItem (*list, guiText (GUIText::none), noMessageItem);

        for (int i = 0; i < ids.size(); ++i)
            addItem (*list, names[i], ids[i]);
    }

    return true;
}

void XConsoleGenericControlScreen::listOnly (const juce::String& text)
{
    for (auto* list : messageLists)
    {
        list->clear (juce::dontSendNotification);
        // The single entry carries noMessageItem, the ID that refreshSelections selects for a
        // message ID of 0.
        addItem (*list, text, noMessageItem);
    }
}

void XConsoleGenericControlScreen::showKeyRows (const XGenericProtocolDefinition* protocol)
{
    rows.XsetDefinitions (protocol != nullptr ? &protocol->XgetProtocolDescription().getKeyParameters() : nullptr);
    // Called explicitly because fitHeight's setSize does not lead to resized when the height stays
    // the same, as when a new protocol has as many key fields as the last one; its rows would then
    // not be placed.
    resized();
    repaint();
}

void XConsoleGenericControlScreen::fitHeight()
{
    // Uses the same row count and margin of 30 as the parameter section in paint, so that section
    // ends exactly at the bottom edge. It has to run after showKeyRows, which sets the row count.
    setSize (getWidth(), parameterTop + rowPitch * rows.getNumRows() + 30);
}

void XConsoleGenericControlScreen::refreshSelections()
{
    const int decimals = working.getDecimals();

    // Selects an item for 0 to 3 decimals. A stored 5 appears as the text "5" with no item
    // selected, so the list reports ID 0 and comboBoxChanged leaves the 5 alone.
    if (decimals >= 0 && decimals <= maximumDecimalsListed)
        decimalsList.setSelectedId (decimals + 1, juce::dontSendNotification);
    else
        decimalsList.setText (juce::String (decimals), juce::dontSendNotification);

    const int protocolID = working.getProtocolID();
    // The model's 0 for no protocol is mapped to an item ID of its own, because a ComboBox takes 0
    // as no selection; comboBoxChanged maps it back. No notification is sent, so showing a value
    // does not re-enter comboBoxChanged.
    protocolList.setSelectedId (protocolID == 0 ? noProtocolItem : protocolID, juce::dontSendNotification);

    // Must be in the order of messageLists, as the loop pairs the two by index.
    const int messageIDs[] { working.getWriteMsgID(), working.getWriteReplyID(),
                             working.getReadMsgID(), working.getReadReplyID() };

    for (int i = 0; i < 4; ++i)
        messageLists[i]->setSelectedId (messageIDs[i] == 0 ? noMessageItem : messageIDs[i], juce::dontSendNotification);
}

void XConsoleGenericControlScreen::refreshTexts()
{
    // The false argument suppresses the text change message, so filling an editor is not reported
    // as typing.
    ipEditor.setText (working.getIP(), false);
    maximumEditor.setText (juce::String (working.getMaxValue()), false);
    minimumEditor.setText (juce::String (working.getMinValue()), false);
    rows.XshowValues (working.getKeyFields());
}

//==============================================================================
void XConsoleGenericControlScreen::comboBoxChanged (juce::ComboBox* list)
{
    const int id = list->getSelectedId();
    bool changed = false;

    if (list == &decimalsList)
    {
        // Nothing selected is no choice: the stored decimals stay.
        if (id > 0 && id - 1 != working.getDecimals())
            working.XsetDecimals (id - 1, changed);
    }
    else if (list == &protocolList)
    {
        protocolPicked (id == noProtocolItem ? 0 : id);
    }
    else
    {
        const int messageID = id == noMessageItem ? 0 : id;

        if (list == &writeList)             working.XsetWriteMsgID (messageID, changed);
        else if (list == &writeReplyList)   working.XsetWriteReplyID (messageID, changed);
        else if (list == &readList)         working.XsetReadMsgID (messageID, changed);
        else if (list == &readReplyList)    working.XsetReadReplyID (messageID, changed);
    }

    // Shown from the working copy rather than from the pick, so the lists and editors display what
    // the setters really kept. This also brings up the values protocolPicked has just initialised.
    refreshSelections();
    refreshTexts();
}

void XConsoleGenericControlScreen::protocolPicked (int protocolID)
{
    // Picking the current protocol again must not go on, since XinitializeParameterID below would
    // work on the identifier the user has already edited.
    if (protocolID == working.getProtocolID())
        return;

    bool changed = false;
    working.XsetProtocolID (protocolID, changed);

    if (protocolID != 0)
    {
        if (const auto* protocol = protocolDefinition (protocolID))
        {
            XinitializeParameterID (protocol->XgetProtocolDescription(), working);
            // Lists only the protocol's own messages, without the none item that XsetControl adds
            // for a stored identifier.
            listMessagesOf (protocolID, false);
            showKeyRows (protocol);
        }
    }
    else
    {
        showKeyRows (nullptr);
        protocolList.setSelectedId (noProtocolItem, juce::dontSendNotification);
        listOnly (guiText (GUIText::unknown));
    }

    // Last, once the key rows of the new protocol, or their absence, are settled.
    fitHeight();
}

//==============================================================================
void XConsoleGenericControlScreen::commit (juce::TextEditor& editor)
{
    if (bound == nullptr)
        return;

    if (&editor == &ipEditor)
        commitIP();
    else if (&editor == &maximumEditor || &editor == &minimumEditor)
        commitRange (editor);
    else
        rows.XstoreEditorText (editor, working.getKeyFields());

    // Rewrites every editor from the working copy, so a text that was ignored or refused gives way
    // to the stored value, and a typed range of 12.4 reads 12 once accepted.
    refreshTexts();
}

void XConsoleGenericControlScreen::commitIP()
{
    const auto text = ipEditor.getText();

    // An empty field is no entry: no warning, and commit puts the stored address back.
    if (text.isEmpty())
        return;

    // A converted value of 0 counts as no address. What is stored is the text as typed, not the
    // converted number.
    if (XUtility::XgetIPAddressValue (text) != 0)
        working.setIP (text);
    else
        warn (MessageText::invalidIP);
}

void XConsoleGenericControlScreen::commitRange (juce::TextEditor& editor)
{
    const auto text = editor.getText();

    // A text that is no number is dropped without a message; commit then restores the stored
    // limit.
    if (! XUtility::XisNumberText (text))
        return;

    const int value = roundedRangeValue (text);
    const bool isMaximum = &editor == &maximumEditor;
    bool changed = false;

    // The setter decides: it returns false for a refused limit, which brings the matching warning,
    // and reports through changed whether an accepted one altered anything.
    const bool accepted = isMaximum ? working.XsetMaxValue (value, changed) : working.XsetMinValue (value, changed);

    if (! accepted)
        warn (isMaximum ? MessageText::maximumBelowMinimum : MessageText::minimumAboveMaximum);
    else if (changed)
        refreshSelections();
}

//==============================================================================
void XConsoleGenericControlScreen::paint (juce::Graphics& g)
{
    g.fillAll (XDialogScreenLook::background);

    const int width = getWidth();
    XDialogScreenLook::paintSection (g, width, deviceTop, sectionHeights[0], guiText (GUIText::deviceTitle));
    XDialogScreenLook::paintSection (g, width, formatTop, sectionHeights[1], guiText (GUIText::valueFormatTitle));
    XDialogScreenLook::paintSection (g, width, protocolTop, sectionHeights[2], guiText (GUIText::protocolTitle));
    // Grows with the key fields: without a protocol there are no rows and the section is 30 high.
    XDialogScreenLook::paintSection (g, width, parameterTop, rowPitch * rows.getNumRows() + 30,
                                     guiText (GUIText::parameterTitle));
}

void XConsoleGenericControlScreen::resized()
{
    // The minimum's label and editor form a second column from the middle. At the dialog's least
    // screen width of 825, half is 412, so they start at 432 and 537, clear of the maximum's
    // editor, which ends at 375.
    const int half = getWidth() / 2;

    ipLabel.setBounds (labelX, deviceTop + 20, labelWidth, rowHeight);
    ipEditor.setBounds (fieldX, deviceTop + 20, fieldWidth, rowHeight);

    maximumLabel.setBounds (labelX, formatTop + 20, labelWidth, rowHeight);
    maximumEditor.setBounds (fieldX, formatTop + 20, fieldWidth, rowHeight);
    minimumLabel.setBounds (half + 20, formatTop + 20, labelWidth, rowHeight);
    minimumEditor.setBounds (half + 125, formatTop + 20, fieldWidth, rowHeight);
    decimalsLabel.setBounds (labelX, formatTop + 45, labelWidth, rowHeight);
    decimalsList.setBounds (fieldX, formatTop + 45, fieldWidth, rowHeight);

    // Must follow the order in which the constructor gives protocolLabels their texts, as label
    // and list of a row are paired by index.
    juce::ComboBox* const protocolSection[] { &protocolList, &writeList, &writeReplyList, &readList, &readReplyList };

    for (int k = 0; k < 5; ++k)
    {
        protocolLabels[k].setBounds (labelX, protocolTop + 20 + rowPitch * k, labelWidth, rowHeight);
        protocolSection[k]->setBounds (fieldX, protocolTop + 20 + rowPitch * k, fieldWidth, rowHeight);
    }

    rows.XlayOut (parameterTop + 20, getWidth() - 365);
}
