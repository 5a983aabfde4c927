#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/**
    The identity of one DSP parameter that a control, a preset, a proxy or a
    device message refers to: the common base of every identifier kind (the
    device identifier XDSPTavrinParameterID and the generic-protocol and
    third-party identifiers).

    The base holds the description name (saved as DESC_NAME) and the stored
    unique key. Its virtual operations are the identifier's slots, in slot
    order; the answers given here are the ones a kind gets for every slot it
    does not replace: comparisons are false, getters 0 or empty, setters ignore
    their argument.

    Identifiers are plain heap objects owned by whoever holds them (a control,
    a proxy, a preset entry) and are copied with XcopyFrom, never shared. Used
    by one thread at a time (the holder's). Nothing throws; XML
    writers answer false at the first refused write.
*/
class XDSPParameterID
{
public:
    virtual ~XDSPParameterID();

    //==============================================================================
    /** Reads the identifier from its element through XloadDSPParamXMLAttribute
        and answers its result (slot 1). */
    virtual bool XloadXML (const juce::XmlElement& element);

    /** Reads the attributes; the base reads DESC_NAME (absent = empty) and
        answers true. A kind reads the base's attributes first (slot 2). */
    virtual bool XloadDSPParamXMLAttribute (const juce::XmlElement& element);

    /** Writes the attributes of XsaveDSPParamXMLAttribute, then DESC_NAME when
        the description is not empty (entities encoded), then the ">" that
        closes the start tag (slot 3). */
    virtual bool XsaveXML (juce::OutputStream& stream) const;

    /** Writes the kind's own attributes; the base writes nothing (slot 4). */
    virtual bool XsaveDSPParamXMLAttribute (juce::OutputStream& stream) const;

    //==============================================================================
    /** Whether the module type is 1; the base answers no (slots 5 and 6). */
    virtual bool XisModuleTypeOne() const;
    virtual bool XisNotModuleTypeOne() const;

    /** Comparisons with another identifier of any kind; the base answers false
        (slots 7 to 14). */
    virtual bool XisEqual (const XDSPParameterID& other) const;
    virtual bool XisSameModuleName (const XDSPParameterID& other) const;
    virtual bool XisSameDevice (const XDSPParameterID& other) const;
    virtual bool XisSameComponentID (const XDSPParameterID& other) const;
    virtual bool XisSameParameter (const XDSPParameterID& other) const;
    virtual bool XisSameChannel (const XDSPParameterID& other) const;
    virtual bool XisSameAux (const XDSPParameterID& other) const;
    virtual bool XisSameParamNumber (const XDSPParameterID& other) const;

    /** Copies the description; kinds copy their own fields too. The stored
        unique key is never copied (slot 15). */
    virtual void XcopyFrom (const XDSPParameterID& other);

    //==============================================================================
    /** The owner and the address; the base answers 0 and empty (slots 16 to 23). */
    virtual juce::uint64 XgetDeviceID() const;
    virtual juce::uint16 XgetDevicePermID() const;
    virtual juce::uint16 XgetComponentID() const;
    virtual juce::String XgetModuleName() const;
    virtual juce::uint8 XgetModType() const;
    virtual juce::uint8 XgetChannelID() const;
    virtual juce::uint8 XgetAuxID() const;
    virtual juce::uint8 XgetParamID() const;

    /** Set the owner and the address; the base ignores them. None touches the
        stored key or packed address: after changing fields a holder asks
        XgetUniqueKey or XgetPackedAddress (slots 24 to 32). */
    virtual void XsetDeviceID (juce::uint64 deviceID);
    virtual void XsetDevicePermID (juce::uint16 permanentID);
    virtual void XsetComponentID (juce::uint16 componentID);
    virtual void XsetShortModuleName (const char* name);
    virtual void XsetModuleName (const juce::String& name);
    virtual void XsetModType (juce::uint8 value);
    virtual void XsetChannelID (juce::uint8 value);
    virtual void XsetAuxID (juce::uint8 value);
    virtual void XsetParamID (juce::uint8 value);

    //==============================================================================
    /** The stored key; the base answers -1 when none is stored, a kind
        computes and stores one then (slot 33). */
    virtual juce::int64 XgetCachedUniqueKey();

    /** The base answers the stored key; a kind recomputes and stores it (slot 34). */
    virtual juce::int64 XgetUniqueKey();

    /** The packed address MT<<24 | C<<16 | A<<8 | P, cached and recomputing;
        the base answers 0 (slots 35 and 36). */
    virtual juce::int32 XgetCachedPackedAddress();
    virtual juce::int32 XgetPackedAddress();

    //==============================================================================
    const juce::String& getDescriptionName() const noexcept     { return descriptionName; }
    void setDescriptionName (const juce::String& name)          { descriptionName = name; }

protected:
    XDSPParameterID() = default;

    /** The stored unique key: none until computed. */
    std::optional<juce::int64> uniqueKey;

private:
    juce::String descriptionName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSPParameterID)
};
