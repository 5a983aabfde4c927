/*
 * Identifies one DSP parameter by its module, address and DSP type, and converts that identity
 * between XML attributes, a rack target path and numeric keys. Loading an element or parsing a
 * path fills the owner and address, and the target path is then regenerated from those fields. A
 * stale flag covers changes of DSP type and processing kind, while a recorded copy of the other
 * inputs shows whether the path still matches them. The stored key has no such check, so after
 * changing a field call XgetUniqueKey rather than the cached getter. Comparisons read the fields,
 * not the derived values, and yield false for an identifier of an unrelated class.
 */
#include "model/XDSPTavrinParameterID.h"

#include "foundation/XLeadingInteger.h"
#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/StoredParameterBinding.h"
#include "model/XDSPTargetPath.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"
#include "model/XTextHashes.h"

namespace
{
    namespace Attributes = XObjectXMLNames::Attributes;
    namespace Framing = XObjectXMLNames::Framing;

    // Length of "/DSP/", "/D_B/" and "/CTL/". It includes the closing slash, so the module name
    // starts exactly at this index.
    constexpr int prefixLength = 5;

    // The kind a path's first five characters name, in the order they are tried.
    std::optional<int> processingKindOfPrefix (const juce::String& path)
    {
        for (auto kind : { XUtility::processingDSP, XUtility::processingDB, XUtility::processingControlLogic })
            if (path.startsWith (XUtility::getDSPTargetPathPrefix (kind)))
                return kind;

        return std::nullopt;
    }

    // Splits the fields after the prefix: the module name, MID, MT, C and A
    // each up to the next "/", and P after the last "/". Every separator must
    // be found and every field must start before the end.
    std::optional<juce::StringArray> splitTargetPath (const juce::String& path)
    {
        juce::StringArray fields;
        // For "/DSP/Gain/12/1/2/0/7" the scan starts at index 5 and finds the first separator at
        // 9, which yields "Gain"; the next field starts at 10. The loop collects five fields and
        // leaves "7" for the last step.
        int start = prefixLength;

        for (int field = 0; field < 5; ++field)
        {
            const auto separator = path.indexOfChar (start, '/');

            // The search starts at 5 or later, so this catches the -1 of a separator that was not
            // found. Two slashes in a row do pass and give an empty field.
            if (separator <= 0)
                return std::nullopt;

            fields.add (path.substring (start, separator));
            start = separator + 1;

            // Refuses a path that stops right after a separator, such as "/DSP/Gain/12/1/2/0/",
            // where start and length are both 19.
            if (start >= path.length())
                return std::nullopt;
        }

        // Taken from the last slash, not from start: if more than six fields follow the prefix,
        // the surplus ones in the middle are skipped and the final one becomes P.
        fields.add (path.substring (path.lastIndexOfChar ('/') + 1));
        return fields;
    }

    juce::uint8 lowByte (const juce::String& text)
    {
        // Keeps the low eight bits instead of refusing larger numbers: 300 becomes 44 and -1
        // becomes 255.
        return (juce::uint8) (XUtility::XreadLeadingInteger (text) & 0xff);
    }
}

//==============================================================================
XDSPTavrinParameterID::XDSPTavrinParameterID() = default;
XDSPTavrinParameterID::~XDSPTavrinParameterID() = default;

const XDSPTavrinParameterID* XDSPTavrinParameterID::asDeviceIdentifier (const XDSPParameterID& other) const noexcept
{
    // The pointer form of the cast gives null for another kind of identifier instead of throwing,
    // so callers must test the result before using it.
    return dynamic_cast<const XDSPTavrinParameterID*> (&other);
}

//==============================================================================
bool XDSPTavrinParameterID::XloadDSPParamXMLAttribute (const juce::XmlElement& element)
{
    XDSPParameterID::XloadDSPParamXMLAttribute (element);

    const auto loadedType = XUtility::XreadLeadingInteger (element.getStringAttribute (Attributes::dspType.name));

    // Compared before dspType is overwritten. pathSource does not record the DSP type, so without
    // the flag a change of type would go unnoticed by xrefreshTargetPath.
    if (loadedType != dspType)
        targetPathStale = true;

    // Assigned directly because XsetDSPType would also compute and store a key, at a point where
    // the owner and address have not been read yet.
    dspType = loadedType;
    setProcessingKind (XUtility::XreadLeadingInteger (element.getStringAttribute (Attributes::dravikProcessorType.name)));
    owner.XloadXMLAttribute (element);
    address.XloadXMLAttribute (element);
    // Must follow the owner and address, which it may need to alter, and precede the refresh, so
    // that the path is built from the values as moved.
    StoredParameterBinding::moveToHeldValue (*this);
    xrefreshTargetPath();
    return true;
}

