#pragma once

#include "EditorTestHelpers.h"
#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XScopedDefinitionLibraries.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XGenericProtocolDefinition.h"
#include "model/XGenericProtocolDefinitionLibrary.h"

#include <gtest/gtest.h>

/** The shipped protocols of the protocol editor tests: ids 12 and 5, listed out of order. */
inline const char* const shippedProtocols =
    "<DEFINITION ID=\"12\" NAME=\"Matrix\" DESC=\"Video matrix\" MANUFACTURER=\"Orvane\" REMOTE_PORT=\"23\" FRAME_TYPE=\"5\""
    " FIXED_LENGTH=\"7\" LENGTH_SIZE=\"1\" LENGTH_START=\"2\" START_BYTES=\"02\">"
    "<MSG ID=\"1\" NAME=\"Route\" DESC=\"Route input\" IN_OUT=\"0\"><FIELD ID=\"0\" WIDTH=\"1\" FIELD_D_TYPE=\"0\" DEFINED_V=\"01\"/></MSG>"
    "</DEFINITION>"
    "<DEFINITION ID=\"5\" NAME=\"NewProtocol\" DESC=\"Shipped\" MANUFACTURER=\"Lumo\" TRANSPORT=\"1\" LOCAL_UDP_PORT=\"5000\""
    " NEED_UDP_SERVER=\"TRUE\" UDP_SERVER_PORT=\"5001\"/>";

/** A generic protocol definition read from the text of its DEFINITION element. */
inline std::unique_ptr<XGenericProtocolDefinition> makeProtocol (const juce::String& xml)
{
    auto definition = std::make_unique<XGenericProtocolDefinition>();

    if (auto element = juce::parseXML (xml))
        definition->XloadXML (element.get());

    return definition;
}

/** A definition's whole XML, to compare two definitions. */
inline juce::String exportedText (const XGenericProtocolDefinition& definition)
{
    juce::MemoryOutputStream stream;
    definition.XexportXML (stream);
    return stream.toString();
}

/** The library with the shipped protocols, the answers of message boxes and the text rows, for one test. */
class ProtocolLibraryTest : public ::testing::Test
{
protected:
    /** Puts a custom protocol into the library, as one loaded from the user's file. */
    XGenericProtocolDefinition* addCustomProtocol (const juce::String& xml)
    {
        std::unique_ptr<XObjectDefinition> definition = makeProtocol (xml);
        const int id = definition->XgetID();
        EXPECT_TRUE (library().XreplaceDefinition (id, definition, XDefinitionLibraryManager::XkindGenericProtocol));
        XGenericProtocolDefinition::XraiseHighestCustomID ((juce::uint32) id);
        return dynamic_cast<XGenericProtocolDefinition*> (library().XgetDefinition (id));
    }

    static XDefinitionLibraryManager& library() { return XDefinitionLibraryManager::XgetInstance(); }

    juce::StringArray shownMessages() const
    {
        juce::StringArray messages;

        for (const auto& box : boxes.shown)
            messages.add (box.message);

        return messages;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    XScopedDefinitionLibraries libraries { "TavrinGenericProtocolConf_xml", shippedProtocols };
    XFakeMessageBoxPresenter boxes;
    XFakeTextLookup texts;
};
