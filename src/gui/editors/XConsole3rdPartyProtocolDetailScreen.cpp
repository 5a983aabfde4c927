/*
 * Edits a working copy of a protocol definition and writes it back on save. Binding a protocol
 * builds a widget for each parameter, table, message and timed message; these point into the
 * working records, so they are deleted first. Widget, button and ID lists run in parallel, with
 * one index for the same entry. Adding or deleting an entry changes records and widgets together,
 * refills dependent choices and lays the screen out again. Saving renumbers the entries, puts a
 * clone into the library and has the custom XML written.
 */
#include "gui/editors/XConsole3rdPartyProtocolDetailScreen.h"
#include "gui/widgets/TextFitting.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XLeadingInteger.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "model/XDefinitionLibraryManager.h"

namespace
{
    using OutList = XGenericProtocolDescription::OutList;

    constexpr int invalidPortMessageRow = 143;
    constexpr int sectionLeft = 60;
    constexpr int minimumWidth = 1020;
    constexpr int textHeight = 20;
    const juce::Colour sectionFrame { 0xff8a96a3 };
    const juce::Colour sectionText { 0xff2a4a6a };

    const char* const keySectionText = "Parameter definition to uniquely identify each individual UI control object. "
                                       "Protocol layer will use this unique identity to pass value to and from UI.";
    const char* const deviceSectionText = "Parameter definition for each individual device. These device based "
                                          "parameters will be entered at device level and pass to all objects of this device.";
    const char* const tableSectionText = "String to Integer lookup table Definition - will convert the UI control "
                                         "object value to a string representation, and vice versa";
    const char* const messageSectionText = "Protocol Message Definition - Protocol consists of outgoing and incoming "
                                           "messages that can be associated with UI ob jects.";
    const char* const tcpStartText = "TCP Startup Message Definition - message that will be sent when a new TCP "
                                     "connection is created to connect to remote device.";
    const char* const tcpPeriodicText = "TCP Periodic Message Definition - message that will be sent periodically "
                                        "to remote device as long as the TCP connection is still connected";
    const char* const udpPeriodicText = "UDP Periodic Message Definition - message that will be sent periodically "
                                        "to remote device";

    juce::String hexText (const juce::MemoryBlock& bytes)
    {
        juce::String text;
        return XUtility::XformatHexBytes (static_cast<const juce::uint8*> (bytes.getData()),
                                          (juce::uint32) bytes.getSize(), text);
    }

    void setLabel (juce::Component& parent, juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (13.0f));
        label.setColour (juce::Label::textColourId, juce::Colour (XGUIBuilderBaseComponent::labelTextColour));
        parent.addAndMakeVisible (label);
    }

    // Placing a control also makes it visible. Code that wants it hidden, such as the add buttons
    // of a read-only protocol, must call setVisible after this and not before.
    void place (juce::Component& control, int x, int y, int width, int height = textHeight)
    {
        control.setBounds (x, y, width, height);
        control.setVisible (true);
    }

    /** The label above its control. */
    void placeWithLabel (juce::Label& label, juce::Component& control, int x, int y, int width)
    {
        place (label, x, y, width);
        place (control, x, y + textHeight, width);
    }

}

XConsole3rdPartyProtocolDetailScreen::XConsole3rdPartyProtocolDetailScreen()
{
    // The list value picks the record list that entries are added to and removed from, and the
    // kind decides whether an entry carries a start offset or a periodic time. Both must be set
    // before the first entry is added.
    tcpStart.list = OutList::tcpStart;
    tcpStart.kind = XGUIBuilderMessagePolling::startList;
    tcpStart.addButton.setButtonText ("Add TCP Startup Message");
    tcpPeriodic.list = OutList::tcpPeriodic;
    tcpPeriodic.kind = XGUIBuilderMessagePolling::periodicList;
    tcpPeriodic.addButton.setButtonText ("Add TCP Periodic Message");
    udpPeriodic.list = OutList::udpPeriodic;
    udpPeriodic.kind = XGUIBuilderMessagePolling::periodicList;
    udpPeriodic.addButton.setButtonText ("Add UDP Periodic Message");

    setLabel (*this, title, "Universal Protocol Builder - Protocol Editor");
    title.setFont (juce::Font (18.0f, juce::Font::bold));
    title.setJustificationType (juce::Justification::centred);

    const std::pair<juce::Label*, const char*> labels[] = {
        { &nameLabel, "Protocol Name" }, { &descriptionLabel, "Protocol Description" },
        { &manufacturerLabel, "Manufacturer" }, { &idLabel, "Protocol ID" },
        { &transportLabel, "Transport Type" }, { &remotePortLabel, "Remote Port #" },
        { &localPortLabel, "Local UDP Port #" }, { &needServerLabel, "Need UDP Server" },
        { &serverPortLabel, "Server Port #" }, { &keepConnectedLabel, "TCP Keep Connected" },
        { &frameLabel, "Message Frame Format" }, { &startBytesLabel, "Start Byte" },
        { &stopBytesLabel, "Stop Byte" }, { &lengthLabel, "Length" },
    };

    for (const auto& label : labels)
        setLabel (*this, *label.first, label.second);

    for (auto* box : { &nameBox, &descriptionBox, &manufacturerBox, &idBox, &remotePortBox, &localPortBox,
                       &serverPortBox, &startBytesBox, &stopBytesBox, &lengthBox })
    {
        box->addListener (this);
        addAndMakeVisible (*box);
    }

    // A ComboBox uses 0 for "nothing selected", so the items carry the transport constant plus 1.
    // chooseTransport and xshowProtocolValues count on the same shift.
    transport.addItem ("TCP", X_TRANSPORT_TCP + 1);
    transport.addItem ("UDP", X_TRANSPORT_UDP + 1);
    // xshowProtocolValues selects an item by frame type plus 1, so the item constants must keep
    // that distance to the frame types.
    frameFormat.addItem ("NONE", noFrameItem);
    frameFormat.addItem ("Start-Stop Byte", startStopItem);
    frameFormat.addItem ("Stop Byte Only", stopOnlyItem);
    frameFormat.addItem ("Fixed Length", fixedLengthItem);
    frameFormat.addItem ("Use IP Frame", ipFrameItem);

    for (auto* choice : { &transport, &frameFormat })
    {
        choice->addListener (this);
        addAndMakeVisible (*choice);
    }

    for (auto* toggle : { &needServerToggle, &keepConnectedToggle })
    {
        toggle->addListener (this);
        addAndMakeVisible (*toggle);
    }

    const std::pair<ParameterSection*, const char*> parameterSections[] = {
        { &keyParameters, "Control Object Parameter Name" }, { &deviceParameters, "Device Parameter Name" }
    };

    for (const auto& section : parameterSections)
    {
        setLabel (*this, section.first->nameHeader, section.second);
        setLabel (*this, section.first->typeHeader, "Data Type");
        setLabel (*this, section.first->defaultHeader, "Default Value");
    }

    for (auto* section : { &tcpStart, &tcpPeriodic, &udpPeriodic })
    {
        setLabel (*this, section->messageHeader, "Message ID");
        setLabel (*this, section->timeHeader, section == &tcpStart ? "Start Offset" : "Periodic Time");
        setLabel (*this, section->gapHeader, "Time Gap between messages");
    }

    for (auto* button : { &keyParameters.addButton, &deviceParameters.addButton, &addTableButton, &addMessageButton,
                          &tcpStart.addButton, &tcpPeriodic.addButton, &udpPeriodic.addButton })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    // A starting size; xupdateLayout works out the real one from the content once a protocol is
    // bound.
    setSize (minimumWidth, 400);
}

