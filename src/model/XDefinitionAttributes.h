#pragma once

#include "model/DefinitionElement.h"
#include "model/XObjectXMLNames.h"

#include <juce_core/juce_core.h>

#include <memory>

/**
    How every definition loader reads the definition documents: element names
    without regard to letter case, attribute names exactly, and the values by
    the shared rules for texts, integers, flags, hexadecimal numbers and token
    lists. Malformed values never fail: they read as 0 or as their leading
    digits.

    Stateless; runs on the caller's thread. Nothing here logs.
*/
namespace XDefinitionAttributes
{
    /** The largest count of points (or channels) of one kind a definition may
        give. Far above any real device; it keeps every loop, list and later
        allocation sized by such a count small. Loaders refuse larger counts. */
    constexpr int maxPointCount = 4096;

    /** True when the element's tag is the name, letter case ignored. */
    bool XhasTagName (const DefinitionElement& element, const char* name);

    /** True when two UTF-8 names are equal, letter case ignored. */
    bool namesMatchIgnoringCase (const char* tag, const char* name);

    /** The attribute's value unchanged; empty when absent. */
    juce::String XreadText (const juce::XmlElement& element, juce::StringRef name);
    juce::String XreadText (const juce::XmlElement& element, const XObjectXMLKey& key);

    /** The leading decimal integer of the value (leading blanks and one sign
        allowed; no digits give 0); the default when the attribute is absent.
        Callers that store fewer bits keep the low bits. */
    int XreadInteger (const juce::XmlElement& element, juce::StringRef name, int defaultValue = 0);
    int XreadInteger (const juce::XmlElement& element, const XObjectXMLKey& key, int defaultValue = 0);

    /** True only for the exact text "TRUE"; absent is false. */
    bool XreadFlag (const juce::XmlElement& element, juce::StringRef name);
    bool XreadFlag (const juce::XmlElement& element, const XObjectXMLKey& key);

    /** True unless the value is exactly "FALSE"; absent is true. */
    bool XreadFlagUnlessFalse (const juce::XmlElement& element, const XObjectXMLKey& key);

    /** The value split at blanks, tabs, carriage returns and line feeds, empty
        tokens dropped, each token read as an integer; absent gives none. */
    juce::Array<int> XreadTokenList (const juce::XmlElement& element, const XObjectXMLKey& key);

    //==============================================================================
    /** The readers above over an element of either tree (DefinitionElement),
        with the same answers. */
    juce::String XreadText (const DefinitionElement& element, const char* name);
    juce::String XreadText (const DefinitionElement& element, const XObjectXMLKey& key);
    int XreadInteger (const DefinitionElement& element, const char* name, int defaultValue = 0);
    int XreadInteger (const DefinitionElement& element, const XObjectXMLKey& key, int defaultValue = 0);
    bool XreadFlag (const DefinitionElement& element, const char* name);
    bool XreadFlag (const DefinitionElement& element, const XObjectXMLKey& key);
    bool XreadFlagUnlessFalse (const DefinitionElement& element, const XObjectXMLKey& key);
    juce::Array<int> XreadTokenList (const DefinitionElement& element, const XObjectXMLKey& key);

    /** Every hexadecimal digit of the value in order, other characters skipped
        ("0x2020" gives 0x2020), kept to its low 16 bits; absent gives 0. */
    juce::uint16 XreadHexadecimal (const DefinitionElement& element, const XObjectXMLKey& key);

    //==============================================================================
    /** An element's attributes gathered once, for a loader that reads many of
        them: each lookup by name then compares UTF-8 bytes over a flat list
        instead of walking the element's attributes again. Lookups find what
        the element's own would: the first attribute of the name, matched
        exactly.

        Refers to the element, which must outlive it and stay unchanged. */
    class AttributeTable
    {
    public:
        explicit AttributeTable (const DefinitionElement& element);

        /** The value of the first attribute of the name; null when absent. */
        const char* find (const char* name) const noexcept;

        int size() const noexcept                               { return count; }
        const char* getName (int index) const noexcept          { return entries[index].name; }
        const char* getValue (int index) const noexcept         { return entries[index].value; }

    private:
        using Entry = DefinitionElement::Attribute;

        // Most elements have a few attributes: those fit here without an allocation.
        static constexpr int inlineEntries = 32;

        Entry inlineStore[inlineEntries];
        std::unique_ptr<Entry[]> heapStore;
        Entry* entries = inlineStore;
        int capacity = inlineEntries;
        int count = 0;

        JUCE_DECLARE_NON_COPYABLE (AttributeTable)
    };

    /** The readers above over a gathered element, with the same answers. */
    juce::String XreadText (const AttributeTable& attributes, const XObjectXMLKey& key);
    int XreadInteger (const AttributeTable& attributes, const XObjectXMLKey& key, int defaultValue = 0);
    bool XreadFlag (const AttributeTable& attributes, const XObjectXMLKey& key);
}