bool XDSPTavrinParameterID::XsaveXML (juce::OutputStream& stream) const
{
    // The chain stops at the first write that fails, so a false result can leave a partly written
    // element in the stream.
    return XUtility::writeToStream (stream, Framing::elementStart, XObjectXMLNames::Elements::dspControl)
        && XDSPParameterID::XsaveXML (stream)
        && XUtility::writeToStream (stream, Framing::endTagStart, XObjectXMLNames::Elements::dspControl, Framing::endTagEnd);
}

bool XDSPTavrinParameterID::XsaveDSPParamXMLAttribute (juce::OutputStream& stream) const
{
    // Zero is left out because loading reads an absent attribute as 0, so the value survives a
    // save and load.
    if (processingKind != 0
        && ! XObjectXML::XwriteAttribute (stream, Attributes::dravikProcessorType, processingKind))
        return false;

    return XObjectXML::XwriteAttribute (stream, Attributes::dspType, dspType)
        && owner.XsaveXMLAttribute (stream)
        && address.XsaveXMLAttribute (stream);
}

//==============================================================================
bool XDSPTavrinParameterID::XisModuleTypeOne() const       { return address.getModuleType() == 1; }
bool XDSPTavrinParameterID::XisNotModuleTypeOne() const    { return address.getModuleType() != 1; }

// The target path and stored key are not compared: both are derived and may lag behind the fields.
bool XDSPTavrinParameterID::XisEqual (const XDSPParameterID& other) const
{
    const auto* device = asDeviceIdentifier (other);

    return device != nullptr
        && dspType == device->dspType
        && processingKind == device->processingKind
        && owner.XisEqual (device->owner)
        && address.isEqual (device->address);
}

bool XDSPTavrinParameterID::XisSameModuleName (const XDSPParameterID& other) const
{
    const auto* device = asDeviceIdentifier (other);
    return device != nullptr && owner.XisSameModuleName (device->owner);
}

bool XDSPTavrinParameterID::XisSameDevice (const XDSPParameterID& other) const
{
    const auto* device = asDeviceIdentifier (other);
    return device != nullptr && owner.isSameDevice (device->owner);
}

bool XDSPTavrinParameterID::XisSameComponentID (const XDSPParameterID& other) const
{
    const auto* device = asDeviceIdentifier (other);
    return device != nullptr && owner.isSameComponentID (device->owner);
}

// C and A do not count here, so the same parameter on channel 1 and on channel 2 of a module
// matches.
bool XDSPTavrinParameterID::XisSameParameter (const XDSPParameterID& other) const
{
    const auto* device = asDeviceIdentifier (other);
    return device != nullptr
        && address.isSameModuleTypeAndParameter (device->address)
        && owner.XisSameModuleName (device->owner);
}

// This check and the two after it look at the address alone, so identifiers belonging to different
// modules or devices can match.
bool XDSPTavrinParameterID::XisSameChannel (const XDSPParameterID& other) const
{
    const auto* device = asDeviceIdentifier (other);
    return device != nullptr && address.isSameChannel (device->address);
}

bool XDSPTavrinParameterID::XisSameAux (const XDSPParameterID& other) const
{
    const auto* device = asDeviceIdentifier (other);
    return device != nullptr && address.isSameAux (device->address);
}

bool XDSPTavrinParameterID::XisSameParamNumber (const XDSPParameterID& other) const
{
    const auto* device = asDeviceIdentifier (other);
    return device != nullptr && address.isSameParameter (device->address);
}