XConsole3rdPartyProtocolDetailScreen::~XConsole3rdPartyProtocolDetailScreen()
{
    // Done explicitly, so the widgets are gone before the working records they point to, whatever
    // the order of the members.
    xclearProtocol();
}

//==============================================================================
void XConsole3rdPartyProtocolDetailScreen::XsetProtocol (const XGenericProtocolDefinition& protocol, bool isEditable,
                                                          bool makeUniqueName)
{
    // The caller's definition is copied and stays as it is; edits reach the library through
    // XsaveProtocol.
    auto copy = std::make_unique<XGenericProtocolDefinition>();
    protocol.XcopyDefinition (*copy);

    // A protocol that is not custom is edited as a new custom one. With 41 as the highest custom
    // ID the copy gets 42. XsaveProtocol raises the highest ID once the library has accepted the
    // protocol.
    if (! copy->XisCustom())
    {
        copy->XsetCustom (true);
        copy->XsetID ((int) XGenericProtocolDefinition::XgetHighestCustomID() + 1);
    }

    takeWorkingDefinition (std::move (copy), isEditable, makeUniqueName);
}

void XConsole3rdPartyProtocolDetailScreen::XsetProtocol (std::unique_ptr<XGenericProtocolDefinition> protocol,
                                                          bool isEditable, bool makeUniqueName)
{
    // This overload takes ownership and keeps the ID and the custom flag as they are, so a
    // definition that is not custom is refused later, by XsaveProtocol.
    takeWorkingDefinition (std::move (protocol), isEditable, makeUniqueName);
}

void XConsole3rdPartyProtocolDetailScreen::takeWorkingDefinition (std::unique_ptr<XGenericProtocolDefinition> definition,
                                                                   bool isEditable, bool makeUniqueName)
{
    // Clearing comes before the null check, so a null definition leaves the screen with no
    // protocol bound. It also removes the old widgets before the assignment below deletes their
    // records.
    xclearProtocol();

    if (definition == nullptr)
        return;

    working = std::move (definition);
    // Must be set before the widgets are built: they receive the flag in their constructors, and
    // the copy and delete buttons are made only when it is true.
    editable = isEditable;

    if (makeUniqueName)
    {
        const auto& library = XDefinitionLibraryManager::XgetInstance();
        auto name = working->XgetName().isEmpty() ? juce::String ("NewProtocol") : working->XgetName();
        name = library.XgetUniqueGenericProtocolName (name);

        // The proposed name is tested against the registered names and a further one is asked for
        // until it is free. The description is then overwritten with the same name.
        while (library.XisGenericProtocolNameRegistered (name))
            name = library.XgetUniqueGenericProtocolName (name);

        working->XsetName (name);
        working->XsetDescription (name);
    }

    // The widgets come before the layout, which reads their sizes. The edit state comes last and
    // concerns the fixed controls, since the entry widgets were built with the flag.
    buildEntryWidgets();
    xrefreshTestParameterID();
    xshowProtocolValues();
    xupdateLayout();
    xapplyEditState();
}

void XConsole3rdPartyProtocolDetailScreen::xclearProtocol()
{
    // The widgets hold pointers into the working definition, so they are deleted before it is.
    clearEntryWidgets();
    working.reset();
    editable = false;
}

juce::TextButton& XConsole3rdPartyProtocolDetailScreen::addEntryButton (juce::OwnedArray<juce::TextButton>& buttons,
                                                                         const juce::String& text, bool warning)
{
    // The button's index in its list is what later identifies the entry, so a button must be added
    // in step with its widget. The warning colour marks entries added since the widgets were last
    // built: buildEntryWidgets passes false, the add methods pass true.
    auto* button = buttons.add (new juce::TextButton (text));

    if (warning)
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (XGUIBuilderMessage::deleteButtonColour));

    button->addListener (this);
    addAndMakeVisible (button);
    return *button;
}

void XConsole3rdPartyProtocolDetailScreen::addParameterWidget (ParameterSection& section,
                                                                XGenericParameterKeyDefinition* definition, bool warning)
{
    auto* widget = section.widgets.add (new XGUIBuilderParameterKey (definition, editable));
    widget->XaddBuilderListener (this);
    addAndMakeVisible (widget);
    // The highest ID seen is kept apart from the list, so that a new entry gets an unused one even
    // when the stored IDs have gaps or are out of order.
    section.highestId = juce::jmax (section.highestId, definition->getId());
    section.ids.add (definition->getId());

    // A read-only protocol gets no buttons, so the button list stays empty. The layout allows for
    // this by testing each button for null.
    if (editable)
        addEntryButton (section.deleteButtons, "Delete", warning);
}

void XConsole3rdPartyProtocolDetailScreen::addTableWidget (XGenericStringToValueTable* table, bool warning)
{
    auto* widget = tableWidgets.add (new XGUIBuilderStringLookupTable (table));
    widget->XaddBuilderListener (this);
    addAndMakeVisible (widget);
    highestTableId = juce::jmax (highestTableId, table->getTableId());
    tableIds.add (table->getTableId());

    if (editable)
        addEntryButton (tableDeleteButtons, "Delete Table", warning);
}

