#pragma once

#include "model/XDefinitionLibraryManager.h"
#include "model/XObjectDefinitionLibrary.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>

/**
    Definition documents for the model tests.

    XFixtureDocumentSource serves the fixture documents of tests/model/fixtures
    (resource "Name_xml" is the file "Name.xml"), lets a test put a text of its
    own, another fixture file (or no document at all) under any resource name,
    and records the names it was asked for, in order.
*/
class XFixtureDocumentSource final : public XDefinitionDocumentSource
{
public:
    static juce::File getFixtureFolder()    { return juce::File (HARBORLINE_MODEL_FIXTURES_DIR); }

    /** The fixture file of a resource name. */
    static juce::File getFixtureFile (const juce::String& resourceName)
    {
        return getFixtureFolder().getChildFile (resourceName.upToLastOccurrenceOf ("_xml", false, false) + ".xml");
    }

    void setDocument (const juce::String& resourceName, const juce::String& text)   { overrides[resourceName] = text; }

    /** Serves another fixture file (by its resource name) under a resource name. */
    void useFixture (const juce::String& resourceName, const juce::String& fixtureResourceName)
    {
        setDocument (resourceName, getFixtureFile (fixtureResourceName).loadFileAsString());
    }
    void removeDocument (const juce::String& resourceName)                          { missing.add (resourceName); }

    bool XgetDocumentText (const juce::String& resourceName, juce::String& text) const override
    {
        requested.add (resourceName);
        text = {};

        if (missing.contains (resourceName))
            return false;

        const auto found = overrides.find (resourceName);

        if (found != overrides.end())
        {
            text = found->second;
            return true;
        }

        const auto file = getFixtureFile (resourceName);

        if (! resourceName.endsWith ("_xml") || ! file.existsAsFile())
            return false;

        text = file.loadFileAsString();
        return true;
    }

    mutable juce::StringArray requested;

private:
    std::map<juce::String, juce::String> overrides;
    juce::StringArray missing;
};

/** A library document around the given LIBRARY content. */
inline juce::String makeLibraryDocument (const juce::String& libraryContent)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n"
           "<TAVRIN_HEADER XML_TYPE=\"4\" XML_MOD_TIME=\"10/29/2010 1:07:23 AM\"></TAVRIN_HEADER>\n"
           "<LIBRARY>\n" + libraryContent + "\n</LIBRARY>\n</TAVRIN>\n";
}

/** Parses one element from text; null when it does not parse (callers check). */
inline std::unique_ptr<juce::XmlElement> parseElement (const juce::String& text)
{
    return juce::parseXML (text);
}

/**
    A manager loaded with the fixture documents, the IO boards and device
    models replaced by those the device definition tests name
    (DeviceCardBoards.xml, DeviceModels.xml). Processors: NO_PROCESSOR (no
    cores) and SHARC_2 (two cores).
*/
struct XDeviceTestLibraries
{
    XDeviceTestLibraries()
    {
        source.useFixture ("TavrinIOBoardConf_xml", "DeviceCardBoards_xml");
        source.useFixture ("TavrinDeviceModelComponentConf_xml", "DeviceModels_xml");
        manager.XloadDefinitionLibraries();
    }

    XFixtureDocumentSource source;
    XDefinitionLibraryManager manager { source };
};

//==============================================================================
/** A device definition of either family loaded from a DEFINITION element
    whose own attributes (ID, NAME) come first; null when the text does not
    parse or the load rejects it. */
template <typename Definition>
std::unique_ptr<Definition> loadDeviceDefinition (const XDefinitionLibraryManager& libraries,
                                                  const juce::String& ownAttributes, const juce::String& attributes,
                                                  const juce::String& children = {})
{
    const auto element = parseElement ("<DEFINITION " + ownAttributes + " " + attributes + ">"
                                       + children + "</DEFINITION>");
    auto definition = std::make_unique<Definition> (libraries);

    if (element == nullptr || definition->XloadXML (element.get()) == 0)
        return {};

    return definition;
}

/** One field of a definition that one attribute sets: its getter as text,
    and the texts expected when the attribute is set and when it is absent. */
template <typename Definition>
struct DefinitionFieldCase
{
    using Getter = std::function<juce::String (const Definition&)>;

    const char* attribute;
    const char* value;
    Getter getter;
    const char* whenSet;
    const char* whenAbsent;

    /** A getter whose answer is shown as a decimal number. */
    template <typename Get>
    static Getter number (Get get)     { return [get] (const Definition& d) { return juce::String ((int) get (d)); }; }

    /** A getter whose answer is shown as it is. */
    template <typename Get>
    static Getter text (Get get)       { return [get] (const Definition& d) { return juce::String (get (d)); }; }
};

/** Expects each case's field to read its value from a definition loaded with
    the case's attribute alone, and its default from one loaded with none.
    load takes the attribute text. */
template <typename Definition, size_t numCases, typename Load>
void expectFieldsRead (const DefinitionFieldCase<Definition> (&cases)[numCases], Load load)
{
    const std::unique_ptr<Definition> bare = load (juce::String());
    ASSERT_NE (bare, nullptr);

    for (const auto& c : cases)
    {
        const std::unique_ptr<Definition> definition = load (juce::String (c.attribute) + "=\"" + c.value + "\"");
        ASSERT_NE (definition, nullptr) << c.attribute;
        EXPECT_EQ (c.getter (*definition), c.whenSet) << c.attribute << "=" << c.value;
        EXPECT_EQ (c.getter (*bare), c.whenAbsent) << c.attribute;
    }
}
