/*
 * Builds the pictures of the protocol builder's editors, from single rows of fields, keys,
 * processing and polling up to whole messages and the complete dialog. Each registration pairs a
 * picture name with a factory that returns a component holding both the records and the editors
 * over them. The editors get raw pointers to those records, so a record is filled in before its
 * editor is built and is declared ahead of it, to be destroyed later. Pictures whose widgets
 * finish their work through messages run the dispatch loop for 50 ms. The dialog pictures also
 * place sample protocols in the shared definition library and take them out again.
 */
#include "ScreenshotRegistry.h"
#include "gui/editors/XConsole3rdPartyBuilderDialog.h"
#include "gui/editors/XGUIBuilderMessage.h"
#include "gui/editors/XGUIBuilderMessageField.h"
#include "gui/editors/XGUIBuilderMessagePolling.h"
#include "gui/editors/XGUIBuilderMessageProcessing.h"
#include "gui/editors/XGUIBuilderParameterKey.h"
#include "gui/editors/XGUIBuilderStringLookupTable.h"
#include "model/XDSPGenericParameterID.h"
#include "model/XDefinitionLibraryManager.h"
#include "protocol/XGenericFieldTypes.h"

#include <functional>

namespace
{
    // Opaque fill behind the loose rows and message editors. BuilderPicture and
    // EditorScreenPicture take exactly the size of the widget they show and paint no background.
    const juce::Colour editorBackground { 0xffbfc6cd };

    /** Message field editors stacked as the message editor stacks them, over records of their own. */
    class FieldRows final : public juce::Component
    {
    public:
        FieldRows()
        {
            // Gives the keys the ids 0 and 1, listed in keyNumbers too, so that a field can refer
            // to a key by its number.
            for (int id = 0; id < 2; ++id)
            {
                auto* definition = keyDefinitions.add (new XGenericParameterKeyDefinition());
                definition->setId (id);
                definition->setName (id == 0 ? "Channel" : "Bank");
                keyNumbers.add (id);
            }

            // The only table id on offer; the row that calls setStringLookupTable (3) below refers
            // to it.
            tableIds.add (3);

            addRow (0, true, [] (XGenericFieldDescription& f) { f.XsetFieldType (X_FIELD_BINARY); f.XsetSourceHardcoded(); f.XsetDefinedValue ("02 A0"); f.setWidth (2); });
            // Parameter number 1 is the id of the key named Bank.
            addRow (0, true, [] (XGenericFieldDescription& f) { f.XsetSourceKey(); f.XsetFieldType (X_FIELD_UINT8); f.setParameterNumber (1); });
            // A width of -1 stands here in place of a byte count, together with 0x0d, a carriage
            // return, as the terminator that is written out.
            addRow (0, true, [] (XGenericFieldDescription& f) { f.XsetSourceValue(); f.XsetFieldType (X_FIELD_ASCII); f.setWidth (-1); f.setTerminatorByte (0x0d); f.setWritesTerminator (true); });
            addRow (0, true, [] (XGenericFieldDescription& f) { f.XsetSourceValue(); f.XsetFieldType (X_FIELD_UINT16); f.setInChecksum (true); });
            addRow (0, true, [] (XGenericFieldDescription& f) { f.XsetSourceChecksum(); });
            // No source is set, so this row shows the source a new field description starts with.
            addRow (0, true, [] (XGenericFieldDescription& f) { f.XsetFieldType (X_FIELD_UINT8); });
            addRow (1, true, [] (XGenericFieldDescription& f) { f.XsetFieldType (X_FIELD_BINARY); f.XsetSourceValidateIncoming(); f.XsetDefinedValue ("FF"); });
            addRow (1, true, [] (XGenericFieldDescription& f) { f.XsetSourceValue(); f.XsetFieldType (X_FIELD_ASCII); f.setWidth (-1); f.setStringLookupTable (3); });
            // The one row built with editable false, to show the read-only look.
            addRow (0, false, [] (XGenericFieldDescription& f) { f.XsetSourceValue(); f.XsetFieldType (X_FIELD_UINT32); });

            int widest = 0;

            // Rows can differ in width with their field type and source, so the sheet is sized by
            // the one that reaches furthest right. This has to follow the last addRow; getLast()
            // below also relies on there being at least one row.
            for (auto* editor : editors)
                widest = std::max (widest, editor->getRight());

            setSize (widest + 10, editors.getLast()->getBottom() + 5);
        }

