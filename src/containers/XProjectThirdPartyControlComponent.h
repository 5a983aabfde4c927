#pragma once

#include "model/XDSPTavrinParameterID.h"
#include "model/XNamedComponent.h"

#include <map>

/**
    One entry of the site manager's 3rd party control list: a name the user
    chose for one DSP parameter of the installation, the parameter's identity
    (device, module and address) and the number of decimals an outside
    control system shows.

    Saved as "THIRD_PARTY_CONTROL_OBJECT": the named component's attributes,
    PRECISION (always), and the identity's attributes in the same element.
    Absent PRECISION loads as 0.

    The site manager writes one DSP binding line per entry into its
    translation table: the entry's name (padded to 32 characters) and the
    owner name are entity-encoded there, as the table is read as XML.

    Owned by the list (XProjectThirdPartyControlContainer); message thread
    only. Failed writes give false; a clone into another class is logged.
*/
class XProjectThirdPartyControlComponent : public XNamedComponent
{
public:
    /** The shortest the CONTROL_ID value of a binding line is, in characters. */
    static constexpr int controlIDWidth = 32;

    XProjectThirdPartyControlComponent();
    ~XProjectThirdPartyControlComponent() override;

    //==============================================================================
    /** The name "Name", then the sizable initialisation. */
    void XobjectInitialize() override;

    /** The named copy; then, into another entry, the identity and the precision.
        Another target logs "XProjectThirdPartyControlComponent::XobjectClone:
        Invalid object type!". */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The named attributes (a failure fails the entry), the identity's, then
        PRECISION. */
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** The whole "THIRD_PARTY_CONTROL_OBJECT" element. */
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    //==============================================================================
    const XDSPTavrinParameterID& XgetParameterID() const noexcept   { return parameterID; }

    /** Copies the identity given into the entry's own. */
    void XsetParameterID (const XDSPParameterID& identity)          { parameterID.XcopyFrom (identity); }

    /** Stores the precision; the entry is not marked modified. */
    void XsetPrecision (int newPrecision) noexcept                  { precision = newPrecision; }
    int getPrecision() const noexcept                               { return precision; }

    /** Points the identity at the device mapped to its permanent identifier:
        false when that identifier is 0 or not in the table. */
    bool XremapDeviceID (const std::map<juce::uint16, juce::uint64>& deviceKeys);

    /** Writes the entry's DSP binding line in one write: "<DSP", CONTROL_ID,
        DEV, NAME, MT, MOD, CH, AUX, PARAM and PRECISION, "></DSP>" and a line
        feed. Answers whether the write succeeded. */
    bool XwriteDSPBindingLine (juce::OutputStream& stream) const;

    /** -1, 0 or 1 as this entry sorts before, with or after the other; a
        missing other compares equal. By name: exact and case-sensitive. By
        the permanent device identifier: unsigned. */
    int XcompareByName (const XProjectThirdPartyControlComponent* other) const;
    int XcompareByDevicePermID (const XProjectThirdPartyControlComponent* other) const;

private:
    XDSPTavrinParameterID parameterID;
    int precision = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XProjectThirdPartyControlComponent)
};
