/*
 * Keeps devices, their channels and the channels' labels as a tree built from adverts, and tells
 * one callback what changed. Every node has a presence: a bit mask per network slot and their
 * union. Adding an advert finds or makes the node, sets its bit and reports; withdrawing one
 * clears the bit and settles upwards, from label to channel to device. A node stays while it has a
 * bit set or children left. Parents are reported added before their children and removed after
 * them. The lists are sorted for binary search: devices by name ignoring case, channels by id,
 * labels by byte order.
 */
#include "dante_api/DbBrowseTree.h"

#include "dante_api/AudErrors.h"
#include "dante_api/AudLog.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <strings.h>

namespace
{
    // The single bit used in the masks of channels and labels; device masks hold the device kinds
    // instead.
    constexpr uint32_t channelBit = DB_TYPE_MEDIA_CHANNEL;

    // A name that would not fit with its terminator is refused rather than cut, so stored names
    // equal the advertised ones and a later withdrawal can find them.
    bool isUsableName (const char* name)
    {
        return name != nullptr && name[0] != 0 && std::strlen (name) < (size_t) DB_NAME_SIZE;
    }

    bool isUsableDeviceName (const char* name)
    {
        return isUsableName (name) && db_is_routable_device_name (name);
    }

    /** The length of the UTF-8 sequence at p (1 to 4), or 0 when it is not a valid one. */
    int utf8SequenceLength (const unsigned char* p)
    {
        const auto lead = p[0];

        if (lead < 0x80)
            return 1;

        int length = 0;
        uint32_t codePoint = 0;

        // The lead byte's high bits give the length and its low bits start the code point. A stray
        // continuation byte (0x80 to 0xBF) or a lead from 0xF8 up matches no pattern and is
        // refused.
        if ((lead & 0xE0) == 0xC0)       { length = 2; codePoint = lead & 0x1F; }
        else if ((lead & 0xF0) == 0xE0)  { length = 3; codePoint = lead & 0x0F; }
        else if ((lead & 0xF8) == 0xF0)  { length = 4; codePoint = lead & 0x07; }
        else                             return 0;

        for (int i = 1; i < length; ++i)
        {
            if ((p[i] & 0xC0) != 0x80)
                return 0;       // a terminator here ends the check too

            // Six bits come from each continuation byte: 0xC3 0xA9 starts with 3 and gives (3 <<
            // 6) | 0x29 = 0xE9.
            codePoint = (codePoint << 6) | (p[i] & 0x3F);
        }

        // Indexed by length: the smallest code point that needs that many bytes. It rejects
        // overlong forms such as 0xC0 0x80, which decodes to 0 but takes two bytes.
        static constexpr uint32_t smallest[] { 0, 0, 0x80, 0x800, 0x10000 };

        // Also refuses the surrogate range and values past the end of Unicode, such as 0xF4 0x90
        // 0x80 0x80, which decodes to 0x110000.
        if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return 0;

        return length;
    }

    // The last byte stays zero because at most DB_NAME_SIZE - 1 bytes are copied, so the result is
    // terminated even when a long host name is cut. Null gives an empty name.
    void copyName (char (&target)[DB_NAME_SIZE], const char* name)
    {
        std::memset (target, 0, sizeof (target));

        if (name != nullptr)
            std::strncpy (target, name, DB_NAME_SIZE - 1);
    }

    // Networks outside the configured count share the last slot. With a count of 1, network 0 uses
    // slot 0 and network 1 the last one. Networks sharing a slot also share its bits, so a
    // withdrawal on one clears what the other set.
    int slotFor (const db_tree_t* tree, uint32_t network)
    {
        return network < tree->numNetworks && network < DB_NUM_NETWORK_SLOTS - 1 ? (int) network
                                                                                  : DB_NUM_NETWORK_SLOTS - 1;
    }

    // Must follow each change to a slot. The union is rebuilt rather than having the bit removed,
    // because another slot may still hold it: clearing slot 0 of masks 1 and 1 leaves the union at
    // 1.
    void recompute (db_presence_t& presence)
    {
        presence.combined = 0;

        for (const auto mask : presence.networks)
            presence.combined |= mask;
    }

    /** Sets a bit in a slot; true when it was not set. */
    bool setPresence (db_presence_t& presence, int slot, uint32_t bit)
    {
        // A repeated advert ends here, which lets callers stay silent about it.
        if ((presence.networks[slot] & bit) != 0)
            return false;

        presence.networks[slot] |= bit;
        recompute (presence);
        return true;
    }