        void paint (juce::Graphics& g) override { g.fillAll (editorBackground); }

    private:
        // Makes one field record and the editor over it. The setUp function runs before the editor
        // is constructed, so the editor starts from the finished record.
        void addRow (int direction, bool editable, const std::function<void (XGenericFieldDescription&)>& setUp)
        {
            auto* field = fields.add (new XGenericFieldDescription());
            setUp (*field);

            auto* editor = editors.add (new XGUIBuilderMessageField (field, direction, &keyNumbers, &keyDefinitions,
                                                                     &deviceNumbers, &deviceDefinitions, &tableIds, editable));
            // The size is read after the add, so the titles count from 1: the first row is "Field
            // 1".
            editor->XsetTitle ("Field " + juce::String (editors.size()));
            editor->XsetHasChecksumField (true);
            // Laid out again after the checksum flag is set and before the constructor measures
            // the row's right edge.
            editor->XupdateLayout();
            // Rows sit 25 pixels apart from a top margin of 5; the ninth row starts at 5 + 25 * 8
            // = 205.
            editor->setTopLeftPosition (5, 5 + 25 * (editors.size() - 1));
            addAndMakeVisible (editor);
        }

        // These lists and the two arrays of records are handed to the editors by address. Members
        // are destroyed in reverse order, so the editors must stay last in this class.
        juce::Array<int> keyNumbers, deviceNumbers, tableIds;
        juce::OwnedArray<XGenericParameterKeyDefinition> keyDefinitions, deviceDefinitions;
        juce::OwnedArray<XGenericFieldDescription> fields;
        juce::OwnedArray<XGUIBuilderMessageField> editors;
    };

    const ScreenshotRegistration messageFields ("editors_message_fields", []
    {
        return std::make_unique<FieldRows>();
    });

    /** Parameter key rows as the protocol editor lists them: named, new, and read-only. */
    class KeyRows final : public juce::Component
    {
    public:
        KeyRows()
        {
            addRow (0, "Channel", 3, "300", true);
            addRow (1, "Bank", 1, "0A FF", true);
            // The new key: no name, no default and data type 0.
            addRow (2, {}, 0, {}, true);
            addRow (3, "Address", 2, "1", false);
            // Four rows give a height of 5 + 25 * 4 = 105. The width is fixed, so a wider row
            // editor would be cut off.
            setSize (670, 5 + 25 * editors.size());
        }

        void paint (juce::Graphics& g) override { g.fillAll (editorBackground); }

    private:
        // Fills in the definition completely before the row editor is made over it, then places
        // the row by its position in the list.
        void addRow (int id, const juce::String& name, int type, const juce::String& value, bool editable)
        {
            auto* definition = definitions.add (new XGenericParameterKeyDefinition());
            definition->setId (id);
            definition->setName (name);
            definition->setDataType (type);
            definition->XsetDefault (value);

            auto* editor = editors.add (new XGUIBuilderParameterKey (definition, editable));
            editor->setTopLeftPosition (5, 5 + 25 * (editors.size() - 1));
            addAndMakeVisible (editor);
        }

        juce::OwnedArray<XGenericParameterKeyDefinition> definitions;
        juce::OwnedArray<XGUIBuilderParameterKey> editors;
    };

    const ScreenshotRegistration parameterKeys ("editors_parameter_keys", []
    {
        return std::make_unique<KeyRows>();
    });

    /** A lookup table editor over a table of its own, with one row selected. */
    class LookupTable final : public juce::Component
    {
    public:
        LookupTable()
        {
            table.setTableId (3);

            // Makes four entries but only the first three get a text below, so the picture also
            // has an entry that was given none.
            for (int value = 0; value < 4; ++value)
                table.XaddEntry (value);

            table.XsetText (0, "OFF");
            table.XsetText (1, "ON");
            table.XsetText (2, "STANDBY");
            editor = std::make_unique<XGUIBuilderStringLookupTable> (&table);
            // Rows count from 0, so this selects the second row.
            editor->entries.selectRow (1);
            addAndMakeVisible (*editor);
            setSize (editor->getWidth(), editor->getHeight());

            // The table places its rows on the message loop.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }

        void paint (juce::Graphics& g) override { g.fillAll (editorBackground); }

    private:
        // The editor holds a pointer to this table, so the table is declared first and outlives
        // it.
        XGenericStringToValueTable table;
        std::unique_ptr<XGUIBuilderStringLookupTable> editor;
    };

