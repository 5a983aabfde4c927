#pragma once

#include "protocol/XGenericFieldDescription.h"
#include "protocol/XGenericProcessProxy.h"

/**
    One MSG of a protocol description: an outgoing or incoming message made of
    fields, and, for an incoming one, the process proxies that turn it into
    parameter values. It has an ID (above 0 in a description), a name, a
    description text, a value table (LOOKUP_TABLE, -1 none) and a direction
    (IN_OUT: 0 outgoing, 1 incoming).

    Saved as MSG with ID, NAME, DESC, LOOKUP_TABLE (only when 0 or more) and
    IN_OUT, then its FIELD and PROCESS_PROXY children. When read, each process
    proxy's ID becomes its position among all the MSG's child elements.

    Owns its fields and process proxies; the proxy-field list points at its own
    fields. Owned by its description. One thread at a time (the owner's).
*/
class XGenericMessageDescription
{
public:
    /** IN_OUT values. */
    static constexpr int outgoing = 0;
    static constexpr int incoming = 1;

    /** A new message: ID 0, empty texts, LOOKUP_TABLE -1, outgoing, no fields. */
    XGenericMessageDescription() = default;
    ~XGenericMessageDescription();

    /** Reads the attributes, then the FIELD and PROCESS_PROXY children in
        order, appending them, and rebuilds the proxy-field list. Returns ID. */
    int XloadXML (const juce::XmlElement& element);

    /** Writes the MSG element with its fields and process proxies. False at the
        first refused write or when a text holds a character XML cannot carry. */
    bool XwriteXML (juce::OutputStream& stream) const;

    /** Makes the target a copy of this message with copies of every field and
        process proxy (its own are deleted first); nothing for a null target.
        The copied fields are not linked to string tables. */
    void XcopyTo (XGenericMessageDescription* target) const;

    /** Appends a new empty field and returns it. */
    XGenericFieldDescription* XaddField();

    /** Appends a new empty process proxy and returns it. */
    XGenericProcessProxy* XaddProcessProxy();

    /** Deletes one of the message's fields, taking it off the proxy-field
        list too; nothing for a field the message does not hold. */
    void removeField (XGenericFieldDescription* field);

    /** Deletes one of the message's process proxies; nothing for one it does not hold. */
    void removeProcessProxy (XGenericProcessProxy* proxy);

    /** Makes the proxy-field list every field with the proxy source, in field order. */
    void XrebuildProxyFieldList();

    /** Links every field to its string table among the given ones. */
    void XresolveStringTables (const GenericStringTables& tables);

    //==============================================================================
    int getId() const noexcept                                  { return messageId; }
    void setId (int newId) noexcept                             { messageId = newId; }
    const juce::String& getName() const noexcept                { return name; }
    void setName (const juce::String& newName)                  { name = newName; }
    const juce::String& getDescription() const noexcept         { return description; }
    void setDescription (const juce::String& newDescription)    { description = newDescription; }
    int getLookupTable() const noexcept                         { return lookupTable; }
    void setLookupTable (int tableId) noexcept                  { lookupTable = tableId; }
    int getDirection() const noexcept                           { return direction; }
    void setDirection (int newDirection) noexcept               { direction = newDirection; }

    const juce::OwnedArray<XGenericFieldDescription>& getFields() const noexcept { return fields; }
    const juce::OwnedArray<XGenericProcessProxy>& getProcessProxies() const noexcept { return processProxies; }
    /** The fields with the proxy source, as last rebuilt. */
    const juce::Array<XGenericFieldDescription*>& getProxyFields() const noexcept { return proxyFields; }

private:
    juce::OwnedArray<XGenericFieldDescription> fields;
    juce::OwnedArray<XGenericProcessProxy> processProxies;
    juce::Array<XGenericFieldDescription*> proxyFields;
    int messageId = 0;
    juce::String name;
    juce::String description;
    int lookupTable = -1;
    int direction = outgoing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGenericMessageDescription)
};
