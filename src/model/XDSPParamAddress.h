#pragma once

#include <juce_core/juce_core.h>

/**
    Where a parameter sits inside a DSP module: four bytes, the module type MT,
    the channel C, the aux number A and the parameter number P, all 0 at
    construction.

    A value member of the device parameter identifier. Saved as the attributes
    MT, C, A and P. Plain value; used on the caller's thread.
*/
class XDSPParamAddress
{
public:
    XDSPParamAddress() = default;

    juce::uint8 getModuleType() const noexcept   { return moduleType; }
    juce::uint8 getChannel() const noexcept      { return channel; }
    juce::uint8 getAux() const noexcept          { return aux; }
    juce::uint8 getParameter() const noexcept    { return parameter; }

    void setModuleType (juce::uint8 value) noexcept  { moduleType = value; }
    void setChannel (juce::uint8 value) noexcept     { channel = value; }
    void setAux (juce::uint8 value) noexcept         { aux = value; }
    void setParameter (juce::uint8 value) noexcept   { parameter = value; }

    bool isSameModuleType (const XDSPParamAddress& other) const noexcept  { return moduleType == other.moduleType; }
    bool isSameChannel (const XDSPParamAddress& other) const noexcept     { return channel == other.channel; }
    bool isSameAux (const XDSPParamAddress& other) const noexcept         { return aux == other.aux; }
    bool isSameParameter (const XDSPParamAddress& other) const noexcept   { return parameter == other.parameter; }

    /** MT and P both equal. */
    bool isSameModuleTypeAndParameter (const XDSPParamAddress& other) const noexcept
    {
        return isSameModuleType (other) && isSameParameter (other);
    }

    /** All four bytes equal. */
    bool isEqual (const XDSPParamAddress& other) const noexcept
    {
        return isSameModuleTypeAndParameter (other) && isSameChannel (other) && isSameAux (other);
    }

    /** MT<<24 | C<<16 | A<<8 | P. */
    juce::uint32 getPackedAddress() const noexcept
    {
        return ((juce::uint32) moduleType << 24) | ((juce::uint32) channel << 16)
             | ((juce::uint32) aux << 8) | (juce::uint32) parameter;
    }

    /** Reads the four bytes from an element. An element with a non-empty
        MOD_DEF_NAME carries them in MOD_TYPE, CHNL_ID, AUX_ID and PARAM_ID,
        any other in MT, C, A and P. A missing attribute reads as 0; numbers are
        read leniently and keep their low 8 bits. */
    void XloadXMLAttribute (const juce::XmlElement& element);

    /** Writes MT, C, A and P in decimal; false at the first refused write. */
    bool XsaveXMLAttribute (juce::OutputStream& stream) const;

private:
    juce::uint8 moduleType = 0;
    juce::uint8 channel = 0;
    juce::uint8 aux = 0;
    juce::uint8 parameter = 0;
};
