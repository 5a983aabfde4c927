/*
 * Loads, saves, compares and copies the identity record of a rack device, and guards access to its
 * slot, Dante and resource arrays by index. Loading, attribute writing, comparing and copying
 * build on the XDeviceID version and then handle the rack fields, so a new field has to be
 * considered in those four places separately. Comparing and copying take a plain XDeviceID and
 * find out by dynamic_cast whether it is a rack record. Slots and Dante interfaces count from 0 in
 * memory but from 1 in the attribute names, and the two name helpers make that step for both
 * loading and writing.
 */
#include "identity/XDravikDeviceID.h"

#include "foundation/XAddressConversions.h"
#include "identity/XDeviceIDAttributes.h"

#include <algorithm>
#include <iterator>

namespace
{
    // Answered by XgetDanteMAC for a bad index. It has static storage, so the returned pointer
    // stays valid after the call.
    constexpr juce::uint8 noMac[6] = {};

    // Loading and writing both take the MAC's attribute name from here, so the two cannot drift
    // apart.
    juce::String danteMacAttributeName (int index)
    {
        return XDeviceID::DanteInterfaceAddresses::attributeName (XDeviceIDXml::danteMacPrefix, index);
    }

    // Attribute names of slot index 0 end in "1", of index 23 in "24".
    juce::String slotAttributeName (const char* prefix, int slot)
    {
        return prefix + juce::String (slot + 1);
    }

    bool isDanteIndex (int index) noexcept
    {
        // Negative values fail as well: 0 and 1 pass, -1 and 2 do not.
        return juce::isPositiveAndBelow (index, XDravikDeviceID::XnumDanteInterfaces);
    }
}

//==============================================================================
bool XDravikDeviceID::XDanteInterfaceSettings::operator== (const XDanteInterfaceSettings& other) const noexcept
{
    // The base operator is named explicitly because a plain == between two settings would call
    // this function again.
    return sameArrays (mac, other.mac)
        && DanteInterfaceAddresses::operator== (other);
}

//==============================================================================
bool XDravikDeviceID::XloadXML (const juce::XmlElement& element)
{
    namespace Xml = XDeviceIDXml;

    // When the base part fails, the rack fields have not been touched yet and keep their former
    // values.
    if (! XDeviceID::XloadXML (element))
        return false;

    // Numbers keep the low bits that fit their field.
    controlPort = (juce::uint32) readNumberAttribute (element, Xml::controlPort);
    updatePort = (juce::uint32) readNumberAttribute (element, Xml::updatePort);
    // getStringAttribute gives an empty string for a missing attribute, which matches the writer
    // leaving out an empty version or password.
    mainVersion = element.getStringAttribute (Xml::mainVersion);
    samplingRate = (juce::int32) readNumberAttribute (element, Xml::samplingRate);

    // Every slot is assigned: a slot the element does not name becomes empty.
    for (int slot = 0; slot < XnumCardSlots; ++slot)
    {
        // Card, type and version of a slot share one number: slot 0 reads the three names ending
        // in 1.
        cardValues[slot] = (juce::int32) readNumberAttribute (element, slotAttributeName (Xml::cardPrefix, slot));
        cardTypes[slot] = (juce::int32) readNumberAttribute (element, slotAttributeName (Xml::cardTypePrefix, slot));
        cardVersions[slot] = element.getStringAttribute (slotAttributeName (Xml::cardVersionPrefix, slot));
    }

    danteCard = (juce::int32) readNumberAttribute (element, Xml::danteCard);
    danteCardType = (juce::int32) readNumberAttribute (element, Xml::danteCardType);
    localPassword = element.getStringAttribute (Xml::localPassword);
    password = element.getStringAttribute (Xml::password);

    // The MAC is handled beside the address group's own read because only the rack settings add it
    // to the addresses.
    for (int i = 0; i < XnumDanteInterfaces; ++i)
    {
        XUtility::XparseMACAddress (element.getStringAttribute (danteMacAttributeName (i)),
                                    dante[i].mac);   // zero bytes when malformed
        dante[i].read (element, i);
    }

    time.read (element);
    design.read (element);

    scheduler = readFlagAttribute (element, Xml::scheduler);
    schedulerHash = element.getStringAttribute (Xml::schedulerHash);
    controller = readFlagAttribute (element, Xml::controller);
    controllerHash = element.getStringAttribute (Xml::controllerHash);
    projectHash = element.getStringAttribute (Xml::projectHash);
    // The member and the attribute constant have different names but belong together; the writer
    // uses the same pair.
    lumoraConfigHash = element.getStringAttribute (Xml::touchPanelHash);

    upgrading = readFlagAttribute (element, Xml::upgrading);

    // LAST_RECALLED_PRESET and UNINIT stay as they are: the device reports them.
    return true;
}

bool XDravikDeviceID::XwriteXMLElement (juce::OutputStream& stream) const
{
    return writeElement (stream, XDeviceIDXml::dravikDeviceElement);
}

