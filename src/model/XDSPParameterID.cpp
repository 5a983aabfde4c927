/*
 * Supplies the behaviour that identifier kinds fall back on. XloadXML and XsaveXML fix the
 * sequence and call the two attribute methods, which a kind replaces to add its own fields. The
 * base's only state is the description and an optional stored key, so its other slots give neutral
 * answers or do nothing.
 */
#include "model/XDSPParameterID.h"

#include "foundation/XXmlText.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"

namespace Attributes = XObjectXMLNames::Attributes;

XDSPParameterID::~XDSPParameterID() = default;

bool XDSPParameterID::XloadXML (const juce::XmlElement& element)
{
    return XloadDSPParamXMLAttribute (element);
}

bool XDSPParameterID::XloadDSPParamXMLAttribute (const juce::XmlElement& element)
{
    // XloadXML reads nothing itself, so a replacement that does not call this version must set the
    // description some other way, or the old one stays.
    descriptionName = element.getStringAttribute (Attributes::descriptionName.name);
    return true;
}

bool XDSPParameterID::XsaveXML (juce::OutputStream& stream) const
{
    // A refusal here returns before the description and the closing bracket, leaving the start tag
    // unfinished in the stream.
    if (! XsaveDSPParamXMLAttribute (stream))
        return false;

    if (descriptionName.isNotEmpty()
        && ! XObjectXML::writeEncodedAttribute (stream, Attributes::descriptionName,
                                          descriptionName))
        return false;

    // Only the end of the start tag is written, so the caller must have begun the element before
    // this call and has to close it afterwards.
    return XUtility::XwriteStringToStream (XObjectXMLNames::Framing::startTagEnd, stream);
}

bool XDSPParameterID::XsaveDSPParamXMLAttribute (juce::OutputStream&) const   { return true; }

bool XDSPParameterID::XisModuleTypeOne() const                                { return false; }
// Not derived from XisModuleTypeOne: a kind that replaces one must replace the other too, or their
// answers can contradict each other.
bool XDSPParameterID::XisNotModuleTypeOne() const                             { return true; }
bool XDSPParameterID::XisEqual (const XDSPParameterID&) const                 { return false; }
bool XDSPParameterID::XisSameModuleName (const XDSPParameterID&) const        { return false; }
bool XDSPParameterID::XisSameDevice (const XDSPParameterID&) const            { return false; }
bool XDSPParameterID::XisSameComponentID (const XDSPParameterID&) const       { return false; }
bool XDSPParameterID::XisSameParameter (const XDSPParameterID&) const         { return false; }
bool XDSPParameterID::XisSameChannel (const XDSPParameterID&) const           { return false; }
bool XDSPParameterID::XisSameAux (const XDSPParameterID&) const               { return false; }
bool XDSPParameterID::XisSameParamNumber (const XDSPParameterID&) const       { return false; }

void XDSPParameterID::XcopyFrom (const XDSPParameterID& other)
{
    // The target keeps whatever key it had stored before, so after a copy that key may still
    // describe the old fields.
    descriptionName = other.descriptionName;
}

juce::uint64 XDSPParameterID::XgetDeviceID() const        { return 0; }
juce::uint16 XDSPParameterID::XgetDevicePermID() const    { return 0; }
juce::uint16 XDSPParameterID::XgetComponentID() const     { return 0; }
juce::String XDSPParameterID::XgetModuleName() const      { return {}; }
juce::uint8 XDSPParameterID::XgetModType() const          { return 0; }
juce::uint8 XDSPParameterID::XgetChannelID() const        { return 0; }
juce::uint8 XDSPParameterID::XgetAuxID() const            { return 0; }
juce::uint8 XDSPParameterID::XgetParamID() const          { return 0; }

void XDSPParameterID::XsetDeviceID (juce::uint64)             {}
void XDSPParameterID::XsetDevicePermID (juce::uint16)         {}
void XDSPParameterID::XsetComponentID (juce::uint16)          {}
void XDSPParameterID::XsetShortModuleName (const char*)       {}
void XDSPParameterID::XsetModuleName (const juce::String&)    {}
void XDSPParameterID::XsetModType (juce::uint8)               {}
void XDSPParameterID::XsetChannelID (juce::uint8)             {}
void XDSPParameterID::XsetAuxID (juce::uint8)                 {}
void XDSPParameterID::XsetParamID (juce::uint8)               {}

// The -1 is only returned, not stored: uniqueKey stays empty, so a kind can still see that no key
// has been computed.
juce::int64 XDSPParameterID::XgetCachedUniqueKey()            { return uniqueKey.value_or (-1); }
juce::int64 XDSPParameterID::XgetUniqueKey()                  { return uniqueKey.value_or (-1); }
juce::int32 XDSPParameterID::XgetCachedPackedAddress()        { return 0; }
juce::int32 XDSPParameterID::XgetPackedAddress()              { return 0; }
