#pragma once

#include "../widgets/DialogTestHelpers.h"
#include "../widgets/WidgetTestHelpers.h"
#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XScopedDefinitionLibraries.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Two generic protocols for the set-up dialogs, and what the tests do to
    their editors and lists as a user would.
*/
namespace GenericFieldDialogs
{
    /** Keys: binary "Address", uint8 "Channel", boolean "Mute"; one int8
        device parameter; messages 1 "Set level", 2 "Get level", 3 "Acknowledge". */
    constexpr int amplifier = 2000100;
    /** Keys: string "Bus" and one of the unknown type 20; messages 7 "Write bus". */
    constexpr int mixer = 2000101;

    inline const char* const protocols =
        "<DEFINITION ID=\"2000100\" NAME=\"Amp\" DESC=\"Amplifier\">"
        "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"1\" NAME=\"Address\" DEFAULT=\"0a ff 00\"/>"
        "<KEY_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"2\" NAME=\"Channel\" DEFAULT=\"3\"/>"
        "<KEY_PARAM_ID ID=\"2\" PARAM_ID_D_TYPE=\"11\" NAME=\"Mute\" DEFAULT=\"0\"/>"
        "<DEVICE_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"6\" NAME=\"Unit\" DEFAULT=\"4\"/>"
        "<MSG ID=\"1\" NAME=\"Set\" DESC=\"Set level\" IN_OUT=\"0\"></MSG>"
        "<MSG ID=\"2\" NAME=\"Get\" DESC=\"Get level\" IN_OUT=\"0\"></MSG>"
        "<MSG ID=\"3\" NAME=\"Ack\" DESC=\"Acknowledge\" IN_OUT=\"1\"></MSG>"
        "</DEFINITION>"
        "<DEFINITION ID=\"2000101\" NAME=\"Mixer\" DESC=\"Mixer\">"
        "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"12\" NAME=\"Bus\" DEFAULT=\"main\"/>"
        "<KEY_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"20\" NAME=\"Odd\" DEFAULT=\"5\"/>"
        "<MSG ID=\"7\" NAME=\"Write\" DESC=\"Write bus\" IN_OUT=\"0\"></MSG>"
        "</DEFINITION>";

    /** Types the text and presses Return, letting the editor report it. */
    inline void typeAndReturn (juce::TextEditor& editor, const juce::String& text)
    {
        editor.setText (text, false);
        editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pumpFor (20);
    }

    inline void typeAndEscape (juce::TextEditor& editor, const juce::String& text)
    {
        editor.setText (text, false);
        editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        pumpFor (20);
    }

    inline juce::StringArray itemsOf (const juce::ComboBox& list)
    {
        juce::StringArray items;

        for (int i = 0; i < list.getNumItems(); ++i)
            items.add (list.getItemText (i));

        return items;
    }

    /** Picks the item with the identifier as the user does. */
    inline void pick (juce::ComboBox& list, int id)
    {
        list.setSelectedId (id, juce::sendNotificationSync);
    }

    /** Clicks the button with the text and lets the click arrive. */
    inline void click (juce::Component& dialog, const juce::String& text)
    {
        if (auto* button = findChild<juce::TextButton> (dialog, text))
            button->triggerClick();

        pumpFor (30);
    }

    /** The GUI, the protocols, the texts as rows and the answers to the boxes. */
    struct Fixture
    {
        juce::ScopedJuceInitialiser_GUI gui;
        XScopedDefinitionLibraries libraries { "TavrinGenericProtocolConf_xml", protocols };
        XFakeTextLookup texts;
        XFakeMessageBoxPresenter boxes;
        RecordingDialogResults results;
    };
}