void XConsole3rdPartyProtocolDetailScreen::addMessageWidget (XGenericMessageDescription* message, bool warning)
{
    auto& protocol = description();
    // The lists and the test parameter are passed by address. They must outlive the widget and be
    // changed in place, which lets a refill of the choices see entries added or removed later.
    auto* widget = messageWidgets.add (new XGUIBuilderMessage (message, &testParameter,
                                                               &keyParameters.ids, &protocol.getKeyParameters(),
                                                               &deviceParameters.ids, &protocol.getDeviceParameters(),
                                                               &tableIds, editable));
    widget->XaddBuilderListener (this);
    addAndMakeVisible (widget);
    highestMessageId = juce::jmax (highestMessageId, message->getId());
    messageIds.add (message->getId());

    if (editable)
    {
        // Over the message's frame, so they go in front of it.
        addEntryButton (messageCopyButtons, "Copy Message", false).toFront (false);
        addEntryButton (messageDeleteButtons, "Delete Message", warning).toFront (false);
    }
}

void XConsole3rdPartyProtocolDetailScreen::addPollingWidget (PollingSection& section, XGenericOutMessage* entry, bool warning)
{
    // The timed entry's choices come from the message widgets and their IDs, so buildEntryWidgets
    // creates the messages before any of these.
    auto* widget = section.widgets.add (new XGUIBuilderMessagePolling (entry, section.kind, &messageWidgets,
                                                                      &messageIds, editable));
    widget->XaddBuilderListener (this);
    addAndMakeVisible (widget);

    if (editable)
        addEntryButton (section.deleteButtons, "Delete", warning);
}

void XConsole3rdPartyProtocolDetailScreen::buildEntryWidgets()
{
    auto& protocol = description();

    for (auto* definition : protocol.getKeyParameters())
        addParameterWidget (keyParameters, definition, false);

    for (auto* definition : protocol.getDeviceParameters())
        addParameterWidget (deviceParameters, definition, false);

    for (const auto& table : protocol.getStringTables())
        addTableWidget (table.second.get(), false);

    for (const auto& message : protocol.getMessages())
        addMessageWidget (message.second.get(), false);

    const std::pair<PollingSection*, const juce::OwnedArray<XGenericOutMessage>*> lists[] = {
        { &tcpStart, &protocol.getTcpStartMessages() }, { &tcpPeriodic, &protocol.getTcpPeriodicMessages() },
        { &udpPeriodic, &protocol.getUdpPeriodicMessages() }
    };

    // Both TCP lists and the UDP list get widgets whatever the transport is. The layout decides
    // which are shown, so switching the transport needs no rebuild.
    for (const auto& [section, entries] : lists)
        for (auto* entry : *entries)
            addPollingWidget (*section, entry, false);
}

void XConsole3rdPartyProtocolDetailScreen::clearEntryWidgets()
{
    // The polling widgets read the message widgets, which read the lists below.
    for (auto* section : { &tcpStart, &tcpPeriodic, &udpPeriodic })
    {
        section->widgets.clear();
        section->deleteButtons.clear();
    }

    messageWidgets.clear();
    messageCopyButtons.clear();
    messageDeleteButtons.clear();
    tableWidgets.clear();
    tableDeleteButtons.clear();

    for (auto* section : { &keyParameters, &deviceParameters })
    {
        section->widgets.clear();
        section->deleteButtons.clear();
        section->ids.clear();
        section->highestId = -1;
    }

    tableIds.clear();
    messageIds.clear();
    // Parameters restart from -1, tables and messages from 0. On an empty protocol the first added
    // parameter therefore gets ID 0, the first table or message ID 1.
    highestTableId = 0;
    highestMessageId = 0;
}

//==============================================================================
void XConsole3rdPartyProtocolDetailScreen::xshowProtocolValues()
{
    if (working == nullptr)
        return;

    const auto& protocol = description();
    // Texts and choices are set without notification, so showing stored values does not come back
    // as an edit. The boxes always take what the records hold, which also undoes an input that was
    // refused.
    nameBox.setText (working->XgetName(), false);
    descriptionBox.setText (working->XgetDescription(), false);
    manufacturerBox.setText (working->XgetManufacturer(), false);
    idBox.setText (juce::String (working->XgetID()), false);
    transport.setSelectedId (protocol.getTransport() + 1, juce::dontSendNotification);
    remotePortBox.setText (juce::String (protocol.getRemotePort()), false);
    localPortBox.setText (juce::String (protocol.getLocalUdpPort()), false);
    needServerToggle.setToggleState (protocol.needsUdpServer(), juce::dontSendNotification);
    serverPortBox.setText (juce::String (protocol.getUdpServerPort()), false);
    keepConnectedToggle.setToggleState (protocol.keepsTcpConnection(), juce::dontSendNotification);
    frameFormat.setSelectedId (protocol.getFrameType() + 1, juce::dontSendNotification);
    startBytesBox.setText (hexText (protocol.getStartBytes()), false);
    stopBytesBox.setText (hexText (protocol.getStopBytes()), false);
    lengthBox.setText (juce::String (protocol.getFixedLength()), false);
}

void XConsole3rdPartyProtocolDetailScreen::xapplyEditState()
{
    const auto colour = [] (bool enabled)
    {
        return juce::Colour (enabled ? XGUIBuilderBaseComponent::enabledBoxColour : XGUIBuilderBaseComponent::disabledBoxColour);
    };

    for (juce::Component* control : std::initializer_list<juce::Component*> {
             &nameBox, &descriptionBox, &manufacturerBox, &transport, &remotePortBox, &localPortBox,
             &needServerToggle, &serverPortBox, &keepConnectedToggle, &frameFormat, &startBytesBox,
             &stopBytesBox, &lengthBox })
    {
        control->setEnabled (editable);
        // Both colour IDs are set on each control, whatever its type; one that the control does
        // not use has no effect on it.
        control->setColour (juce::TextEditor::backgroundColourId, colour (editable));
        control->setColour (juce::ComboBox::backgroundColourId, colour (editable));
    }

    // The ID is never typed in, so its box stays disabled even when the protocol is editable.
    idBox.setEnabled (false);
    idBox.setColour (juce::TextEditor::backgroundColourId, colour (false));
}