void XDSPTavrinParameterID::XcopyFrom (const XDSPParameterID& other)
{
    // Runs for any identifier; the rest is copied only when the other one is of this class, and
    // otherwise these fields keep their values.
    XDSPParameterID::XcopyFrom (other);

    if (const auto* device = asDeviceIdentifier (other))
    {
        // The fields are assigned directly, since setProcessingKind would mark the path stale.
        // Path, flag and source must travel together: a current path then stays current in the
        // copy, and a stale one is still rebuilt at the next refresh.
        dspType = device->dspType;
        processingKind = device->processingKind;
        targetPath = device->targetPath;
        targetPathStale = device->targetPathStale;
        pathSource = device->pathSource;
        owner.XcopyFrom (device->owner);
        address = device->address;
    }
}

//==============================================================================
juce::uint64 XDSPTavrinParameterID::XgetDeviceID() const       { return owner.getPhysicalID(); }
juce::uint16 XDSPTavrinParameterID::XgetDevicePermID() const   { return owner.getPermanentID(); }
juce::uint16 XDSPTavrinParameterID::XgetComponentID() const    { return owner.getComponentID(); }
juce::String XDSPTavrinParameterID::XgetModuleName() const     { return owner.getModuleName(); }
juce::uint8 XDSPTavrinParameterID::XgetModType() const         { return address.getModuleType(); }
juce::uint8 XDSPTavrinParameterID::XgetChannelID() const       { return address.getChannel(); }
juce::uint8 XDSPTavrinParameterID::XgetAuxID() const           { return address.getAux(); }
juce::uint8 XDSPTavrinParameterID::XgetParamID() const         { return address.getParameter(); }

// Neither form of the unique key includes the physical or permanent device ID, so the same module
// and parameter on two devices share a key.
void XDSPTavrinParameterID::XsetDeviceID (juce::uint64 deviceID)            { owner.setPhysicalID (deviceID); }
void XDSPTavrinParameterID::XsetDevicePermID (juce::uint16 permanentID)     { owner.setPermanentID (permanentID); }
void XDSPTavrinParameterID::XsetComponentID (juce::uint16 componentID)      { owner.setComponentID (componentID); }
void XDSPTavrinParameterID::XsetShortModuleName (const char* name)          { owner.XsetShortName (name); }
void XDSPTavrinParameterID::XsetModuleName (const juce::String& name)       { owner.XsetName (name); }
// The address setters do not touch targetPathStale; xrefreshTargetPath detects the change by
// comparing the address with pathSource.
void XDSPTavrinParameterID::XsetModType (juce::uint8 value)                 { address.setModuleType (value); }
void XDSPTavrinParameterID::XsetChannelID (juce::uint8 value)               { address.setChannel (value); }
void XDSPTavrinParameterID::XsetAuxID (juce::uint8 value)                   { address.setAux (value); }
void XDSPTavrinParameterID::XsetParamID (juce::uint8 value)                 { address.setParameter (value); }

//==============================================================================
juce::int64 XDSPTavrinParameterID::computeUniqueKey (juce::int32 packed)
{
    if (dspType != 0)
    {
        // The refresh acts only for DSP type 1. With any other non-zero type the path is hashed as
        // it was last built.
        xrefreshTargetPath();
        return (juce::int64) XTextHashes::hash64 (targetPath);
    }

    // MID 12 and name "Gain" are hashed as the text "12Gain". Changing this text changes the key
    // of every DSP type 0 identifier.
    const auto nameHash = XTextHashes::hash32 (juce::String ((int) owner.getComponentID()) + owner.getModuleName());

    // The packed address counts as a signed number: adding it sign-extended, in
    // unsigned arithmetic, lowers the upper half by one when MT is 128 or more.
    const auto key = ((juce::uint64) nameHash << 32) + (juce::uint64) (juce::int64) packed;
    // With a name hash of 5 and a packed address of 0x80000000, the sum is 0x0000000480000000: the
    // upper half drops from 5 to 4. Unsigned arithmetic makes the wrap well defined.
    return (juce::int64) key;
}

juce::int64 XDSPTavrinParameterID::XgetCachedUniqueKey()
{
    // A missing key is built from the stored packed address if there is one, which may predate a
    // later setter call. Types other than 0 ignore the argument, so 0 is passed without packing
    // anything.
    if (! uniqueKey.has_value())
        uniqueKey = computeUniqueKey (dspType == 0 ? XgetCachedPackedAddress() : 0);

    return *uniqueKey;
}

