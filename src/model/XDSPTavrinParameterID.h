#pragma once

#include "model/XDSPParamAddress.h"
#include "model/XDSPParamOwner.h"
#include "model/XDSPParameterID.h"

/**
    A parameter of a DSP module inside one of the maker's own rack or compact
    devices: the owner (device and module), the address (MT, C, A, P), the DSP
    type that says how the parameter is addressed, and, for rack addressing, the
    target path built from them.

    DSP type 0 (compact) keys the identifier by the hash of the module's MID
    and name and by the packed address; DSP type 1 (rack) by the hash of the
    target path, whose prefix the processing kind chooses (DRV_PROC_T). The
    unique key and the packed address are stored when computed and kept until
    XgetUniqueKey or XgetPackedAddress computes them anew: setters leave them
    alone. The target path is rebuilt when a key is asked for and a field it
    depends on has changed.

    Saved as a DSP_CONTROL element with the attributes DRV_PROC_T (when not
    0), DSP_TYPE, MN, MID, DEVICE_PHYSICAL_ID and DEVICE_PERM_ID (each when not
    0), MT, C, A, P and DESC_NAME (when not empty). Ownership, thread and
    failures as for XDSPParameterID.
*/
class XDSPTavrinParameterID : public XDSPParameterID
{
public:
    /** All numbers 0, DSP type 0, processing kind 0, no key, no packed
        address, empty target path marked stale. */
    XDSPTavrinParameterID();
    ~XDSPTavrinParameterID() override;

    //==============================================================================
    /** Reads DESC_NAME, DSP_TYPE, DRV_PROC_T (absent = 0), the owner and the
        address (short or long form, see XDSPParamOwner), moves a binding kept
        from panels drawn before they followed the duplicate policies to the
        value its module holds (StoredParameterBinding), then rebuilds the
        target path. Always true. */
    bool XloadDSPParamXMLAttribute (const juce::XmlElement& element) override;

    /** Writes the whole element: a line feed, the DSP_CONTROL start tag with
        every attribute, then a line feed and the end tag. */
    bool XsaveXML (juce::OutputStream& stream) const override;

    /** DRV_PROC_T when not 0, DSP_TYPE, then the owner's and the address's
        attributes. */
    bool XsaveDSPParamXMLAttribute (juce::OutputStream& stream) const override;

    //==============================================================================
    bool XisModuleTypeOne() const override;
    bool XisNotModuleTypeOne() const override;

    /** Another device identifier with the same DSP type and processing kind,
        an equal owner (see XDSPParamOwner::XisEqual) and the same address. An
        identifier without module name is equal to none, itself included. */
    bool XisEqual (const XDSPParameterID& other) const override;
    bool XisSameModuleName (const XDSPParameterID& other) const override;
    bool XisSameDevice (const XDSPParameterID& other) const override;
    bool XisSameComponentID (const XDSPParameterID& other) const override;

    /** Same MT, same P and the same (non-empty) module name. */
    bool XisSameParameter (const XDSPParameterID& other) const override;
    bool XisSameChannel (const XDSPParameterID& other) const override;
    bool XisSameAux (const XDSPParameterID& other) const override;
    bool XisSameParamNumber (const XDSPParameterID& other) const override;

    /** Copies the description and, from a device identifier, DSP type,
        processing kind, target path with its state, owner and address; not the
        stored key or packed address. */
    void XcopyFrom (const XDSPParameterID& other) override;

    //==============================================================================
    juce::uint64 XgetDeviceID() const override;
    juce::uint16 XgetDevicePermID() const override;
    juce::uint16 XgetComponentID() const override;
    juce::String XgetModuleName() const override;
    juce::uint8 XgetModType() const override;
    juce::uint8 XgetChannelID() const override;
    juce::uint8 XgetAuxID() const override;
    juce::uint8 XgetParamID() const override;

    void XsetDeviceID (juce::uint64 deviceID) override;
    void XsetDevicePermID (juce::uint16 permanentID) override;
    void XsetComponentID (juce::uint16 componentID) override;

    /** Stores at most the first 8 bytes of the character data (the width of
        the name field of compact-device payloads); see XDSPParamOwner::XsetShortName. */
    void XsetShortModuleName (const char* name) override;
    void XsetModuleName (const juce::String& name) override;
    void XsetModType (juce::uint8 value) override;
    void XsetChannelID (juce::uint8 value) override;
    void XsetAuxID (juce::uint8 value) override;
    void XsetParamID (juce::uint8 value) override;

    //==============================================================================
    /** The stored key, computed and stored first when there is none. */
    juce::int64 XgetCachedUniqueKey() override;

    /** Computes the key, stores it and returns it. DSP type 0: the 32-bit hash
        of MID in decimal followed by the module name, shifted up 32 bits, plus
        the recomputed packed address taken as a signed number (so an MT of 128
        or more lowers the upper half by one). Any other DSP type: the 64-bit
        hash of the target path, rebuilt first when needed. */
    juce::int64 XgetUniqueKey() override;

    juce::int32 XgetCachedPackedAddress() override;
    juce::int32 XgetPackedAddress() override;

    //==============================================================================
    /** Fills a rack identifier from a target path: false unless the DSP type is
        1, or when the path does not start with "/DSP/", "/D_B/" or "/CTL/", is
        no longer than its prefix or has fewer than six fields after it. The
        prefix sets the processing kind even when the rest is refused; the name
        and the numbers are stored only when the whole path reads. */
    bool XsetFromTargetPath (const juce::String& path);

    /** Stores the DSP type (marking the target path stale when it changes) and
        returns XgetUniqueKey. */
    juce::int64 XsetDSPType (int dspType);

    /** For DSP type 1, rebuilds the target path unless it is current: built
        since the last change of DSP type or processing kind and from the same
        MID, module name and address. */
    void xrefreshTargetPath();

    /** Logs one line describing the identifier at XlogError, for exports of
        compact-device data. */
    void XlogDebugText() const;

    //==============================================================================
    int getDSPType() const noexcept                         { return dspType; }
    int getProcessingKind() const noexcept                  { return processingKind; }

    /** Sets DRV_PROC_T (0 "/DSP/", 1 "/CTL/", 2 "/D_B/"); marks the path stale when it changes. */
    void setProcessingKind (int kind) noexcept;

    /** The target path as last built; empty until a rack identifier builds one. */
    const juce::String& getTargetPath() const noexcept      { return targetPath; }

    const XDSPParamOwner& getOwner() const noexcept         { return owner; }
    const XDSPParamAddress& getAddress() const noexcept     { return address; }

private:
    struct PathSource
    {
        juce::String moduleName;
        juce::uint16 componentID = 0;
        XDSPParamAddress address;
    };

    const XDSPTavrinParameterID* asDeviceIdentifier (const XDSPParameterID& other) const noexcept;
    juce::int64 computeUniqueKey (juce::int32 packed);

    XDSPParamOwner owner;
    XDSPParamAddress address;
    std::optional<juce::int32> packedAddress;
    int dspType = 0;
    int processingKind = 0;
    juce::String targetPath;
    bool targetPathStale = true;
    PathSource pathSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSPTavrinParameterID)
};