void XConsole3rdPartyProtocolDetailScreen::xrefreshTestParameterID()
{
    // Builds the shared test parameter anew from the current definitions. It must follow each
    // change to the parameters, because the message widgets hold its address.
    if (working != nullptr)
        XinitializeParameterID (description(), testParameter);
}

int XConsole3rdPartyProtocolDetailScreen::xfirstOutgoingMessageID() const
{
    for (auto* widget : messageWidgets)
        if (auto* message = widget->XgetMessageRecord(); message != nullptr && message->getDirection() == XGenericMessageDescription::outgoing)
            return message->getId();

    // With no outgoing message the result is 0. New messages are numbered from 1, so an entry left
    // with 0 normally matches no message and is dropped when saving.
    return 0;
}

void XConsole3rdPartyProtocolDetailScreen::xrefreshMessageChoices()
{
    for (auto* section : { &tcpStart, &tcpPeriodic, &udpPeriodic })
        for (auto* widget : section->widgets)
            widget->XfillMessageChoices();
}

void XConsole3rdPartyProtocolDetailScreen::xrefreshFieldTableChoices()
{
    for (auto* message : messageWidgets)
        for (auto* field : message->getFieldEditors())
            field->XfillLookupTableChoices();
}

void XConsole3rdPartyProtocolDetailScreen::xrefreshFieldDeviceChoices()
{
    for (auto* message : messageWidgets)
        for (auto* field : message->getFieldEditors())
            field->XfillDeviceParameterChoices();
}

void XConsole3rdPartyProtocolDetailScreen::xrefreshFieldKeyChoices()
{
    for (auto* message : messageWidgets)
    {
        // Key parameters are referred to in two places, the fields and the processing editors, and
        // both must hear of a change.
        for (auto* field : message->getFieldEditors())
            field->XfillKeyParameterChoices();

        for (auto* processing : message->getProcessingEditors())
            processing->XparameterKeysChanged();
    }
}

//==============================================================================
void XConsole3rdPartyProtocolDetailScreen::XcomponentSizeChanged()
{
    // An entry widget that grew or shrank moves everything below it, so the whole screen is laid
    // out again. Reports that arrive during a layout are ignored by the layingOut flag.
    xupdateLayout();
}

void XConsole3rdPartyProtocolDetailScreen::XparameterKeyDefinitionChanged()
{
    // The notification does not say which definition changed or whether it is a key or a device
    // parameter, so all three kinds of choices are refilled.
    xrefreshFieldKeyChoices();
    xrefreshFieldDeviceChoices();
    xrefreshFieldTableChoices();
}

void XConsole3rdPartyProtocolDetailScreen::XparameterKeyValueChanged()
{
    xrefreshTestParameterID();
}

//==============================================================================
void XConsole3rdPartyProtocolDetailScreen::chooseTransport (int itemId)
{
    auto& protocol = description();

    if (itemId == X_TRANSPORT_TCP + 1)
    {
        // Choosing TCP resets the settings used with UDP alone, and choosing UDP switches off the
        // kept connection. Going from UDP to TCP and back therefore leaves the local and server
        // ports at 0.
        protocol.setTransport (X_TRANSPORT_TCP);
        protocol.setLocalUdpPort (0);
        protocol.setUdpServerPort (0);
        protocol.setNeedsUdpServer (false);
    }
    else if (itemId == X_TRANSPORT_UDP + 1)
    {
        protocol.setTransport (X_TRANSPORT_UDP);
        protocol.setKeepsTcpConnection (false);
    }
}

void XConsole3rdPartyProtocolDetailScreen::chooseFrameFormat (int itemId)
{
    auto& protocol = description();

    switch (itemId)
    {
        case noFrameItem:      protocol.XsetFrameTypeNone(); break;
        case startStopItem:    protocol.XsetFrameTypeStartStop(); break;
        case stopOnlyItem:     protocol.XsetFrameTypeStopOnly(); break;
        case fixedLengthItem:  protocol.XsetFrameTypeFixedLength(); break;
        case ipFrameItem:      protocol.XsetFrameTypeIPFrame(); break;
        default:               break;
    }
}

void XConsole3rdPartyProtocolDetailScreen::comboBoxChanged (juce::ComboBox* choice)
{
    if (working == nullptr || ! editable)
        return;

    if (choice == &transport)
        chooseTransport (transport.getSelectedId());
    else if (choice == &frameFormat)
        chooseFrameFormat (frameFormat.getSelectedId());

    // The choice may have reset other values and changes which boxes belong on the screen, so the
    // values are shown again and the layout is redone.
    xshowProtocolValues();
    xupdateLayout();
}

//==============================================================================
void XConsole3rdPartyProtocolDetailScreen::buttonClicked (juce::Button* button)
{
    // Without a protocol there are no records to change, and description() must not be used. A
    // read-only protocol ignores clicks here as well.
    if (working == nullptr || ! editable)
        return;

    if (button == &keepConnectedToggle)
        description().setKeepsTcpConnection (keepConnectedToggle.getToggleState());
    else if (button == &needServerToggle)
        description().setNeedsUdpServer (needServerToggle.getToggleState());
    else if (button == &keyParameters.addButton)
        addParameter (keyParameters);
    else if (button == &deviceParameters.addButton)
        addParameter (deviceParameters);
    else if (button == &addTableButton)
        addTable();
    else if (button == &addMessageButton)
        addMessage (nullptr);
    else if (button == &tcpStart.addButton)
        addOutMessage (tcpStart);
    else if (button == &tcpPeriodic.addButton)
        addOutMessage (tcpPeriodic);
    else if (button == &udpPeriodic.addButton)
        addOutMessage (udpPeriodic);
    else if (! handleEntryButton (button))
        return;

    // Reached after any handled click, including the toggles: the server port box, for example,
    // appears and disappears with the "Need UDP Server" toggle.
    xupdateLayout();
}

void XConsole3rdPartyProtocolDetailScreen::addParameter (ParameterSection& section)
{
    const bool isKey = &section == &keyParameters;
    auto& protocol = description();
    auto* definition = isKey ? protocol.addKeyParameter() : protocol.addDeviceParameter();
    // IDs count from 0 and names from 1, so ID 0 becomes "Parameter 1". Deleting the last
    // parameter does not lower highestId, so its ID is not given out again before the widgets are
    // rebuilt.
    definition->setId (section.highestId + 1);
    definition->setDataType (X_STRING);
    definition->setName ("Parameter " + juce::String (definition->getId() + 1));
    definition->XsetDefault ("0");
    addParameterWidget (section, definition, true);

    // The test parameter has to know the new definition before the fields are refilled.
    xrefreshTestParameterID();

    if (isKey)
        xrefreshFieldKeyChoices();
    else
        xrefreshFieldDeviceChoices();
}

