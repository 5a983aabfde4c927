#pragma once

#include "gui/editors/MessageTestDump.h"
#include "gui/editors/XGUIBuilderBaseComponent.h"
#include "gui/editors/XGUIBuilderMessageField.h"
#include "gui/editors/XGUIBuilderMessageProcessing.h"
#include "gui/widgets/XTextEditor.h"
#include "protocol/XGenericMessageDescription.h"

#include <map>

class XDSPGenericParameterID;

/**
    Edits one MSG of a protocol inside the protocol editor: its direction,
    name and description, one field editor per field and, for an incoming
    message, one processing editor per process proxy, each with its "Delete"
    button. Fields and proxies added here take the highest id seen plus one;
    the protocol editor renumbers them when it saves.

    The test button runs the message engine on the message: an outgoing one
    is built from the test parameter identity, an incoming one parses the hex
    bytes typed beside the button; the bytes are then drawn by field between
    the test row and the fields. A text that is not hex is answered with a
    message and parses nothing; bytes the engine refuses show as not matching.

    The message, the parameter identity and the key, device and table lists
    belong to the protocol editor, which must keep them while the widget
    lives. The widget grows to fit its sections and tells its listeners when
    its size changes. A widget without a message ignores every callback.
    Message thread only.
*/
class XGUIBuilderMessage : public XGUIBuilderBaseComponent,
                           private juce::ComboBox::Listener,
                           private juce::Button::Listener,
                           private juce::TextEditor::Listener
{
public:
    XGUIBuilderMessage (XGenericMessageDescription* message, XDSPGenericParameterID* testParameter,
                        const juce::Array<int>* keyNumbers,
                        const juce::OwnedArray<XGenericParameterKeyDefinition>* keyDefinitions,
                        const juce::Array<int>* deviceNumbers,
                        const juce::OwnedArray<XGenericParameterKeyDefinition>* deviceDefinitions,
                        const juce::Array<int>* tableIds,
                        bool editable);
    ~XGUIBuilderMessage() override;

    XGenericMessageDescription* XgetMessageRecord() const noexcept { return message; }

    /** Numbers the fields 0, 1, 2... in widget order; the processing references follow. */
    void XrenumberFields();

    /** Key parameter fields and the processing keys follow the old-to-new map of key numbers. */
    void XremapKeyParameters (const std::map<int, int>& oldToNew);

    /** Device parameter fields follow the old-to-new map of device parameter numbers. */
    void XremapDeviceParameters (const std::map<int, int>& oldToNew);

    const juce::OwnedArray<XGUIBuilderMessageField>& getFieldEditors() const noexcept { return fieldEditors; }
    const juce::OwnedArray<XGUIBuilderMessageProcessing>& getProcessingEditors() const noexcept { return processingEditors; }

    /** The last test's bytes and how the engine split them into fields. */
    const MessageTestDump& getTestDump() const noexcept { return testDump; }

    void XupdateLayout() override;
    void paint (juce::Graphics&) override;

    /** Item ids of the direction choice: IN_OUT + 1. */
    enum DirectionItem { outgoingItem = 1, incomingItem = 2 };

    /** Backgrounds of the direction by IN_OUT, and of the delete buttons. */
    static constexpr juce::uint32 outgoingColour = 0xffc8e6c9;
    static constexpr juce::uint32 incomingColour = 0xffbbdefb;
    static constexpr juce::uint32 deleteButtonColour = 0xffe57373;

    // The controls; tests drive them through these.
    juce::Label idCaption, idLabel, directionLabel, nameCaption, descriptionCaption;
    juce::Label dataSourceHeader, fieldTypeHeader, fieldWidthHeader;
    juce::ComboBox direction;
    XTextEditor nameBox, descriptionBox;
    juce::TextButton testButton;
    XTextEditor testInput;
    juce::TextButton addFieldButton { "Add Field" };
    juce::TextButton addProcessingButton { "Add Processing Proxy" };
    juce::OwnedArray<juce::TextButton> fieldDeleteButtons, processingDeleteButtons;

private:
    // Builder notifications from the field and processing editors.
    void XcomponentSizeChanged() override;
    void XfieldKindChanged() override;

    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    void xshowMessageValues();
    void xapplyEditState();
    void xnumberFieldTitles();
    void xupdateChecksumFlag();
    void xapplyDirectionToFields();
    void xrefreshProcessingChoices();
    void xclearMessage();

    bool isIncoming() const;
    juce::TextButton& addDeleteButton (juce::OwnedArray<juce::TextButton>& buttons);
    XGUIBuilderMessageField& addFieldEditor (XGenericFieldDescription* field);
    void addProcessingEditor (XGenericProcessProxy* proxy);
    void addField();
    void deleteField (int index);
    void addProcessingProxy();
    void deleteProcessingProxy (int index);
    void commitText (juce::TextEditor& box);

    void runTest();
    void generateTestMessage();
    void interpretTestMessage();

    int layoutFields (int top);
    int layoutProcessing (int top);

    XGenericMessageDescription* message;
    XDSPGenericParameterID* testParameter;
    const juce::Array<int>* keyNumbers;
    const juce::OwnedArray<XGenericParameterKeyDefinition>* keyDefinitions;
    const juce::Array<int>* deviceNumbers;
    const juce::OwnedArray<XGenericParameterKeyDefinition>* deviceDefinitions;
    const juce::Array<int>* tableIds;
    bool editable;

    // Fields before processing editors: these read the field editors while they live.
    juce::OwnedArray<XGUIBuilderMessageField> fieldEditors;
    juce::Array<int> fieldIds;
    juce::OwnedArray<XGUIBuilderMessageProcessing> processingEditors;
    int highestFieldId = 0;
    int highestProcessingId = 0;
    bool hasChecksumField = false;

    MessageTestDump testDump;
    bool layingOut = false;
    int fieldSectionTop = 0, processingSectionTop = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIBuilderMessage)
};