    bool isPresent (const db_presence_t& presence) { return presence.combined != 0; }

    // The flag is set even without a callback, and nothing here resets it. The record is a local,
    // valid only during the call; for a removal the node must still be allocated.
    void report (db_tree_t* tree, uint32_t kind, const void* node, uint32_t change)
    {
        tree->changed = true;

        if (tree->nodeChanged != nullptr)
        {
            const db_node_t record { kind, node };
            tree->nodeChanged (tree->context, &record, change);
        }
    }

    //==============================================================================
    std::vector<db_device_node_t*>::iterator lowerBound (db_tree_t* tree, const char* name)
    {
        // Uses the same ordering for searching and inserting; a different comparison in either
        // place would break the binary search.
        return std::lower_bound (tree->devices.begin(), tree->devices.end(), name,
                                 [] (const db_device_node_t* device, const char* key)
                                 { return strcasecmp (device->name, key) < 0; });
    }

    db_device_node_t* findIgnoringCase (db_tree_t* tree, const char* name)
    {
        const auto at = lowerBound (tree, name);
        // The lower bound is merely the first device not ordered before the name, so equality
        // still has to be checked.
        return at != tree->devices.end() && strcasecmp ((*at)->name, name) == 0 ? *at : nullptr;
    }

    // Case counts here, unlike in findIgnoringCase: a device stored as "Amp" is not found as
    // "amp". Withdrawals and db_tree_find_device go through this search.
    std::vector<db_device_node_t*>::const_iterator findExactly (const db_tree_t* tree, const char* name)
    {
        return std::find_if (tree->devices.begin(), tree->devices.end(),
                             [name] (const db_device_node_t* device) { return std::strcmp (device->name, name) == 0; });
    }

    /** The device, made (and reported) when missing; null at the cap or without memory. */
    db_device_node_t* findOrCreateDevice (db_tree_t* tree, const char* name, bool& created, aud_error_t& error)
    {
        created = false;

        // An existing device is returned even when the list is full, and it keeps the spelling it
        // was first added with.
        if (auto* device = findIgnoringCase (tree, name))
            return device;

        if (tree->devices.size() >= DB_TREE_MAX_DEVICES)
        {
            aud_log (tree->env != nullptr ? tree->env->log : nullptr, AUD_LOG_ERROR,
                     "db_tree: device limit of %u reached, dropping the advert of \"%s\"\n",
                     (unsigned int) DB_TREE_MAX_DEVICES, name);
            error = AUD_ERR_NOMEMORY;
            return nullptr;
        }

        auto* device = new (std::nothrow) db_device_node_t {};

        if (device == nullptr)
        {
            error = AUD_ERR_NOMEMORY;
            return nullptr;
        }

        copyName (device->name, name);

        // The device belongs to the tree only once the insertion succeeds; until then a failure
        // has to free it here.
        try
        {
            tree->devices.insert (lowerBound (tree, name), device);
        }
        catch (const std::bad_alloc&)
        {
            delete device;
            error = AUD_ERR_NOMEMORY;
            return nullptr;
        }

        // Reporting the addition is left to the caller, which learns of it through this flag. The
        // new device is still empty, so the caller must give it a presence or a channel, or drop
        // it.
        created = true;
        return device;
    }

    void freeChannel (db_channel_node_t* channel)
    {
        for (auto* label : channel->labels)
            delete label;

        delete channel;
    }

    // Frees the device with its channels and labels but does not touch the tree's list; callers
    // take it out first.
    void freeDevice (db_device_node_t* device)
    {
        for (auto* channel : device->channels)
            freeChannel (channel);

        delete device;
    }

    /** Reports a device changed while it is present or has channels; else removes it. */
    void settleDevice (db_tree_t* tree, db_device_node_t* device)
    {
        // A device without adverts of its own stays as long as it has channels.
        if (isPresent (device->presence) || ! device->channels.empty())
        {
            report (tree, DB_NODE_DEVICE, device, DB_NODE_CHANGED);
            return;
        }

        // Reported before it leaves the list and is freed. Callers must not use the device after
        // this function, as it may be gone.
        report (tree, DB_NODE_DEVICE, device, DB_NODE_REMOVED);
        tree->devices.erase (std::find (tree->devices.begin(), tree->devices.end(), device));
        freeDevice (device);
    }