void XConsole3rdPartyProtocolDetailScreen::addTable()
{
    // The description may decline and return null; then no widget is made and nothing changes on
    // the screen.
    if (auto* table = description().addStringTable (highestTableId + 1))
    {
        addTableWidget (table, true);
        xrefreshFieldTableChoices();
    }
}

void XConsole3rdPartyProtocolDetailScreen::addMessage (const XGenericMessageDescription* original)
{
    // With an original this makes a copy of it, without one an empty message. The copy is marked
    // in its name and description.
    auto message = std::make_unique<XGenericMessageDescription>();
    const int id = highestMessageId + 1;

    if (original != nullptr)
    {
        original->XcopyTo (message.get());
        message->setName (original->getName() + " (copy)");
        message->setDescription (original->getDescription() + " (copy)");
    }
    else
    {
        message->setName ("New Message " + juce::String (id));
        message->setDescription ("New Description " + juce::String (id));
    }

    // Set after the copying, so the new message cannot end up with the original's ID.
    message->setId (id);

    // The record moves into the description, and the widget is built on the pointer that comes
    // back, not on the local variable, which is empty by now.
    if (auto* added = description().addMessage (std::move (message)))
    {
        addMessageWidget (added, true);
        xrefreshMessageChoices();
    }
}

void XConsole3rdPartyProtocolDetailScreen::addOutMessage (PollingSection& section)
{
    auto* entry = description().addOutMessage (section.list);
    // A new entry starts with the first outgoing message on the screen, so it is usable at once
    // when there is one.
    entry->setMessageId (xfirstOutgoingMessageID());

    if (section.kind == XGUIBuilderMessagePolling::startList)
    {
        entry->setStartOffset (0);
    }
    else
    {
        entry->setPeriodicTime (1000);
    }

    entry->setSendGap (50);
    addPollingWidget (section, entry, true);
}

bool XConsole3rdPartyProtocolDetailScreen::handleEntryButton (juce::Button* button)
{
    const auto indexIn = [button] (const juce::OwnedArray<juce::TextButton>& buttons)
    {
        // Only the pointer is compared, so a button that is in none of the lists gives -1 and the
        // search goes on.
        return buttons.indexOf (static_cast<juce::TextButton*> (button));
    };

    for (auto* section : { &keyParameters, &deviceParameters })
        if (const int index = indexIn (section->deleteButtons); index >= 0)
            return deleteParameter (*section, index), true;

    if (const int index = indexIn (tableDeleteButtons); index >= 0)
        return deleteTable (index), true;

    if (const int index = indexIn (messageCopyButtons); index >= 0)
        return addMessage (messageWidgets[index]->XgetMessageRecord()), true;

    if (const int index = indexIn (messageDeleteButtons); index >= 0)
        return deleteMessage (index), true;

    for (auto* section : { &tcpStart, &tcpPeriodic, &udpPeriodic })
        if (const int index = indexIn (section->deleteButtons); index >= 0)
            return deletePollingEntry (*section, index), true;

    return false;
}

void XConsole3rdPartyProtocolDetailScreen::deleteParameter (ParameterSection& section, int index)
{
    const bool isKey = &section == &keyParameters;
    // The record is taken from the widget first, as it cannot be reached once the widget is gone.
    // The widget is then deleted before its record, so it never points to a deleted one.
    auto* definition = section.widgets[index]->XgetParameterRecord();
    section.widgets.remove (index);
    // The button is the one being clicked; a button copes with being deleted from its own callback.
    section.deleteButtons.remove (index);
    // Widget, button and ID leave at the same index; if one were skipped, each later entry would
    // be paired with its neighbour's data.
    section.ids.remove (index);

    if (isKey)
        description().removeKeyParameter (definition);
    else
        description().removeDeviceParameter (definition);

    xrefreshTestParameterID();

    if (isKey)
        xrefreshFieldKeyChoices();
    else
        xrefreshFieldDeviceChoices();
}

void XConsole3rdPartyProtocolDetailScreen::deleteTable (int index)
{
    // The ID is read before the lists shrink, since afterwards the same index belongs to the next
    // table.
    const int id = tableIds[index];
    tableWidgets.remove (index);
    tableDeleteButtons.remove (index);
    tableIds.remove (index);
    description().removeStringTable (id);
    xrefreshFieldTableChoices();
}

void XConsole3rdPartyProtocolDetailScreen::deleteMessage (int index)
{
    const int id = messageIds[index];
    messageWidgets.remove (index);
    messageCopyButtons.remove (index);
    messageDeleteButtons.remove (index);
    messageIds.remove (index);
    // Timed entries that name this message stay for now. They are removed in
    // dropEntriesOfDeletedMessages when the protocol is saved.
    description().removeMessage (id);
    xrefreshMessageChoices();
}

void XConsole3rdPartyProtocolDetailScreen::deletePollingEntry (PollingSection& section, int index)
{
    // As with the parameters, the record is fetched before its widget goes and removed from the
    // description last.
    auto* entry = section.widgets[index]->XgetOutMessageRecord();
    section.widgets.remove (index);
    section.deleteButtons.remove (index);
    description().removeOutMessage (section.list, entry);
}

//==============================================================================
void XConsole3rdPartyProtocolDetailScreen::commitName (const juce::String& text)
{
    // Leaving the box commits its text even when nothing was typed. An unchanged name returns
    // here, so a protocol that the library already knows does not trigger the duplicate warning by
    // its own name.
    if (text == working->XgetName())
        return;

    if (XDefinitionLibraryManager::XgetInstance().XisGenericProtocolNameUsed (text))
        XshowWarningOkCancelBox ("Duplicate Protocol name detected. Please select a different name");
    else
        working->XsetName (text);
}

void XConsole3rdPartyProtocolDetailScreen::commitPort (const juce::String& text, int stored,
                                                        void (XGenericProtocolDescription::* setter) (int) noexcept)
{
    // The range is 1 to 65535. A value outside it is refused with a message unless it equals the
    // stored one: a port that is still 0 can be left untouched without a warning, while 70000
    // brings one up.
    const int port = XUtility::XreadLeadingInteger (text);

    if (port >= 1 && port <= 65535)
        (description().*setter) (port);
    else if (port != stored)
        XshowWarningOkCancelBox (XTextLookup::XgetInstance().XgetMessageText (invalidPortMessageRow));
}