juce::int64 XDSPTavrinParameterID::XgetUniqueKey()
{
    // Also renews the stored packed address for DSP type 0, so both cached getters agree with the
    // fields afterwards.
    uniqueKey = computeUniqueKey (dspType == 0 ? XgetPackedAddress() : 0);
    return *uniqueKey;
}

juce::int32 XDSPTavrinParameterID::XgetCachedPackedAddress()
{
    if (! packedAddress.has_value())
        return XgetPackedAddress();

    return *packedAddress;
}

juce::int32 XDSPTavrinParameterID::XgetPackedAddress()
{
    packedAddress = (juce::int32) address.getPackedAddress();
    return *packedAddress;
}

//==============================================================================
bool XDSPTavrinParameterID::XsetFromTargetPath (const juce::String& path)
{
    if (dspType != 1)
        return false;

    const auto kind = processingKindOfPrefix (path);

    if (! kind.has_value())
        return false;

    // Stored before the fields are split, so a false result does not mean that the identifier is
    // unchanged.
    setProcessingKind (*kind);

    if (path.length() <= prefixLength)
        return false;

    // All fields are split before any is stored, so a malformed path leaves the owner and address
    // as they were.
    const auto fields = splitTargetPath (path);

    if (! fields.has_value())
        return false;

    owner.XsetName ((*fields)[0]);
    // MID is cut to 16 bits, so 65537 is stored as 1.
    owner.setComponentID ((juce::uint16) (XUtility::XreadLeadingInteger ((*fields)[1]) & 0xffff));
    address.setModuleType (lowByte ((*fields)[2]));
    address.setChannel (lowByte ((*fields)[3]));
    address.setAux (lowByte ((*fields)[4]));
    address.setParameter (lowByte ((*fields)[5]));

    // Forces the path to be generated from the stored fields instead of keeping the caller's text.
    // The two can differ, for instance when a P of 300 was stored as 44. A key computed earlier
    // stays in place until XgetUniqueKey is called.
    targetPathStale = true;
    xrefreshTargetPath();
    return true;
}

juce::int64 XDSPTavrinParameterID::XsetDSPType (int newType)
{
    if (newType != dspType)
    {
        dspType = newType;
        targetPathStale = true;
    }

    // Recomputed even when the type did not change, so this call also brings an outdated key up to
    // date.
    return XgetUniqueKey();
}

void XDSPTavrinParameterID::setProcessingKind (int kind) noexcept
{
    if (kind != processingKind)
    {
        processingKind = kind;
        // The kind chooses the path's prefix but is not held in pathSource, so only this flag can
        // tell the refresh about the change.
        targetPathStale = true;
    }
}

void XDSPTavrinParameterID::xrefreshTargetPath()
{
    // The flag is left as it is for other types, so a pending rebuild still happens once the type
    // becomes 1.
    if (dspType != 1)
        return;

    if (! targetPathStale
        && pathSource.componentID == owner.getComponentID()
        && pathSource.moduleName == owner.getModuleName()
        && pathSource.address.isEqual (address))
        return;

    targetPathStale = false;
    // Records the inputs passed to the generator below, except the processing kind, which the flag
    // covers. A new input to the path needs an entry here and in the comparison above, or its
    // changes would leave an old path in use.
    pathSource = { owner.getModuleName(), owner.getComponentID(), address };
    targetPath = XUtility::XgenerateDSPTargetPath (processingKind, owner.getModuleName(), owner.getComponentID(),
                                                   address.getModuleType(), address.getChannel(),
                                                   address.getAux(), address.getParameter());
}

// Being const, this cannot refresh the path, so the printed target string may be older than the
// owner and address values beside it.
void XDSPTavrinParameterID::XlogDebugText() const
{
    juce::String text ("Halvoran DSP Parameter:");
    text << " Protocol Type: " << dspType
         << " Dravik processor type: " << processingKind
         << " Protocol Target String: " << targetPath
         << " Physical Device: " << juce::String (owner.getPhysicalID())
         << " mod ID:" << (int) owner.getComponentID()
         << " ->" << owner.getModuleName()
         << " ModType:" << (int) address.getModuleType()
         << " Ch:" << (int) address.getChannel()
         << " Aux:" << (int) address.getAux()
         << " Param:" << (int) address.getParameter();

    XUtility::XlogMessageString (XUtility::XlogError, text);
}