    // Goes on to the device only when the channel was removed; a channel that stays is the sole
    // node reported. Afterwards both pointers may be dangling.
    void settleChannel (db_tree_t* tree, db_device_node_t* device, db_channel_node_t* channel)
    {
        if (isPresent (channel->presence) || ! channel->labels.empty())
        {
            report (tree, DB_NODE_CHANNEL, channel, DB_NODE_CHANGED);
            return;
        }

        report (tree, DB_NODE_CHANNEL, channel, DB_NODE_REMOVED);
        device->channels.erase (std::find (device->channels.begin(), device->channels.end(), channel));
        freeChannel (channel);
        settleDevice (tree, device);
    }

    /** After a failed addition: drops what was made for it and is empty. */
    void dropIfEmpty (db_tree_t* tree, db_device_node_t* device, db_channel_node_t* channel)
    {
        if (channel != nullptr && ! isPresent (channel->presence) && channel->labels.empty())
        {
            report (tree, DB_NODE_CHANNEL, channel, DB_NODE_REMOVED);
            device->channels.erase (std::find (device->channels.begin(), device->channels.end(), channel));
            freeChannel (channel);
        }

        if (device != nullptr && ! isPresent (device->presence) && device->channels.empty())
        {
            report (tree, DB_NODE_DEVICE, device, DB_NODE_REMOVED);
            tree->devices.erase (std::find (tree->devices.begin(), tree->devices.end(), device));
            freeDevice (device);
        }
    }

    // Compares raw bytes, padding included, so the type must be plain data. An advert with unset
    // padding can count as different although its fields are equal.
    template <typename Info>
    bool storeIfDifferent (Info& stored, const Info& given)
    {
        if (std::memcmp (&stored, &given, sizeof (Info)) == 0)
            return false;

        std::memcpy (&stored, &given, sizeof (Info));
        return true;
    }

    // Reads only the part of the advert that belongs to its kind. Both mode kinds take their
    // details from advert.mode but keep them in separate fields.
    bool storeKind (db_device_node_t& device, const db_device_advert_t& advert)
    {
        switch (advert.kind)
        {
            case DB_TYPE_MEDIA_DEVICE:          return storeIfDifferent (device.media, advert.media);
            case DB_TYPE_CONMON_DEVICE:         return storeIfDifferent (device.conmon, advert.conmon);
            case DB_TYPE_SAFE_MODE_DEVICE:      return storeIfDifferent (device.safeMode, advert.mode);
            case DB_TYPE_UPGRADE_MODE_DEVICE:   return storeIfDifferent (device.upgradeMode, advert.mode);
            case DB_TYPE_VIA_DEVICE:            return storeIfDifferent (device.via, advert.via);
            default:                            return false;
        }
    }

    void clearKind (db_device_node_t& device, uint32_t kind)
    {
        switch (kind)
        {
            case DB_TYPE_MEDIA_DEVICE:          std::memset (&device.media, 0, sizeof (device.media)); break;
            case DB_TYPE_CONMON_DEVICE:         std::memset (&device.conmon, 0, sizeof (device.conmon)); break;
            case DB_TYPE_SAFE_MODE_DEVICE:      std::memset (&device.safeMode, 0, sizeof (device.safeMode)); break;
            case DB_TYPE_UPGRADE_MODE_DEVICE:   std::memset (&device.upgradeMode, 0, sizeof (device.upgradeMode)); break;
            case DB_TYPE_VIA_DEVICE:            std::memset (&device.via, 0, sizeof (device.via)); break;
            default:                            break;
        }
    }

    // A single bit has nothing in common with itself minus one: 4 & 3 is 0, while 6 & 5 is 4 and
    // is refused.
    bool isOneDeviceKind (uint32_t kind)
    {
        return kind != 0 && (kind & (kind - 1)) == 0 && (kind & DB_DEVICE_KINDS) == kind;
    }

    // Sets the iterator even when nothing is found: it is then where a channel of this id must be
    // inserted, and is good until the list changes.
    db_channel_node_t* findChannel (db_device_node_t& device, uint16_t id, std::vector<db_channel_node_t*>::iterator& at)
    {
        at = std::lower_bound (device.channels.begin(), device.channels.end(), id,
                               [] (const db_channel_node_t* channel, uint16_t key) { return channel->id < key; });
        return at != device.channels.end() && (*at)->id == id ? *at : nullptr;
    }
}