// Writes the base attributes first, then the rack ones. The first failed write ends the method
// with false, and what was written before it stays in the stream.
bool XDravikDeviceID::XwriteXMLAttributes (juce::OutputStream& stream) const
{
    namespace Xml = XDeviceIDXml;

    if (! XDeviceID::XwriteXMLAttributes (stream))
        return false;

    // A port of 0 means not set and gets no attribute.
    if (controlPort != 0 && ! writeAttribute (stream, Xml::controlPort, juce::String (controlPort)))
        return false;

    if (updatePort != 0 && ! writeAttribute (stream, Xml::updatePort, juce::String (updatePort)))
        return false;

    // Free text goes through writeTextAttribute, which encodes it; plain writeAttribute serves
    // numbers and the MAC text, which hold nothing to encode.
    if (localPassword.isNotEmpty() && ! writeTextAttribute (stream, Xml::localPassword, localPassword))
        return false;

    if (password.isNotEmpty() && ! writeTextAttribute (stream, Xml::password, password))
        return false;

    if (mainVersion.isNotEmpty() && ! writeTextAttribute (stream, Xml::mainVersion, mainVersion))
        return false;

    // Written even when 0, unlike the ports above.
    if (! (writeAttribute (stream, Xml::lastRecalledPreset, juce::String ((int) lastRecalledPreset))
            && writeAttribute (stream, Xml::uninitialised, juce::String ((int) uninit))))
        return false;

    for (int i = 0; i < XnumDanteInterfaces; ++i)
        if (! (writeAttribute (stream, danteMacAttributeName (i), XUtility::XmacToString (dante[i].mac))
                && dante[i].write (stream, i)))
            return false;

    // && runs from left to right and stops at the first false, so the order here is the order of
    // the attributes in the file.
    if (! (time.write (stream)
            && writeFlagAttribute (stream, Xml::scheduler, scheduler)
            && writeTextAttribute (stream, Xml::schedulerHash, schedulerHash)
            && writeFlagAttribute (stream, Xml::controller, controller)
            && writeTextAttribute (stream, Xml::controllerHash, controllerHash)
            && writeTextAttribute (stream, Xml::projectHash, projectHash)
            && writeTextAttribute (stream, Xml::touchPanelHash, lumoraConfigHash)
            && design.write (stream)
            && writeAttribute (stream, Xml::samplingRate, juce::String (samplingRate))))
        return false;

    // The attribute appears only while an upgrade is under way; loading still assigns the flag
    // each time, so an old true does not survive.
    if (upgrading && ! writeFlagAttribute (stream, Xml::upgrading, true))
        return false;

    if (! writeCardAttributes (stream))
        return false;

    if (danteCard != 0 && ! writeAttribute (stream, Xml::danteCard, juce::String (danteCard)))
        return false;

    if (danteCardType != 0 && ! writeAttribute (stream, Xml::danteCardType, juce::String (danteCardType)))
        return false;

    return true;
}

bool XDravikDeviceID::writeCardAttributes (juce::OutputStream& stream) const
{
    namespace Xml = XDeviceIDXml;

    for (int slot = 0; slot < XnumCardSlots; ++slot)
    {
        // The card value alone decides whether a slot is saved. With card 0, a type or version
        // still held for the slot is dropped from the file.
        if (cardValues[slot] == 0)
            continue;

        // Version texts come from the device: encoded like every other free
        // text, so a quote or '<' in one cannot break the known-device file.
        // Plain version texts have nothing to encode and read as before.
        if (! (writeAttribute (stream, slotAttributeName (Xml::cardPrefix, slot), juce::String (cardValues[slot]))
                && writeAttribute (stream, slotAttributeName (Xml::cardTypePrefix, slot), juce::String (cardTypes[slot]))
                && writeTextAttribute (stream, slotAttributeName (Xml::cardVersionPrefix, slot), cardVersions[slot])))
            return false;
    }

    return true;
}

bool XDravikDeviceID::XisEqual (const XDeviceID& other) const
{
    // The pointer form of the cast gives null for another kind of record, where the reference form
    // would throw.
    const auto* rack = dynamic_cast<const XDravikDeviceID*> (&other);

    if (rack == nullptr || ! XDeviceID::XisEqual (other))
        return false;

    // Slots are compared whole, so a type or version left in a slot whose card value is 0 still
    // makes two records differ, although it is not saved.
    return password == rack->password
        && controlPort == rack->controlPort
        && updatePort == rack->updatePort
        && mainVersion == rack->mainVersion
        && sameArrays (dante, rack->dante)
        && time == rack->time
        && upgrading == rack->upgrading
        && samplingRate == rack->samplingRate
        && danteCard == rack->danteCard
        && danteCardType == rack->danteCardType
        && sameArrays (cardValues, rack->cardValues)
        && sameArrays (cardTypes, rack->cardTypes)
        && sameArrays (cardVersions, rack->cardVersions);
}

