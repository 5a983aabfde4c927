#include "ScreenshotRegistry.h"
#include "gui/editors/XGUIBuilderMessageField.h"
#include "gui/editors/XGUIBuilderParameterKey.h"
#include "gui/editors/XGUIBuilderStringLookupTable.h"
#include "protocol/XGenericFieldTypes.h"

#include <functional>

namespace
{
    const juce::Colour editorBackground { 0xffbfc6cd };

    /** Message field editors stacked as the message editor stacks them, over records of their own. */
    class FieldRows final : public juce::Component
    {
    public:
        FieldRows()
        {
            for (int id = 0; id < 2; ++id)
            {
                auto* definition = keyDefinitions.add (new XGenericParameterKeyDefinition());
                definition->setId (id);
                definition->setName (id == 0 ? "Channel" : "Bank");
                keyNumbers.add (id);
            }

            tableIds.add (3);

            addRow (0, true, [] (XGenericFieldDescription& f) { f.XsetFieldType (X_FIELD_BINARY); f.XsetSourceHardcoded(); f.XsetDefinedValue ("02 A0"); f.setWidth (2); });
            addRow (0, true, [] (XGenericFieldDescription& f) { f.XsetSourceKey(); f.XsetFieldType (X_FIELD_UINT8); f.setParameterNumber (1); });
            addRow (0, true, [] (XGenericFieldDescription& f) { f.XsetSourceValue(); f.XsetFieldType (X_FIELD_ASCII); f.setWidth (-1); f.setTerminatorByte (0x0d); f.setWritesTerminator (true); });
            addRow (0, true, [] (XGenericFieldDescription& f) { f.XsetSourceValue(); f.XsetFieldType (X_FIELD_UINT16); f.setInChecksum (true); });
            addRow (0, true, [] (XGenericFieldDescription& f) { f.XsetSourceChecksum(); });
            addRow (0, true, [] (XGenericFieldDescription& f) { f.XsetFieldType (X_FIELD_UINT8); });
            addRow (1, true, [] (XGenericFieldDescription& f) { f.XsetFieldType (X_FIELD_BINARY); f.XsetSourceValidateIncoming(); f.XsetDefinedValue ("FF"); });
            addRow (1, true, [] (XGenericFieldDescription& f) { f.XsetSourceValue(); f.XsetFieldType (X_FIELD_ASCII); f.setWidth (-1); f.setStringLookupTable (3); });
            addRow (0, false, [] (XGenericFieldDescription& f) { f.XsetSourceValue(); f.XsetFieldType (X_FIELD_UINT32); });

            int widest = 0;

            for (auto* editor : editors)
                widest = std::max (widest, editor->getRight());

            setSize (widest + 10, editors.getLast()->getBottom() + 5);
        }

        void paint (juce::Graphics& g) override { g.fillAll (editorBackground); }

    private:
        void addRow (int direction, bool editable, const std::function<void (XGenericFieldDescription&)>& setUp)
        {
            auto* field = fields.add (new XGenericFieldDescription());
            setUp (*field);

            auto* editor = editors.add (new XGUIBuilderMessageField (field, direction, &keyNumbers, &keyDefinitions,
                                                                     &deviceNumbers, &deviceDefinitions, &tableIds, editable));
            editor->XsetTitle ("Field " + juce::String (editors.size()));
            editor->XsetHasChecksumField (true);
            editor->XupdateLayout();
            editor->setTopLeftPosition (5, 5 + 25 * (editors.size() - 1));
            addAndMakeVisible (editor);
        }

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
            addRow (2, {}, 0, {}, true);
            addRow (3, "Address", 2, "1", false);
            setSize (670, 5 + 25 * editors.size());
        }

        void paint (juce::Graphics& g) override { g.fillAll (editorBackground); }

    private:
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

            for (int value = 0; value < 4; ++value)
                table.XaddEntry (value);

            table.XsetText (0, "OFF");
            table.XsetText (1, "ON");
            table.XsetText (2, "STANDBY");
            editor = std::make_unique<XGUIBuilderStringLookupTable> (&table);
            editor->entries.selectRow (1);
            addAndMakeVisible (*editor);
            setSize (editor->getWidth(), editor->getHeight());

            // The table places its rows on the message loop.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }

        void paint (juce::Graphics& g) override { g.fillAll (editorBackground); }

    private:
        XGenericStringToValueTable table;
        std::unique_ptr<XGUIBuilderStringLookupTable> editor;
    };

    const ScreenshotRegistration lookupTable ("editors_string_lookup_table", []
    {
        return std::make_unique<LookupTable>();
    });
}
