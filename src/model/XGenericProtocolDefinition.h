#pragma once

#include "model/XObjectDefinition.h"
#include "protocol/XGenericProtocolDescription.h"

/**
    The definition of a generic control protocol, shipped or the user's own
    (custom): the definition's identity and maker texts, the protocol
    description it owns, and whether it is custom. Devices, controls and
    control-logic blocks name the protocol by its identifier.

    Read from a DEFINITION element: the maker's attributes, CUSTOM ("TRUE"),
    then the description from the same element (a description that fails to
    read does not reject the definition). Written back as one whole DEFINITION
    element; CUSTOM only when set.

    Custom identifiers: the process keeps the highest identifier of a custom
    protocol the library took so far (2500000 at start, never lowered); a new
    custom protocol takes the next one. They lie in the user range, above
    2500000 and at most 3999999 (the last protocol identifier).

    Same ownership and threading as every definition; the protocol screens
    change custom definitions (and copies of them) on the message thread.
*/
class XGenericProtocolDefinition final : public XManufacturerDefinition
{
public:
    /** The highest custom identifier before any custom protocol is loaded. */
    static constexpr juce::uint32 XinitialHighestCustomID = 2500000;

    /** The last identifier a protocol may have. */
    static constexpr juce::uint32 lastProtocolID = 3999999;

    /** Whether a custom protocol may have the identifier. */
    static bool isUserIdentifier (juce::int64 identifier) noexcept
    {
        return identifier > XinitialHighestCustomID && identifier <= lastProtocolID;
    }

    /** Maker defaults, a new description, not custom. */
    XGenericProtocolDefinition() = default;

    int loadDefinition (const DefinitionElement& element) override;

    /** A line feed and "<DEFINITION", the maker's attributes, CUSTOM="TRUE"
        when custom, the description (which closes the start tag and writes its
        children), then a line feed and "</DEFINITION>". False at the first
        refused write. */
    bool XexportXML (juce::OutputStream& stream) const override;

    /** The maker's copy; into another protocol definition also the custom
        flag and a copy of the description. */
    void XcopyDefinition (XObjectDefinition& target) const override;

    //==============================================================================
    const XGenericProtocolDescription& XgetProtocolDescription() const noexcept { return protocol; }
    XGenericProtocolDescription& XgetProtocolDescription() noexcept             { return protocol; }

    bool XisCustom() const noexcept                             { return custom; }
    void XsetCustom (bool isCustom) noexcept                    { custom = isCustom; }

    /** The value table of a generic parameter: the first of its messages, in
        the order write message, write reply, read message, read reply
        (identifiers 0 skipped), that exists and names a value table the
        description holds; null when none does. */
    const XGenericValueTable* XfindLookupTable (int writeMessage, int readMessage,
                                                int writeReply, int readReply) const;

    //==============================================================================
    // Passed to the description.

    /** The message with the identifier, or null. */
    XGenericMessageDescription* XfindMessage (int messageId) const   { return protocol.XfindMessage (messageId); }

    /** Every message's identifier and DESC, in ascending identifier order. */
    void XgetMessageList (juce::Array<int>& ids, juce::StringArray& descriptions) const
    {
        protocol.XgetMessageList (ids, descriptions);
    }

    /** One field per device parameter, valued from its default text. */
    void XinitializeDeviceParamBuffer (XGenericFieldBuffer& buffer) const
    {
        protocol.XinitializeDeviceParamBuffer (buffer);
    }

    //==============================================================================
    /** The highest custom identifier loaded or raised to so far (process-wide,
        unguarded: used where the definitions load and change). */
    static juce::uint32 XgetHighestCustomID() noexcept;

    /** Raises the highest custom identifier to the identifier when that is
        higher; never lowers it. */
    static void XraiseHighestCustomID (juce::uint32 identifier) noexcept;

private:
    XGenericProtocolDescription protocol;
    bool custom = false;
};