void XConsole3rdPartyProtocolDetailScreen::commitFrameBytes (const juce::String& text, bool startBytes)
{
    juce::String message;
    auto& protocol = description();

    // The text is checked first, and the setter runs only when it passed. Either step may refuse,
    // and the message shown is the one filled in by the step that did.
    const bool stored = XGenericProtocolDescription::XcheckHexByteText (text, message)
                     && (startBytes ? protocol.XsetStartBytes (text, message) : protocol.XsetStopBytes (text, message));

    if (! stored)
        XshowWarningOkCancelBox (message);
}

void XConsole3rdPartyProtocolDetailScreen::commitLength (const juce::String& text)
{
    const int length = XUtility::XreadLeadingInteger (text);

    // Zero is refused along with negative numbers; the stored length then stays.
    if (length > 0)
        description().setFixedLength (length);
    else
        XshowWarningOkCancelBox ("Message length cannot be less than 0");
}

void XConsole3rdPartyProtocolDetailScreen::commitText (juce::TextEditor& box)
{
    if (working == nullptr || ! editable)
        return;

    const auto text = box.getText();
    auto& protocol = description();

    // The box is recognised by its address. A box missing from this chain would not be stored, and
    // the refresh below would put the old value back.
    if (&box == &nameBox)                 commitName (text);
    else if (&box == &descriptionBox)     working->XsetDescription (text);
    else if (&box == &manufacturerBox)    working->XsetManufacturer (text);
    else if (&box == &remotePortBox)      commitPort (text, protocol.getRemotePort(), &XGenericProtocolDescription::setRemotePort);
    else if (&box == &localPortBox)       commitPort (text, protocol.getLocalUdpPort(), &XGenericProtocolDescription::setLocalUdpPort);
    else if (&box == &serverPortBox)      commitPort (text, protocol.getUdpServerPort(), &XGenericProtocolDescription::setUdpServerPort);
    else if (&box == &startBytesBox)      commitFrameBytes (text, true);
    else if (&box == &stopBytesBox)       commitFrameBytes (text, false);
    else if (&box == &lengthBox)          commitLength (text);

    // Runs after success and refusal alike. A refused text returns to the stored value, and an
    // accepted one appears in its stored form, such as bytes in the common hex format.
    xshowProtocolValues();
}

// Return commits without leaving the box, so the same text can arrive again when the focus goes.
// Unchanged names pass without a message the second time.
void XConsole3rdPartyProtocolDetailScreen::textEditorReturnKeyPressed (juce::TextEditor& box)  { commitText (box); }
void XConsole3rdPartyProtocolDetailScreen::textEditorFocusLost (juce::TextEditor& box)         { commitText (box); }
// Escape commits nothing and shows the stored values in all the boxes.
void XConsole3rdPartyProtocolDetailScreen::textEditorEscapeKeyPressed (juce::TextEditor&)      { xshowProtocolValues(); }

//==============================================================================
bool XConsole3rdPartyProtocolDetailScreen::XsaveProtocol()
{
    if (working == nullptr)
        return false;

    // Renumbering changes the working records themselves and rebuilds the widgets, and it does so
    // before the checks below. The new IDs therefore remain even when the save is then refused.
    renumberEntries();

    if (! working->XisCustom())
    {
        XshowInformationBox ("Not able to save non-custom protocol!");
        return false;
    }

    if (! putIntoLibrary())
        return false;

    // Raised only after the library has taken the protocol, so a refused one does not use up its
    // ID.
    XGenericProtocolDefinition::XraiseHighestCustomID ((juce::uint32) working->XgetID());

    // The library in memory already holds the new version here. A false result from this step is
    // about the custom XML file; the replacement is not undone.
    if (! XDefinitionLibraryManager::XgetInstance().XupdateCustomGenericProtocolXML())
    {
        XshowWarningOkCancelBox ("Error saving custom XML file");
        return false;
    }

    XshowInformationBox ("Protocol saved successfully!");
    return true;
}

bool XConsole3rdPartyProtocolDetailScreen::putIntoLibrary()
{
    std::unique_ptr<XObjectDefinition> clone = std::make_unique<XGenericProtocolDefinition>();
    // The library gets a clone and the screen keeps its own copy, so editing can go on after a
    // save without changing what the library holds.
    working->XcopyDefinition (*clone);
    const int id = working->XgetID();

    if (XDefinitionLibraryManager::XgetInstance().XreplaceDefinition (id, clone, XDefinitionLibraryManager::XkindGenericProtocol))
        return true;

    XshowInformationBox ("Not able to replace old protocol ID :" + juce::String (id));
    return false;
}

// Numbers the parameters by their position on the screen and returns which old ID became which new
// one. IDs 0, 2 and 5 become 0, 1 and 2, with the map 0 to 0, 2 to 1 and 5 to 2.
std::map<int, int> XConsole3rdPartyProtocolDetailScreen::renumberParameters (ParameterSection& section)
{
    std::map<int, int> oldToNew;

    for (int i = 0; i < section.widgets.size(); ++i)
    {
        auto* definition = section.widgets[i]->XgetParameterRecord();
        // The old ID must be noted before setId overwrites it on the next line.
        oldToNew[definition->getId()] = i;
        definition->setId (i);
    }

    return oldToNew;
}

void XConsole3rdPartyProtocolDetailScreen::dropEntriesOfDeletedMessages()
{
    for (auto* section : { &tcpStart, &tcpPeriodic, &udpPeriodic })
    {
        // Counting down keeps the indexes still to be visited valid while entries are removed.
        for (int i = section->widgets.size(); --i >= 0;)
        {
            auto* entry = section->widgets[i]->XgetOutMessageRecord();

            if (messageIds.contains (entry->getMessageId()))
                continue;

            section->widgets.remove (i);
            section->deleteButtons.remove (i);
            // The entry belongs to the description, so the pointer still holds after its widget
            // has been deleted above.
            description().removeOutMessage (section->list, entry);
        }
    }
}