    const ScreenshotRegistration lookupTable ("editors_string_lookup_table", []
    {
        return std::make_unique<LookupTable>();
    });

    /** Key definitions a protocol of the pictures has: a channel number, a bank and a name. */
    void addKeyDefinitions (juce::OwnedArray<XGenericParameterKeyDefinition>& definitions, juce::Array<int>& numbers)
    {
        // The order here decides the ids: Channel becomes 0, Bank 1 and Name 2. The message and
        // processing pictures refer to the keys by these numbers, so a new key belongs at the end.
        const std::pair<const char*, int> keys[] = { { "Channel", X_UINT8 }, { "Bank", X_BINARY }, { "Name", X_STRING } };

        for (const auto& key : keys)
        {
            auto* definition = definitions.add (new XGenericParameterKeyDefinition());
            // The definition is already in the array, so size() - 1 is its own index. Starting
            // from an empty array the ids therefore run from 0 without gaps.
            definition->setId (definitions.size() - 1);
            definition->setName (key.first);
            definition->setDataType (key.second);
            numbers.add (definition->getId());
        }
    }

    /** A message editor over a message of its own, with a test already run when asked. */
    class MessagePicture final : public juce::Component
    {
    public:
        // The setUp function gets the message after its id and direction are set and before the
        // editor exists. Fields and proxies added there are thus in place when the editor is
        // built, with no need to refresh it.
        MessagePicture (int direction, bool editable, const juce::String& testInput,
                        const std::function<void (XGenericMessageDescription&)>& setUp)
        {
            addKeyDefinitions (keyDefinitions, keyNumbers);
            message.setId (3);
            message.setDirection (direction);
            setUp (message);
            editor = std::make_unique<XGUIBuilderMessage> (&message, &testParameter, &keyNumbers, &keyDefinitions,
                                                           &deviceNumbers, &deviceDefinitions, &tableIds, editable);
            editor->setTopLeftPosition (5, 5);
            addAndMakeVisible (*editor);

            // An outgoing message is tested even without input, while an incoming one is tested
            // only when there are bytes to feed it.
            if (testInput.isNotEmpty() || direction == XGenericMessageDescription::outgoing)
            {
                editor->testInput.setText (testInput, false);
                // triggerClick() only posts the click, so the loop below has to run for the test
                // to happen before the picture is taken. The input is set first, without a change
                // notification.
                editor->testButton.triggerClick();
                juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            }

            // Measured after the test, so that a change of the editor's size during it is still
            // included.
            setSize (editor->getRight() + 5, editor->getBottom() + 5);
        }

        void paint (juce::Graphics& g) override { g.fillAll (editorBackground); }

    private:
        // The message, the test parameter and the lists are passed to the editor by address; the
        // editor is declared last so that it is destroyed before them.
        XGenericMessageDescription message;
        XDSPGenericParameterID testParameter;
        juce::Array<int> keyNumbers, deviceNumbers, tableIds;
        juce::OwnedArray<XGenericParameterKeyDefinition> keyDefinitions, deviceDefinitions;
        std::unique_ptr<XGUIBuilderMessage> editor;
    };

    // Appends a field that the message itself owns and lets setUp describe it. The id is narrowed
    // to eight bits, so it must stay within 0 to 255 to remain distinct.
    void addField (XGenericMessageDescription& message, int id, const std::function<void (XGenericFieldDescription&)>& setUp)
    {
        auto* field = message.XaddField();
        field->setId ((juce::uint8) id);
        setUp (*field);
    }

    const ScreenshotRegistration outgoingMessage ("editors_message_outgoing", []
    {
        return std::make_unique<MessagePicture> (XGenericMessageDescription::outgoing, true, juce::String(),
                                                 [] (XGenericMessageDescription& m)
        {
            m.setName ("Set Level");
            m.setDescription ("Sets the level of one channel");
            // The two header bytes are not marked for the checksum; only the "LVL" text and the
            // channel byte after it are.
            addField (m, 1, [] (XGenericFieldDescription& f) { f.XsetFieldType (X_FIELD_BINARY); f.XsetSourceHardcoded(); f.XsetDefinedValue ("02 A0"); f.setWidth (2); });
            addField (m, 2, [] (XGenericFieldDescription& f) { f.XsetFieldType (X_FIELD_ASCII); f.XsetSourceHardcoded(); f.XsetDefinedValue ("LVL"); f.setWidth (3); f.setInChecksum (true); });
            // Parameter number 0 is Channel, the first key made by addKeyDefinitions.
            addField (m, 3, [] (XGenericFieldDescription& f) { f.XsetSourceKey(); f.XsetFieldType (X_FIELD_UINT8); f.setParameterNumber (0); f.setInChecksum (true); });
            addField (m, 4, [] (XGenericFieldDescription& f) { f.XsetSourceChecksum(); });
        });
    });