//==============================================================================
bool db_is_utf8 (const char* text)
{
    if (text == nullptr)
        return false;

    // Steps by whole sequences, so continuation bytes are not mistaken for leads. An empty text
    // passes.
    for (const auto* p = reinterpret_cast<const unsigned char*> (text); *p != 0;)
    {
        const int length = utf8SequenceLength (p);

        if (length == 0)
            return false;

        p += length;
    }

    return true;
}

bool db_is_routable_device_name (const char* name)
{
    // A byte search is enough, as neither character's byte can occur inside a multi-byte UTF-8
    // sequence. An empty name passes here and is refused by isUsableName.
    return name != nullptr && std::strpbrk (name, "@.") == nullptr && db_is_utf8 (name);
}

//==============================================================================
aud_error_t db_tree_new (aud_env_t* env, uint32_t types, db_tree_t** tree)
{
    if (tree == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *tree = new (std::nothrow) db_tree_t {};

    if (*tree == nullptr)
        return AUD_ERR_NOMEMORY;

    (*tree)->env = env;
    (*tree)->types = types;
    (*tree)->numNetworks = 1;
    return AUD_SUCCESS;
}

void db_tree_delete (db_tree_t* tree)
{
    if (tree == nullptr)
        return;

    db_tree_clear (tree, false);
    delete tree;
}

void db_tree_set_callback (db_tree_t* tree, db_tree_node_changed_t callback, void* context)
{
    if (tree == nullptr)
        return;

    tree->nodeChanged = callback;
    tree->context = context;
}

// Presence already recorded is not moved to other slots. Set the count while the tree is empty, or
// a later withdrawal may look in a different slot from the one its advert was put in.
void db_tree_set_num_networks (db_tree_t* tree, uint32_t numNetworks)
{
    if (tree != nullptr)
        tree->numNetworks = numNetworks;
}

void db_tree_clear (db_tree_t* tree, bool notify)
{
    if (tree == nullptr)
        return;

    // Taken out first, so that a report never shows a half-cleared list.
    auto devices = std::move (tree->devices);
    // A moved-from vector is valid but its contents are unspecified, so it is emptied explicitly.
    tree->devices.clear();

    // Each device is freed right after its own reports, with its labels and channels reported
    // before it. Without notify nothing is reported and the changed flag is left as it was.
    for (auto* device : devices)
    {
        if (notify)
        {
            for (auto* channel : device->channels)
            {
                for (auto* label : channel->labels)
                    report (tree, DB_NODE_LABEL, label, DB_NODE_REMOVED);

                report (tree, DB_NODE_CHANNEL, channel, DB_NODE_REMOVED);
            }

            report (tree, DB_NODE_DEVICE, device, DB_NODE_REMOVED);
        }

        freeDevice (device);
    }
}

//==============================================================================
aud_error_t db_tree_add_device_advert (db_tree_t* tree, const char* name, uint32_t network,
                                       const db_device_advert_t* advert)
{
    // Everything is checked before the lookup, so that a bad advert cannot leave an empty device
    // behind.
    if (tree == nullptr || advert == nullptr || ! isUsableDeviceName (name) || ! isOneDeviceKind (advert->kind))
        return AUD_ERR_INVALIDPARAMETER;

    bool created = false;
    aud_error_t error = AUD_SUCCESS;
    auto* device = findOrCreateDevice (tree, name, created, error);

    if (device == nullptr)
        return error;

    bool changed = created;
    // Joined with |= so that each store runs even when a change is already known; a short-circuit
    // would skip it.
    changed |= setPresence (device->presence, slotFor (tree, network), advert->kind);

    // Compared up to the stored length: a longer host name was cut when stored and would otherwise
    // look changed with each advert. A null host keeps the stored one.
    if (advert->host != nullptr && std::strncmp (device->host, advert->host, DB_NAME_SIZE - 1) != 0)
    {
        copyName (device->host, advert->host);
        changed = true;
    }

    changed |= storeKind (*device, *advert);

    // One report covers all the differences; an identical repeat gives none.
    if (changed)
        report (tree, DB_NODE_DEVICE, device, created ? DB_NODE_ADDED : DB_NODE_CHANGED);

    return AUD_SUCCESS;
}

aud_error_t db_tree_remove_device_advert (db_tree_t* tree, const char* name, uint32_t network, uint32_t kind)
{
    if (! isOneDeviceKind (kind))
        return AUD_ERR_INVALIDPARAMETER;

    return db_tree_remove_device_kinds (tree, name, network, kind);
}

aud_error_t db_tree_remove_device_kinds (db_tree_t* tree, const char* name, uint32_t network, uint32_t kinds)
{
    if (tree == nullptr || name == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const auto at = findExactly (tree, name);

    if (at == tree->devices.end())
        return DB_ERR_UNKNOWN_DEVICE;

    auto* device = *at;
    const int slot = slotFor (tree, network);
    // Limits the request to what this slot really holds: a slot with device kinds 5 asked to
    // withdraw 6 loses just 4.
    const uint32_t withdrawn = device->presence.networks[slot] & kinds & DB_DEVICE_KINDS;

    if (withdrawn == 0)
        return AUD_SUCCESS;

    device->presence.networks[slot] &= ~withdrawn;
    recompute (device->presence);

    // Details are wiped once no network carries the kind. The loop visits single bits up to
    // DB_TYPE_VIA_DEVICE, so a device kind with a higher bit would need a higher bound.
    for (uint32_t kind = 1; kind <= DB_TYPE_VIA_DEVICE; kind <<= 1)
        if ((withdrawn & kind) != 0 && (device->presence.combined & kind) == 0)
            clearKind (*device, kind);

    // The host came with the device's own adverts, so it goes with the last of them, even if
    // channels keep the device in the tree.
    if (! isPresent (device->presence))
        std::memset (device->host, 0, sizeof (device->host));

    settleDevice (tree, device);
    return AUD_SUCCESS;
}

aud_error_t db_tree_add_channel_advert (db_tree_t* tree, uint32_t network, const db_channel_advert_t* advert)
{
    if (tree == nullptr || advert == nullptr || ! isUsableDeviceName (advert->deviceName)
        || ! isUsableName (advert->channelName) || ! db_is_utf8 (advert->channelName))
        return AUD_ERR_INVALIDPARAMETER;

    bool deviceCreated = false;
    aud_error_t error = AUD_SUCCESS;
    auto* device = findOrCreateDevice (tree, advert->deviceName, deviceCreated, error);

    if (device == nullptr)
        return error;

    // Reported before the channel so that the callback knows the parent first. The device has no
    // presence of its own yet; its channel will keep it alive.
    if (deviceCreated)
        report (tree, DB_NODE_DEVICE, device, DB_NODE_ADDED);

    std::vector<db_channel_node_t*>::iterator at;
    auto* channel = findChannel (*device, advert->channelId, at);
    const bool channelCreated = channel == nullptr;

    if (channelCreated)
    {
        channel = new (std::nothrow) db_channel_node_t {};

        // The throw brings a failed allocation and a failed insertion to the same cleanup, where
        // deleting null does no harm.
        try
        {
            if (channel == nullptr)
                throw std::bad_alloc();

            channel->id = advert->channelId;
            channel->format = advert->format;
            device->channels.insert (at, channel);
        }
        catch (const std::bad_alloc&)
        {
            delete channel;
            // The channel is not in the list, so only the device is passed; it is removed if it
            // was made for this advert.
            dropIfEmpty (tree, device, nullptr);
            return AUD_ERR_NOMEMORY;
        }
    }

    const int slot = slotFor (tree, network);

    // A default name belongs to the channel itself; another name becomes a label beneath it.
    if (advert->isDefaultName)
    {
        // Name and format are taken only when the slot gains the bit. A further default name in
        // the same slot changes nothing until the first is withdrawn, while one from another slot
        // replaces both.
        if (setPresence (channel->presence, slot, channelBit))
        {
            copyName (channel->name, advert->channelName);
            channel->format = advert->format;
            report (tree, DB_NODE_CHANNEL, channel, channelCreated ? DB_NODE_ADDED : DB_NODE_CHANGED);
        }

        return AUD_SUCCESS;
    }

    // Such a channel has an empty name and no presence; the label about to be added keeps it in
    // the tree.
    if (channelCreated)
        report (tree, DB_NODE_CHANNEL, channel, DB_NODE_ADDED);

    // Also the place where a missing label is inserted, so the list must not change before that.
    auto labelAt = std::lower_bound (channel->labels.begin(), channel->labels.end(), advert->channelName,
                                     [] (const db_label_node_t* label, const char* key)
                                     { return std::strcmp (label->name, key) < 0; });
    const bool labelCreated = labelAt == channel->labels.end() || std::strcmp ((*labelAt)->name, advert->channelName) != 0;
    db_label_node_t* label = labelCreated ? nullptr : *labelAt;

    if (labelCreated)
    {
        label = new (std::nothrow) db_label_node_t {};

        try
        {
            if (label == nullptr)
                throw std::bad_alloc();

            copyName (label->name, advert->channelName);
            channel->labels.insert (labelAt, label);
        }
        catch (const std::bad_alloc&)
        {
            delete label;
            // A channel or device made for this label was already reported added, so its removal
            // is reported too.
            dropIfEmpty (tree, device, channel);
            return AUD_ERR_NOMEMORY;
        }
    }

    if (setPresence (label->presence, slot, channelBit))
        report (tree, DB_NODE_LABEL, label, labelCreated ? DB_NODE_ADDED : DB_NODE_CHANGED);

    return AUD_SUCCESS;
}

aud_error_t db_tree_remove_channel_advert (db_tree_t* tree, const char* deviceName, const char* channelName,
                                           uint32_t network)
{
    if (tree == nullptr || deviceName == nullptr || channelName == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const auto at = findExactly (tree, deviceName);

    if (at == tree->devices.end())
        return DB_ERR_UNKNOWN_DEVICE;

    auto* device = *at;
    const int slot = slotFor (tree, network);

    // Channel names are searched before labels, so a channel's own name wins over a label of the
    // same text.
    for (auto* channel : device->channels)
    {
        if (std::strcmp (channel->name, channelName) != 0)
            continue;

        if ((channel->presence.networks[slot] & channelBit) == 0)
            return AUD_SUCCESS;

        channel->presence.networks[slot] &= ~channelBit;
        recompute (channel->presence);

        // Blanked so that a channel kept by its labels no longer answers to a withdrawn name.
        if (! isPresent (channel->presence))
            std::memset (channel->name, 0, sizeof (channel->name));

        // The return has to follow at once: settling may free the channel and the device, whose
        // list this loop is walking.
        settleChannel (tree, device, channel);
        return AUD_SUCCESS;
    }

    for (auto* channel : device->channels)
    {
        for (auto* label : channel->labels)
        {
            if (std::strcmp (label->name, channelName) != 0)
                continue;

            if ((label->presence.networks[slot] & channelBit) == 0)
                return AUD_SUCCESS;

            label->presence.networks[slot] &= ~channelBit;
            recompute (label->presence);

            if (isPresent (label->presence))
            {
                report (tree, DB_NODE_LABEL, label, DB_NODE_CHANGED);
                return AUD_SUCCESS;
            }

            // Reported while still allocated, then taken out. Losing its last label may leave the
            // channel empty, so the channel is settled next and, if it stays, reported changed.
            report (tree, DB_NODE_LABEL, label, DB_NODE_REMOVED);
            channel->labels.erase (std::find (channel->labels.begin(), channel->labels.end(), label));
            delete label;
            settleChannel (tree, device, channel);
            return AUD_SUCCESS;
        }
    }

    return DB_ERR_UNKNOWN_CHANNEL;
}

//==============================================================================
const db_device_node_t* db_tree_find_device (const db_tree_t* tree, const char* name)
{
    // The returned device belongs to the tree, and the pointer is good until the device is removed
    // or the tree cleared.
    if (tree == nullptr || name == nullptr)
        return nullptr;

    const auto at = findExactly (tree, name);
    return at != tree->devices.end() ? *at : nullptr;
}

const char* db_node_get_name (const db_node_t* node)
{
    if (node == nullptr || node->node == nullptr)
        return nullptr;

    // The kind decides the cast, so it must match the node. AES67 nodes give null, whereas a
    // channel known just by its labels gives an empty string.
    switch (node->kind)
    {
        case DB_NODE_DEVICE:    return static_cast<const db_device_node_t*> (node->node)->name;
        case DB_NODE_CHANNEL:   return static_cast<const db_channel_node_t*> (node->node)->name;
        case DB_NODE_LABEL:     return static_cast<const db_label_node_t*> (node->node)->name;
        default:                return nullptr;
    }
}
