#pragma once

#include "gui/dialogs/XTypedFieldRows.h"
#include "gui/widgets/XTextEditor.h"
#include "model/XDSPGenericParameterID.h"

#include <juce_gui_basics/juce_gui_basics.h>

class XControlBaseComponent;
class XGenericProtocolDefinition;

/**
    Edits the generic parameter a panel control is bound to: the device's IP
    text, the value range and decimals, the protocol and its four messages,
    and the protocol's key fields, one row each.

    Every edit goes into a working copy; only XapplyChanges puts it into the
    control's identifier. An editor's text is taken on Return or when it
    loses the focus; a refused IP or range shows a warning and the stored
    value again; Escape puts the stored value back.

    Picking a protocol re-initialises the key and device-parameter fields to
    its defaults and lists its messages; the message choices are kept. A
    protocol number that names no protocol definition leaves the lists and
    rows as they were.

    The protocol list is filled once, from the protocols the definition
    libraries hold when the screen is made. Message thread only.
*/
class XConsoleGenericControlScreen : public juce::Component,
                                     private juce::TextEditor::Listener,
                                     private juce::ComboBox::Listener
{
public:
    /** The tops of the four sections. */
    static constexpr int deviceTop = 10;
    static constexpr int formatTop = 75;
    static constexpr int protocolTop = 165;
    static constexpr int parameterTop = 330;

    /** The item of "None" in the protocol list and in the message lists. */
    static constexpr int noProtocolItem = 1;
    static constexpr int noMessageItem = -1;

    XConsoleGenericControlScreen();
    ~XConsoleGenericControlScreen() override;

    /** Shows the identifier (null keeps the working copy) of the control
        (may be null) and takes a copy to edit. */
    void XsetControl (XControlBaseComponent* control, XDSPGenericParameterID* identity);

    /** Copies the working copy into the bound identifier and lets the control
        take the new range; nothing without a bound identifier. */
    void XapplyChanges();

    //==============================================================================
    const XDSPGenericParameterID& XgetWorkingCopy() const noexcept    { return working; }

    juce::TextEditor& getIPEditor() noexcept                { return ipEditor; }
    juce::TextEditor& getMaximumEditor() noexcept           { return maximumEditor; }
    juce::TextEditor& getMinimumEditor() noexcept           { return minimumEditor; }
    juce::ComboBox& getDecimalsList() noexcept              { return decimalsList; }
    juce::ComboBox& getProtocolList() noexcept              { return protocolList; }
    /** The write, write reply, read and read reply lists, 0 to 3. */
    juce::ComboBox& getMessageList (int index) noexcept     { return *messageLists[index]; }
    XTypedFieldRows& getRows() noexcept                     { return rows; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override  { commit (editor); }
    void textEditorFocusLost (juce::TextEditor& editor) override         { commit (editor); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override         { refreshTexts(); }
    void comboBoxChanged (juce::ComboBox* list) override;

    void commit (juce::TextEditor& editor);
    void commitIP();
    void commitRange (juce::TextEditor& editor);
    void protocolPicked (int protocolID);

    /** Lists the protocol's messages, "None" first when asked; true when the
        number names a protocol definition. */
    bool listMessagesOf (int protocolID, bool withNone);
    void listOnly (const juce::String& text);
    void showKeyRows (const XGenericProtocolDefinition* protocol);
    void fitHeight();
    void refreshSelections();
    void refreshTexts();

    XControlBaseComponent* control = nullptr;
    XDSPGenericParameterID* bound = nullptr;
    XDSPGenericParameterID working;

    juce::Label ipLabel, maximumLabel, minimumLabel, decimalsLabel;
    juce::Label protocolLabels[5];
    XTextEditor ipEditor, maximumEditor, minimumEditor;
    juce::ComboBox decimalsList, protocolList;
    juce::ComboBox writeList, writeReplyList, readList, readReplyList;
    juce::ComboBox* const messageLists[4] { &writeList, &writeReplyList, &readList, &readReplyList };

    XTypedFieldRows rows { *this, *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsoleGenericControlScreen)
};