    const ScreenshotRegistration incomingMessage ("editors_message_incoming", []
    {
        // The test bytes split by field: 02 is the validated byte, 4c 56 4c is the text "LVL", 05
        // goes to field 3 and c8 to field 4.
        return std::make_unique<MessagePicture> (XGenericMessageDescription::incoming, true, "02 4c 56 4c 05 c8",
                                                 [] (XGenericMessageDescription& m)
        {
            m.setName ("Level Report");
            addField (m, 1, [] (XGenericFieldDescription& f) { f.XsetFieldType (X_FIELD_BINARY); f.XsetSourceValidateIncoming(); f.XsetDefinedValue ("02"); });
            addField (m, 2, [] (XGenericFieldDescription& f) { f.XsetSourceGeneralData(); f.XsetFieldType (X_FIELD_ASCII); f.setWidth (3); });
            addField (m, 3, [] (XGenericFieldDescription& f) { f.XsetSourceGeneralData(); f.XsetFieldType (X_FIELD_UINT8); });
            addField (m, 4, [] (XGenericFieldDescription& f) { f.XsetSourceGeneralData(); f.XsetFieldType (X_FIELD_UINT8); });

            auto* proxy = m.XaddProcessProxy();
            proxy->setId (1);
            // These definitions only serve to fit the proxy and are deleted when this function
            // returns, so the proxy must not hold on to them. The editor uses the equal set that
            // MessagePicture makes for itself.
            juce::OwnedArray<XGenericParameterKeyDefinition> keys;
            juce::Array<int> numbers;
            addKeyDefinitions (keys, numbers);
            proxy->XfitToKeyDefinitions (keys);
            // Key 0, Channel, is read from field 3, so the test input gives channel 5.
            proxy->XsetKeyField (0, 3);
            proxy->XsetHardcodedKey (1, "01", X_FIELD_BINARY);
            proxy->setValueField (4);
            // Keeps the low seven bits of the value field: c8 & 7f = 48, which is 72 in decimal.
            proxy->setValueBitMask (0x7f);
        });
    });

    const ScreenshotRegistration mismatchedMessage ("editors_message_incoming_not_matching_read_only", []
    {
        // The input fails at its first byte, since field 1 expects 02 and gets 03. It is also one
        // byte longer than the three bytes that the two fields describe. The test still runs on
        // the read-only editor, as it depends on the input and not on editable.
        return std::make_unique<MessagePicture> (XGenericMessageDescription::incoming, false, "03 ff 80 41",
                                                 [] (XGenericMessageDescription& m)
        {
            m.setName ("Status");
            m.setDescription ("Read only");
            addField (m, 1, [] (XGenericFieldDescription& f) { f.XsetFieldType (X_FIELD_BINARY); f.XsetSourceValidateIncoming(); f.XsetDefinedValue ("02"); });
            addField (m, 2, [] (XGenericFieldDescription& f) { f.XsetSourceGeneralData(); f.XsetFieldType (X_FIELD_UINT16); });
        });
    });