void XConsole3rdPartyProtocolDetailScreen::renumberEntries()
{
    // Entries naming a deleted message would name another one once the messages are renumbered.
    dropEntriesOfDeletedMessages();

    const auto keyMap = renumberParameters (keyParameters);
    const auto deviceMap = renumberParameters (deviceParameters);

    for (auto* message : messageWidgets)
    {
        // The messages refer to parameters by ID. Without the maps, a reference to ID 2 would miss
        // its parameter once that one has become 1.
        message->XremapKeyParameters (keyMap);
        message->XremapDeviceParameters (deviceMap);
    }

    // Fields name their string tables by id, so they follow the tables' new ids. LOOKUP_TABLE
    // names a value table, whose ids stay.
    std::map<int, int> tableMap;

    for (int i = 0; i < tableWidgets.size(); ++i)
    {
        auto* table = tableWidgets[i]->XgetTableRecord();
        // Tables are numbered from 0 by position. The map is completed before any field is
        // changed, because a field may refer to any of the tables.
        tableMap[table->getTableId()] = i;
        table->setTableId (i);
    }

    std::map<int, int> messageMap;

    for (int i = 0; i < messageWidgets.size(); ++i)
    {
        auto* message = messageWidgets[i]->XgetMessageRecord();
        // Messages are numbered from 1, unlike parameters and tables: IDs 1, 3 and 4 become 1, 2
        // and 3.
        messageMap[message->getId()] = i + 1;
        message->setId (i + 1);
        messageWidgets[i]->XrenumberFields();

        for (auto* field : message->getFields())
            if (auto found = tableMap.find (field->getStringLookupTable()); found != tableMap.end())
                field->setStringLookupTable (found->second);
    }

    for (auto* section : { &tcpStart, &tcpPeriodic, &udpPeriodic })
        for (auto* widget : section->widgets)
            widget->XremapMessageID (messageMap);

    // Tables and messages are kept under their IDs, and the loops above changed the IDs in the
    // records alone. The description must be brought in line before the widgets are built from it
    // again.
    description().relinkByCurrentIds();

    // The widgets show ids; build them again from the renumbered records.
    clearEntryWidgets();
    // Building anew also sets the highest IDs to the renumbered values and returns the buttons of
    // newly added entries to the normal colour.
    buildEntryWidgets();
    xrefreshTestParameterID();
    xshowProtocolValues();
    xupdateLayout();
}

//==============================================================================
int XConsole3rdPartyProtocolDetailScreen::layoutParameters (ParameterSection& section, int top, int& right)
{
    // The section's top and bottom are kept for paint, which draws the frame around them. The
    // right edge is a running maximum shared by all sections, from which xupdateLayout derives the
    // screen width.
    section.top = top;
    const int firstRow = top + textHeight + 5;
    place (section.addButton, sectionLeft, firstRow, 40);
    section.addButton.setVisible (editable);
    place (section.nameHeader, 120, firstRow, 210);
    place (section.typeHeader, 340, firstRow, 140);
    place (section.defaultHeader, 500, firstRow, 200);

    int y = firstRow + 25;

    for (int i = 0; i < section.widgets.size(); ++i)
    {
        section.widgets[i]->setTopLeftPosition (sectionLeft, y);

        // The index yields null for a read-only protocol, which has no delete buttons.
        if (auto* button = section.deleteButtons[i])
            place (*button, 720, y, 60);

        y += 25;
    }

    right = juce::jmax (right, 780);
    // With top at 300 and two parameters, the headings are at 325, the rows at 350 and 375 and the
    // bottom at 325 + 50 + 30 = 405.
    section.bottom = firstRow + section.widgets.size() * 25 + 30;
    return section.bottom;
}

int XConsole3rdPartyProtocolDetailScreen::layoutTables (int top, int& right)
{
    tablesTop = top;
    const int firstRow = top + textHeight + 5;
    place (addTableButton, sectionLeft, firstRow, 170, 25);
    addTableButton.setVisible (editable);
    int y = firstRow + 35;

    for (int i = 0; i < tableWidgets.size(); ++i)
    {
        auto* widget = tableWidgets[i];
        widget->setTopLeftPosition (sectionLeft, y);

        if (auto* button = tableDeleteButtons[i])
            place (*button, widget->getWidth() + 70, y + 20, 100, 25);

        right = juce::jmax (right, widget->getWidth() + 170);
        y += widget->getHeight() + 10;
    }

    tablesBottom = y;
    return y;
}

int XConsole3rdPartyProtocolDetailScreen::layoutMessages (int top, int& right)
{
    messagesTop = top;
    const int firstRow = top + textHeight + 5;
    place (addMessageButton, sectionLeft, firstRow, 100, 25);
    addMessageButton.setVisible (editable);
    int y = firstRow + 35;

    for (int i = 0; i < messageWidgets.size(); ++i)
    {
        auto* widget = messageWidgets[i];
        widget->setTopLeftPosition (sectionLeft, y);

        if (auto* button = messageCopyButtons[i])
            place (*button, widget->getWidth() - 160, y + 20, 100, 25);

        if (auto* button = messageDeleteButtons[i])
            place (*button, widget->getWidth() - 50, y + 20, 100, 25);

        right = juce::jmax (right, widget->getRight());
        y += widget->getHeight() + 10;
    }

    messagesBottom = y;
    return y;
}

int XConsole3rdPartyProtocolDetailScreen::layoutPolling (PollingSection& section, int top, bool shown, int& right)
{
    section.top = top;
    section.addButton.setVisible (shown && editable);

    for (auto* control : std::initializer_list<juce::Component*> { &section.messageHeader, &section.timeHeader, &section.gapHeader })
        control->setVisible (shown && ! section.widgets.isEmpty());

    for (auto* widget : section.widgets)
        widget->setVisible (shown);

    for (auto* button : section.deleteButtons)
        button->setVisible (shown);

    // A section of the other transport takes no height: top and bottom are equal and the next
    // section starts at the same place. Its entries are hidden, not deleted.
    if (! shown)
    {
        section.bottom = top;
        return top;
    }

    int y = top + textHeight + 5;
    place (section.addButton, sectionLeft, y, 200, 25);
    section.addButton.setVisible (editable);
    y += 30;

    // The column headings take up a row only when there are entries below them.
    if (! section.widgets.isEmpty())
    {
        place (section.messageHeader, sectionLeft, y, 120);
        place (section.timeHeader, 200, y, 100);
        place (section.gapHeader, 320, y, 150);
        y += 20;
    }

    for (int i = 0; i < section.widgets.size(); ++i)
    {
        auto* widget = section.widgets[i];
        widget->setTopLeftPosition (sectionLeft, y);

        if (auto* button = section.deleteButtons[i])
            place (*button, widget->getRight(), y, 100);

        right = juce::jmax (right, widget->getRight() + 100);
        y += widget->getHeight() + 3;
    }

    section.bottom = y + 5;
    return section.bottom;
}