void XDravikDeviceID::XcopyFrom (const XDeviceID& other, bool keepPresetHashes)
{
    // Runs before the type check, so a record of another family still hands over what the base
    // copies.
    XDeviceID::XcopyFrom (other, keepPresetHashes);

    const auto* rack = dynamic_cast<const XDravikDeviceID*> (&other);

    // Besides saving work, the self check keeps std::copy from being given a destination that
    // starts inside its own source range, which it does not allow.
    if (rack == nullptr || rack == this)
        return;

    controlPort = rack->controlPort;
    updatePort = rack->updatePort;
    mainVersion = rack->mainVersion;
    // Copied although XisEqual ignores it, so two records that compare equal can still differ
    // here.
    localPassword = rack->localPassword;
    password = rack->password;
    samplingRate = rack->samplingRate;
    danteCard = rack->danteCard;
    danteCardType = rack->danteCardType;
    std::copy (std::begin (rack->cardValues), std::end (rack->cardValues), cardValues);
    std::copy (std::begin (rack->cardTypes), std::end (rack->cardTypes), cardTypes);
    std::copy (std::begin (rack->cardVersions), std::end (rack->cardVersions), cardVersions);
    std::copy (std::begin (rack->dante), std::end (rack->dante), dante);
    time = rack->time;

    // The last resource value stays this record's own.
    std::copy (rack->resourceValues, rack->resourceValues + XnumResourceValues - 1, resourceValues);

    // Kept hashes keep the netlist, schematic, scheduler and controller data with them.
    if (keepPresetHashes)
        return;

    design = rack->design;
    scheduler = rack->scheduler;
    controller = rack->controller;
    schedulerHash = rack->schedulerHash;
    controllerHash = rack->controllerHash;
    projectHash = rack->projectHash;
    lumoraConfigHash = rack->lumoraConfigHash;
}

//==============================================================================
void XDravikDeviceID::XsetDanteInterface (int index, const XDanteInterfaceSettings& settings)
{
    // The whole settings object is replaced, MAC included: settings whose mac was left at its
    // default zeros wipe a MAC stored earlier by XsetDanteMAC.
    if (isDanteIndex (index))
        dante[index] = settings;
}

const XDravikDeviceID::XDanteInterfaceSettings& XDravikDeviceID::XgetDanteInterface (int index) const noexcept
{
    // The method returns a reference, so the fallback must outlive the call; a local object would
    // leave it dangling.
    static const XDanteInterfaceSettings freshSettings;
    return isDanteIndex (index) ? dante[index] : freshSettings;
}

void XDravikDeviceID::XsetDanteMAC (int index, const juce::uint8* macBytes)
{
    // The caller must supply at least six readable bytes. A null pointer leaves the stored MAC as
    // it was.
    if (macBytes != nullptr && isDanteIndex (index))
        std::copy (macBytes, macBytes + 6, dante[index].mac);
}

const juce::uint8* XDravikDeviceID::XgetDanteMAC (int index) const noexcept
{
    // For a valid index the pointer leads into this record: later changes to the MAC show through
    // it, and it must not be used after the record is gone.
    return isDanteIndex (index) ? dante[index].mac : noMac;
}

// Setting 0 empties the slot for saving but leaves its type and version in memory; they are
// cleared through their own setters.
void XDravikDeviceID::XsetCardValue (int slot, juce::int32 card) noexcept
{
    if (isSlot (slot))
        cardValues[slot] = card;
}

juce::int32 XDravikDeviceID::XgetCardValue (int slot) const noexcept
{
    // An empty slot and a slot number out of range both answer 0, so a caller cannot tell them
    // apart.
    return isSlot (slot) ? cardValues[slot] : 0;
}

void XDravikDeviceID::XsetCardType (int slot, juce::int32 type) noexcept
{
    if (isSlot (slot))
        cardTypes[slot] = type;
}

juce::int32 XDravikDeviceID::XgetCardType (int slot) const noexcept
{
    return isSlot (slot) ? cardTypes[slot] : 0;
}

void XDravikDeviceID::XsetCardVersion (int slot, const juce::String& text)
{
    if (isSlot (slot))
        cardVersions[slot] = text;
}

juce::String XDravikDeviceID::XgetCardVersion (int slot) const
{
    // Returned by value, since the fallback is a temporary that a reference could not outlive.
    return isSlot (slot) ? cardVersions[slot] : juce::String();
}

// The parameter is a reference to an array of exactly XnumResourceValues elements, so an array of
// another size does not compile and the copy cannot overrun.
void XDravikDeviceID::XsetResourceValues (const juce::uint32 (&values)[XnumResourceValues]) noexcept
{
    std::copy (std::begin (values), std::end (values), resourceValues);
}

juce::uint32 XDravikDeviceID::XgetResourceValue (int index) const noexcept
{
    // The last valid index is 7; index 8 or -1 gives 0, which a stored value may be too.
    return juce::isPositiveAndBelow (index, XnumResourceValues) ? resourceValues[index] : 0;
}