    /** Processing editors over proxies of their own: one row of each source, and one without keys. */
    class ProcessingRows final : public juce::Component
    {
    public:
        ProcessingRows()
        {
            addKeyDefinitions (keyDefinitions, keyNumbers);

            // Makes the fields that the processing rows can choose from. Their editors are never
            // added to the sheet: they exist only because the rows take a list of field editors.
            for (int id : { 1, 2, 3 })
            {
                auto* field = fields.add (new XGenericFieldDescription());
                field->setId ((juce::uint8) id);
                field->XsetSourceGeneralData();
                field->XsetFieldType (X_FIELD_UINT8);
                auto* editor = fieldEditors.add (new XGUIBuilderMessageField (field, 1, nullptr, nullptr, nullptr,
                                                                              nullptr, nullptr, true));
                // Titles count from 0 while ids count from 1, so the field with id 2 is titled
                // "Field 1".
                editor->XsetTitle ("Field " + juce::String (id - 1));
                fieldIds.add (id);
            }

            auto* proxy = proxies.add (new XGenericProcessProxy());
            // Fits the proxy to the three keys before single keys are filled in. Key 0 then comes
            // from field 2 and key 1 is fixed; key 2 stays as the fitting left it.
            proxy->XfitToKeyDefinitions (keyDefinitions);
            proxy->XsetKeyField (0, 2);
            proxy->XsetHardcodedKey (1, "0a ff", X_FIELD_BINARY);
            proxy->setValueField (3);
            proxy->setValueBitMask (0x0f);
            proxy->setValueBitShift (4);
            proxy->setCreatesProxyIfNeeded (true);
            add (proxy, &keyDefinitions, true);
            // An empty list of definitions gives the row without keys. The last row has the keys
            // but a proxy that was never fitted or filled in, and is read-only.
            add (proxies.add (new XGenericProcessProxy()), &noDefinitions, true);
            add (proxies.add (new XGenericProcessProxy()), &keyDefinitions, false);

            setSize (770, editors.getLast()->getBottom() + 5);
        }

        void paint (juce::Graphics& g) override { g.fillAll (editorBackground); }

    private:
        void add (XGenericProcessProxy* proxy, const juce::OwnedArray<XGenericParameterKeyDefinition>* definitions, bool editable)
        {
            // Row heights are not assumed equal, so each row starts 5 pixels below the previous
            // one. This must be worked out before the new editor is added, or getLast() would
            // return the new editor itself.
            const int top = editors.isEmpty() ? 5 : editors.getLast()->getBottom() + 5;
            auto* editor = editors.add (new XGUIBuilderMessageProcessing (proxy, definitions, &fieldIds, &fieldEditors, editable));
            editor->setTopLeftPosition (5, top);
            addAndMakeVisible (editor);
        }

        juce::Array<int> keyNumbers, fieldIds;
        // The second list stays empty on purpose and is passed for the row without keys.
        juce::OwnedArray<XGenericParameterKeyDefinition> keyDefinitions, noDefinitions;
        juce::OwnedArray<XGenericFieldDescription> fields;
        juce::OwnedArray<XGUIBuilderMessageField> fieldEditors;
        juce::OwnedArray<XGenericProcessProxy> proxies;
        juce::OwnedArray<XGUIBuilderMessageProcessing> editors;
    };

    const ScreenshotRegistration processingRows ("editors_message_processing", []
    {
        return std::make_unique<ProcessingRows>();
    });

    /** Start and periodic entries as the protocol editor lists them, one naming a time no item has. */
    class PollingRows final : public juce::Component
    {
    public:
        PollingRows()
        {
            // Three messages for the entries to refer to by id. Message 2 is the only incoming
            // one, and none of the entries below names it. The message editors are made without
            // key, device or table lists and are not shown; the rows just receive the list of
            // them.
            for (int id : { 1, 2, 3 })
            {
                auto* message = messages.add (new XGenericMessageDescription());
                message->setId (id);
                message->setDirection (id == 2 ? XGenericMessageDescription::incoming : XGenericMessageDescription::outgoing);
                messageEditors.add (new XGUIBuilderMessage (message, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false));
                messageIds.add (id);
            }

            // The arguments after the kind are message id, period, start offset and send gap. The
            // start entry has -1 for the period and the periodic ones have -1 for the offset, as
            // each kind leaves the other's time unset.
            add (XGUIBuilderMessagePolling::startList, 1, -1, 50, 50, true);
            add (XGUIBuilderMessagePolling::periodicList, 3, 1000, -1, 100, true);
            // 75 is the time that no item has; this row leaves the send gap at -1 as well.
            add (XGUIBuilderMessagePolling::periodicList, 1, 75, -1, -1, true);
            add (XGUIBuilderMessagePolling::periodicList, 3, 5000, -1, 200, false);
            setSize (440, 5 + 25 * editors.size());
        }

        void paint (juce::Graphics& g) override { g.fillAll (editorBackground); }