void XConsole3rdPartyProtocolDetailScreen::xupdateLayout()
{
    // Moving or resizing children can report back through XcomponentSizeChanged, which calls this
    // method again. The flag ends that inner call, and the setter restores it on leaving.
    if (layingOut || working == nullptr)
        return;

    const juce::ScopedValueSetter<bool> inLayout (layingOut, true);
    const auto& protocol = description();
    const bool udp = protocol.getTransport() == X_TRANSPORT_UDP;
    int right = 0;

    place (title, 0, 5, getWidth(), 30);
    placeWithLabel (nameLabel, nameBox, 40, 45, 300);
    placeWithLabel (descriptionLabel, descriptionBox, 360, 45, 300);
    placeWithLabel (manufacturerLabel, manufacturerBox, 680, 45, 180);
    placeWithLabel (idLabel, idBox, 880, 45, 80);

    transportTop = 100;
    const int transportRow = transportTop + textHeight + 5;
    placeWithLabel (transportLabel, transport, sectionLeft, transportRow, 120);
    placeWithLabel (remotePortLabel, remotePortBox, 200, transportRow, 80);

    // All the transport-dependent controls are hidden first; placing one makes it visible again,
    // so the branches below name just those that are needed.
    for (auto* control : std::initializer_list<juce::Component*> {
             &localPortLabel, &localPortBox, &needServerLabel, &needServerToggle, &serverPortLabel, &serverPortBox,
             &keepConnectedLabel, &keepConnectedToggle })
        control->setVisible (false);

    if (udp)
    {
        placeWithLabel (localPortLabel, localPortBox, 300, transportRow, 90);
        placeWithLabel (needServerLabel, needServerToggle, 400, transportRow, 100);

        if (protocol.needsUdpServer())
            placeWithLabel (serverPortLabel, serverPortBox, 510, transportRow, 90);
    }
    else
    {
        placeWithLabel (keepConnectedLabel, keepConnectedToggle, 300, transportRow, 150);
    }

    framingTop = transportRow + 60;
    const int framingRow = framingTop + textHeight + 5;
    placeWithLabel (frameLabel, frameFormat, sectionLeft, framingRow, 140);
    const int frame = protocol.getFrameType();
    int x = 220;

    const std::tuple<juce::Label*, juce::Component*, bool> frameBoxes[] = {
        { &startBytesLabel, &startBytesBox, frame == X_START_STOP_BYTE },
        { &stopBytesLabel, &stopBytesBox, frame == X_START_STOP_BYTE || frame == X_STOP_BYTE_ONLY },
        { &lengthLabel, &lengthBox, frame == X_FIXED_LENGTH },
    };

    // Only shown boxes move x along, so they close up to the left: with start and stop bytes they
    // stand at 220 and 320, with the stop byte alone it stands at 220.
    for (const auto& [label, box, shown] : frameBoxes)
    {
        label->setVisible (shown);
        box->setVisible (shown);

        if (shown)
        {
            placeWithLabel (*label, *box, x, framingRow, 90);
            x += 100;
        }
    }

    // Each section returns its bottom, and the next one starts from there. The timed sections
    // follow without extra space, so the hidden ones leave no gap.
    int y = framingRow + 70;
    y = layoutParameters (keyParameters, y, right) + 10;
    y = layoutParameters (deviceParameters, y, right) + 10;
    y = layoutTables (y, right) + 20;
    y = layoutMessages (y, right) + 20;
    y = layoutPolling (tcpStart, y, ! udp, right);
    y = layoutPolling (tcpPeriodic, y, ! udp, right);
    y = layoutPolling (udpPeriodic, y, udp, right);

    // The current width is one of the candidates, so the screen widens with its content but does
    // not narrow again here. A right edge of 1100 gives 1130, and removing that wide entry leaves
    // it at 1130.
    const int width = juce::jmax (minimumWidth, getWidth(), right + 30);
    setSize (width, y + 20);
    // The title was placed with the old width above, so it is centred again over the final one.
    title.setBounds (0, 5, width, 30);
    // setSize does nothing when the size is unchanged, yet the section frames may have moved
    // within it.
    repaint();
}

void XConsole3rdPartyProtocolDetailScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffdfe4e9));

    if (working == nullptr)
        return;

    const bool udp = description().getTransport() == X_TRANSPORT_UDP;
    const int width = getWidth() - 40;

    // Frames use the positions stored by the last xupdateLayout, so a change of content needs a
    // layout before it is painted correctly.
    const auto drawSection = [&g, width] (const juce::String& text, int top, int bottom)
    {
        g.setColour (sectionFrame);
        g.drawRoundedRectangle (juce::Rectangle<int> (20, top, width, bottom - top).toFloat(), 5.0f, 1.0f);
        g.setColour (sectionText);
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        TextFitting::draw (g, text, { 30, top + 2, width - 20, textHeight }, juce::Justification::centredLeft, 1);
    };

    // The transport and framing sections store no bottom of their own; each ends 10 above the next
    // one's top. With the transport at 100 and the framing at 185, the first frame runs from 100
    // to 175.
    drawSection ("Network Transport", transportTop, framingTop - 10);
    drawSection ("Network Packet Framing", framingTop, keyParameters.top - 10);
    drawSection (keySectionText, keyParameters.top, keyParameters.bottom);
    drawSection (deviceSectionText, deviceParameters.top, deviceParameters.bottom);
    drawSection (tableSectionText, tablesTop, tablesBottom);
    drawSection (messageSectionText, messagesTop, messagesBottom);

    // Follows the same transport test as the layout, so headings are not drawn for sections that
    // were collapsed to no height.
    if (udp)
    {
        drawSection (udpPeriodicText, udpPeriodic.top, udpPeriodic.bottom);
    }
    else
    {
        drawSection (tcpStartText, tcpStart.top, tcpStart.bottom);
        drawSection (tcpPeriodicText, tcpPeriodic.top, tcpPeriodic.bottom);
    }
}
