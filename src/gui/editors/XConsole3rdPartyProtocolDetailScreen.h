#pragma once

#include "gui/editors/XGUIBuilderMessage.h"
#include "gui/editors/XGUIBuilderMessagePolling.h"
#include "gui/editors/XGUIBuilderParameterKey.h"
#include "gui/editors/XGUIBuilderStringLookupTable.h"
#include "gui/widgets/XTextEditor.h"
#include "model/XDSPGenericParameterID.h"
#include "model/XGenericProtocolDefinition.h"

#include <map>

/**
    The protocol editor page of the protocol builder: one generic protocol's
    identity, transport, framing, key and device parameters, string lookup
    tables, messages and start-up and periodic messages, each list entry edited
    by its builder widget. Every accepted edit goes into the working
    definition at once; a refused text is answered with its message and the
    box shows the stored value again.

    The screen owns its working definition: a copy of a library protocol, or
    a new protocol handed over whole. Leaving the page (xclearProtocol)
    discards it; only XsaveProtocol puts a copy into the generic protocol
    library and rewrites the custom protocol file. Saving renumbers the
    entries densely and makes every reference follow, and drops start-up and
    periodic entries whose message was deleted.

    Message thread only; the library changes only inside XsaveProtocol.
*/
class XConsole3rdPartyProtocolDetailScreen : public XGUIBuilderComponentListener,
                                             public juce::Component,
                                             private juce::ComboBox::Listener,
                                             private juce::Button::Listener,
                                             private juce::TextEditor::Listener
{
public:
    XConsole3rdPartyProtocolDetailScreen();
    ~XConsole3rdPartyProtocolDetailScreen() override;

    /** Edits a copy of a library protocol; a copy of a shipped protocol
        becomes custom under the next custom id. With makeUniqueName the copy
        takes a protocol name the library does not use (from "NewProtocol"
        when it has none) as both name and description. */
    void XsetProtocol (const XGenericProtocolDefinition& protocol, bool editable, bool makeUniqueName);

    /** Edits a new protocol itself; the screen keeps it until cleared. */
    void XsetProtocol (std::unique_ptr<XGenericProtocolDefinition> protocol, bool editable, bool makeUniqueName);

    /** Renumbers the entries, then puts a copy of the working definition into
        the library in place of the one with its id and rewrites the custom
        protocol file. False, with a message, for a protocol that is not
        custom, a name another library protocol has, or a file that could not
        be written (the library then already holds the copy). */
    bool XsaveProtocol();

    /** Forgets the protocol: deletes the working definition and every entry widget. */
    void xclearProtocol();

    /** The working definition, or null. */
    const XGenericProtocolDefinition* getWorkingDefinition() const noexcept { return working.get(); }

    /** The identity the message editors build their test messages from. */
    const XDSPGenericParameterID& getTestParameter() const noexcept { return testParameter; }

    void paint (juce::Graphics&) override;

    /** The item ids of "Message Frame Format": FRAME_TYPE + 1. */
    enum FrameItem { noFrameItem = 1, startStopItem = 2, stopOnlyItem = 3, fixedLengthItem = 4, ipFrameItem = 5 };

    /** One list of key or device parameter definitions. */
    struct ParameterSection
    {
        juce::TextButton addButton { "Add" };
        juce::Label nameHeader, typeHeader, defaultHeader;
        juce::OwnedArray<XGUIBuilderParameterKey> widgets;
        juce::OwnedArray<juce::TextButton> deleteButtons;
        juce::Array<int> ids;
        int highestId = -1;
        int top = 0, bottom = 0;
    };

    /** One list of start-up or periodic messages. */
    struct PollingSection
    {
        XGenericProtocolDescription::OutList list;
        int kind;
        juce::TextButton addButton;
        juce::Label messageHeader, timeHeader, gapHeader;
        juce::OwnedArray<XGUIBuilderMessagePolling> widgets;
        juce::OwnedArray<juce::TextButton> deleteButtons;
        int top = 0, bottom = 0;
    };

    // The controls; tests drive them through these.
    juce::Label title;
    juce::Label nameLabel, descriptionLabel, manufacturerLabel, idLabel;
    XTextEditor nameBox, descriptionBox, manufacturerBox, idBox;
    juce::Label transportLabel, remotePortLabel, localPortLabel, needServerLabel, serverPortLabel, keepConnectedLabel;
    juce::ComboBox transport;
    XTextEditor remotePortBox, localPortBox, serverPortBox;
    juce::ToggleButton needServerToggle, keepConnectedToggle;
    juce::Label frameLabel, startBytesLabel, stopBytesLabel, lengthLabel;
    juce::ComboBox frameFormat;
    XTextEditor startBytesBox, stopBytesBox, lengthBox;

    ParameterSection keyParameters, deviceParameters;

    juce::TextButton addTableButton { "Add String Conversion Table" };
    juce::OwnedArray<XGUIBuilderStringLookupTable> tableWidgets;
    juce::OwnedArray<juce::TextButton> tableDeleteButtons;

    juce::TextButton addMessageButton { "Add Message" };
    juce::OwnedArray<XGUIBuilderMessage> messageWidgets;
    juce::OwnedArray<juce::TextButton> messageCopyButtons, messageDeleteButtons;

    PollingSection tcpStart, tcpPeriodic, udpPeriodic;

private:
    // Builder notifications from the entry widgets.
    void XcomponentSizeChanged() override;
    void XparameterKeyDefinitionChanged() override;
    void XparameterKeyValueChanged() override;

    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    void xshowProtocolValues();
    void xapplyEditState();
    void xupdateLayout();
    void xrefreshTestParameterID();
    int xfirstOutgoingMessageID() const;
    void xrefreshMessageChoices();
    void xrefreshFieldTableChoices();
    void xrefreshFieldDeviceChoices();
    void xrefreshFieldKeyChoices();

    XGenericProtocolDescription& description() const { return working->XgetProtocolDescription(); }
    void takeWorkingDefinition (std::unique_ptr<XGenericProtocolDefinition> definition, bool editable, bool makeUniqueName);
    void buildEntryWidgets();
    void clearEntryWidgets();

    juce::TextButton& addEntryButton (juce::OwnedArray<juce::TextButton>& buttons, const juce::String& text, bool warning);
    void addParameterWidget (ParameterSection& section, XGenericParameterKeyDefinition* definition, bool warning);
    void addTableWidget (XGenericStringToValueTable* table, bool warning);
    void addMessageWidget (XGenericMessageDescription* message, bool warning);
    void addPollingWidget (PollingSection& section, XGenericOutMessage* entry, bool warning);

    void addParameter (ParameterSection& section);
    void addTable();
    void addMessage (const XGenericMessageDescription* original);
    void addOutMessage (PollingSection& section);
    bool handleEntryButton (juce::Button* button);
    void deleteParameter (ParameterSection& section, int index);
    void deleteTable (int index);
    void deleteMessage (int index);
    void deletePollingEntry (PollingSection& section, int index);

    void chooseTransport (int itemId);
    void chooseFrameFormat (int itemId);
    void commitText (juce::TextEditor& box);
    void commitName (const juce::String& text);
    void commitPort (const juce::String& text, int stored, void (XGenericProtocolDescription::* setter) (int) noexcept);
    void commitFrameBytes (const juce::String& text, bool startBytes);
    void commitLength (const juce::String& text);

    void renumberEntries();
    void dropEntriesOfDeletedMessages();
    std::map<int, int> renumberParameters (ParameterSection& section);
    bool putIntoLibrary();

    int layoutParameters (ParameterSection& section, int top, int& right);
    int layoutTables (int top, int& right);
    int layoutMessages (int top, int& right);
    int layoutPolling (PollingSection& section, int top, bool shown, int& right);

    std::unique_ptr<XGenericProtocolDefinition> working;
    XDSPGenericParameterID testParameter;
    bool editable = false;
    bool layingOut = false;

    juce::Array<int> tableIds, messageIds;
    int highestTableId = 0;
    int highestMessageId = 0;

    // Section tops kept for paint.
    int transportTop = 0, framingTop = 0, tablesTop = 0, tablesBottom = 0, messagesTop = 0, messagesBottom = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsole3rdPartyProtocolDetailScreen)
};