    private:
        // Fills in the entry before its row is made, because the row is built from the entry, the
        // shared list of message editors and the list of ids.
        void add (int kind, int messageId, int periodic, int offset, int gap, bool editable)
        {
            auto* entry = entries.add (new XGenericOutMessage());
            entry->setMessageId (messageId);
            entry->setPeriodicTime (periodic);
            entry->setStartOffset (offset);
            entry->setSendGap (gap);

            auto* editor = editors.add (new XGUIBuilderMessagePolling (entry, kind, &messageEditors, &messageIds, editable));
            editor->setTopLeftPosition (5, 5 + 25 * (editors.size() - 1));
            addAndMakeVisible (editor);
        }

        juce::OwnedArray<XGenericMessageDescription> messages;
        juce::OwnedArray<XGUIBuilderMessage> messageEditors;
        juce::Array<int> messageIds;
        juce::OwnedArray<XGenericOutMessage> entries;
        juce::OwnedArray<XGUIBuilderMessagePolling> editors;
    };

    const ScreenshotRegistration pollingRows ("editors_message_polling", []
    {
        return std::make_unique<PollingRows>();
    });

    // Three definitions, separated by the commas alone: the third is one long string joined from
    // adjacent literals, so a comma inside it would split it. Its parts refer to each other by id.
    // Set Volume sends key 1 (Command), then key 0 (Zone), then the value, and the start and
    // periodic entries both send message 1. In Volume Report, KEY_FIELDS "1 -1" takes Zone from
    // field 1 and leaves Command to the fixed "VOL".
    const char* const pictureProtocols[] = {
        "<DEFINITION ID=\"12\" NAME=\"Matrix Switcher\" DESC=\"Video matrix control\" MANUFACTURER=\"Orvane\" REMOTE_PORT=\"23\"/>",
        "<DEFINITION ID=\"5\" NAME=\"Projector\" DESC=\"Projector power and input\" MANUFACTURER=\"Lumo\" TRANSPORT=\"1\"/>",
        "<DEFINITION ID=\"2500001\" NAME=\"Zone Amplifier\" DESC=\"Eight zone amplifier\" MANUFACTURER=\"Corvale\" CUSTOM=\"TRUE\""
        " REMOTE_PORT=\"4001\" FRAME_TYPE=\"1\" START_BYTES=\"02\" STOP_BYTES=\"0d 0a\" PROCESS_MESSAGE_ID_LIST=\"2\">"
        "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"2\" NAME=\"Zone\" DEFAULT=\"1\"/>"
        "<KEY_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"12\" NAME=\"Command\" DEFAULT=\"VOL\"/>"
        "<DEVICE_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"1\" NAME=\"Unit\" DEFAULT=\"01\"/>"
        "<STRING_TO_INT_TABLE TABLE_ID=\"0\"><ENTRY DSP_STR=\"OFF\" DSP_INT=\"0\"/><ENTRY DSP_STR=\"ON\" DSP_INT=\"1\"/></STRING_TO_INT_TABLE>"
        "<MSG ID=\"1\" NAME=\"Set Volume\" DESC=\"Sets a zone's volume\" IN_OUT=\"0\">"
        "<FIELD ID=\"0\" IS_KEY=\"TRUE\" PARAM_NUM=\"1\" FIELD_D_TYPE=\"30\" WIDTH=\"3\"/>"
        "<FIELD ID=\"1\" IS_KEY=\"TRUE\" PARAM_NUM=\"0\" FIELD_D_TYPE=\"10\" WIDTH=\"1\"/>"
        "<FIELD ID=\"2\" IS_VALUE=\"TRUE\" FIELD_D_TYPE=\"10\" WIDTH=\"1\"/></MSG>"
        "<MSG ID=\"2\" NAME=\"Volume Report\" DESC=\"A zone reports its volume\" IN_OUT=\"1\">"
        "<FIELD ID=\"0\" VALIDATE=\"TRUE\" FIELD_D_TYPE=\"30\" WIDTH=\"3\" DEFINED_V=\"VOL\"/>"
        "<FIELD ID=\"1\" IS_SEQUENCE_NUMBER=\"TRUE\" FIELD_D_TYPE=\"10\" WIDTH=\"1\"/>"
        "<FIELD ID=\"2\" IS_SEQUENCE_NUMBER=\"TRUE\" FIELD_D_TYPE=\"10\" WIDTH=\"1\"/>"
        "<PROCESS_PROXY KEY_FIELDS=\"1 -1\" VALUE_FIELD=\"2\"><HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"VOL\"/></PROCESS_PROXY></MSG>"
        "<TCP_START_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"1\" MSG_START_OFFSET=\"0\" MSG_SEND_GAP=\"50\"/></TCP_START_MESSAGE>"
        "<TCP_PERIODIC_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"1\" PERIODIC_TIME=\"1000\" MSG_SEND_GAP=\"50\"/></TCP_PERIODIC_MESSAGE>"
        "</DEFINITION>",
    };

