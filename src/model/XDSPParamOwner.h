#pragma once

#include <juce_core/juce_core.h>

/**
    Whose parameter it is: the device (its 64-bit physical ID and 16-bit
    permanent ID) and the module inside it (component ID, MID, and module name,
    MN). Numbers are 0 and the name empty when not set.

    A value member of the device parameter identifier. Saved as the attributes
    MN, MID, DEVICE_PHYSICAL_ID and DEVICE_PERM_ID. Plain value; used on the
    caller's thread.

    An empty module name matches nothing: two owners count as the same module
    only when both have a name.
*/
class XDSPParamOwner
{
public:
    /** The most a name taken from a compact-device payload keeps, in bytes. */
    static constexpr int shortNameBytes = 8;

    XDSPParamOwner() = default;

    juce::uint64 getPhysicalID() const noexcept             { return physicalID; }
    juce::uint16 getPermanentID() const noexcept            { return permanentID; }
    juce::uint16 getComponentID() const noexcept            { return componentID; }
    const juce::String& getModuleName() const noexcept      { return moduleName; }

    void setPhysicalID (juce::uint64 value) noexcept        { physicalID = value; }
    void setPermanentID (juce::uint16 value) noexcept       { permanentID = value; }
    void setComponentID (juce::uint16 value) noexcept       { componentID = value; }

    /** Stores the name as given. */
    void XsetName (const juce::String& name)                { moduleName = name; }

    /** Stores at most the first 8 bytes of UTF-8 character data, ending early at
        a zero byte; nothing past the eighth byte is read, so the data may be a
        fixed field without a terminator. A character cut in half by the limit
        is dropped. Null gives an empty name. */
    void XsetShortName (const char* text);

    void XcopyFrom (const XDSPParamOwner& other)            { *this = other; }

    /** Same module (both names non-empty and equal), same physical and permanent
        ID and same component ID. */
    bool XisEqual (const XDSPParamOwner& other) const noexcept;

    /** Both names non-empty and equal (exact, case-sensitive). */
    bool XisSameModuleName (const XDSPParamOwner& other) const noexcept;

    bool isSameComponentID (const XDSPParamOwner& other) const noexcept  { return componentID == other.componentID; }

    /** Same physical ID and same permanent ID. */
    bool isSameDevice (const XDSPParamOwner& other) const noexcept
    {
        return physicalID == other.physicalID && permanentID == other.permanentID;
    }

    /** Reads the owner from an element. An element with a non-empty MOD_DEF_NAME
        (the long form of definition and export data) gives the name there, the
        component ID in MOD_ID and the permanent ID in DEV_ID, and the physical ID
        0; any other gives MN, MID, DEVICE_PHYSICAL_ID and DEVICE_PERM_ID.
        Missing numbers read as 0, a missing name as empty; numbers are read
        leniently and keep their low bits. Entities in the name are decoded. */
    void XloadXMLAttribute (const juce::XmlElement& element);

    /** Writes MN always (entity-encoded, so that any name keeps the file
        well-formed), then MID, DEVICE_PHYSICAL_ID and DEVICE_PERM_ID each only
        when not 0. False at the first refused write. */
    bool XsaveXMLAttribute (juce::OutputStream& stream) const;

private:
    juce::uint64 physicalID = 0;
    juce::uint16 permanentID = 0;
    juce::uint16 componentID = 0;
    juce::String moduleName;
};