    /** The protocols of the builder pictures, in the library while the picture lives. */
    class PictureProtocols
    {
    public:
        PictureProtocols()
        {
            for (const auto* xml : pictureProtocols)
            {
                // Held by the base class pointer because XreplaceDefinition takes the definition
                // in that form, by reference.
                std::unique_ptr<XObjectDefinition> definition = std::make_unique<XGenericProtocolDefinition>();

                // Text that does not parse is skipped, leaving the definition with the values it
                // was constructed with.
                if (auto element = juce::parseXML (xml))
                    definition->XloadXML (element.get());

                // Read before the definition is handed over, since the library may take it out of
                // the pointer.
                const int id = definition->XgetID();

                // Only ids the library accepted are remembered, so the destructor removes nothing
                // that this object did not put there.
                if (library().XreplaceDefinition (id, definition, XDefinitionLibraryManager::XkindGenericProtocol))
                    ids.add (id);
            }
        }

        ~PictureProtocols()
        {
            for (int id : ids)
                library().XremoveDefinition (id, XDefinitionLibraryManager::XkindGenericProtocol);
        }

        // Public because EditorScreenPicture looks up its protocol through it.
        static XDefinitionLibraryManager& library() { return XDefinitionLibraryManager::XgetInstance(); }

    private:
        juce::Array<int> ids;
    };

    /** The builder dialog on a page, over the picture protocols. */
    class BuilderPicture final : public juce::Component
    {
    public:
        // The action only matters as zero or not: zero stays on the list, and any other value
        // opens the editor through the list's edit button.
        explicit BuilderPicture (int action)
        {
            addAndMakeVisible (dialog);
            // The list has to be filled before the click below, which names a row in it.
            dialog.listScreen.XloadProtocolList();

            if (action != 0)
            {
                // Row 2 is the third row. The custom protocol is third in the array and also third
                // by id or by name, but other protocols in the library could move it, and the
                // picture would then show a different one.
                dialog.listScreen.XcellButtonClicked (2, XConsole3rdPartyProtocolListScreen::editColumn,
                                                      XConsole3rdPartyProtocolListScreen::editKind);
            }

            // Read after the click, so the picture has the size of the page that is open by then.
            setSize (dialog.getWidth(), dialog.getHeight());
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }

    private:
        // Declared before the dialog: the protocols are in the library when the dialog is
        // constructed and are removed only after it is gone.
        PictureProtocols protocols;
        XConsole3rdPartyBuilderDialog dialog;
    };

    const ScreenshotRegistration builderList ("editors_protocol_builder_list", []
    {
        return std::make_unique<BuilderPicture> (0);
    });

    const ScreenshotRegistration builderEditor ("editors_protocol_builder_editor", []
    {
        return std::make_unique<BuilderPicture> (XConsole3rdPartyProtocolListScreen::editAction);
    });

    /** The whole editor screen over a copy of the custom picture protocol, as TCP or as UDP. */
    class EditorScreenPicture final : public juce::Component
    {
    public:
        explicit EditorScreenPicture (bool udp)
        {
            // The id is that of the custom definition in pictureProtocols. If the library does not
            // have it, the screen is pictured without a protocol.
            if (auto* protocol = dynamic_cast<XGenericProtocolDefinition*> (PictureProtocols::library().XgetDefinition (2500001)))
                screen.XsetProtocol (*protocol, true, false);

            if (udp)
                screen.transport.setSelectedId (X_TRANSPORT_UDP + 1, juce::sendNotificationSync);

            addAndMakeVisible (screen);
            setSize (screen.getWidth(), screen.getHeight());
        }

    private:
        // Kept ahead of the screen, so the definition stays in the library as long as the screen
        // exists.
        PictureProtocols protocols;
        XConsole3rdPartyProtocolDetailScreen screen;
    };

    const ScreenshotRegistration editorScreen ("editors_protocol_editor_screen", []
    {
        return std::make_unique<EditorScreenPicture> (false);
    });

    const ScreenshotRegistration editorScreenUdp ("editors_protocol_editor_screen_udp", []
    {
        return std::make_unique<EditorScreenPicture> (true);
    });
}
