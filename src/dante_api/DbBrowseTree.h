#pragma once

#include "dante_api/AudEnv.h"
#include "dante_api/DrChannelFormat.h"
#include "dante_api/DtTxtRecord.h"

#include <vector>

/**
    The device tree of a browse: every Dante device that is advertised, with
    which of its services are advertised on which network, merged under the
    device's name; the device's channels by id and each channel's labels.
    Both browse back ends (ad hoc over DNS-SD, and through the domain
    manager) write into it, and it reports every node added, changed or
    removed through its node-changed callback.

    Presence: each node keeps one mask per network slot (network 0, network
    1, and a third slot for adverts from any other interface) and their OR.
    A network index at or above the number of networks lands in the third
    slot. Additions find the device ignoring letter case; removals match the
    name exactly. A node lives while it is present on some network or holds
    children.

    The tree holds at most DB_TREE_MAX_DEVICES devices: an advert of a
    further one is dropped with an error line (NOMEMORY), so the network
    cannot grow it without bound.

    Ownership and thread: the browse owns its tree and the tree its nodes.
    Everything, callbacks included, runs on the thread that runs the API;
    nothing is locked; a callback must not change the tree. Failures are API
    codes: INVALIDPARAMETER for a bad argument, a name of 32 characters or
    more or a device name that is not routable, NOMEMORY, and for removals DB_ERR_UNKNOWN_DEVICE or
    DB_ERR_UNKNOWN_CHANNEL (only the back ends see these).
*/

/** Service types: bits of a type mask and of presence masks. */
enum : uint32_t
{
    DB_TYPE_MEDIA_DEVICE = 0x01,
    DB_TYPE_MEDIA_CHANNEL = 0x02,
    DB_TYPE_CONMON_DEVICE = 0x04,
    DB_TYPE_SAFE_MODE_DEVICE = 0x08,
    DB_TYPE_UPGRADE_MODE_DEVICE = 0x10,
    DB_TYPE_VIA_DEVICE = 0x20,
    DB_TYPE_AES67_DEVICE = 0x40,
    DB_TYPE_ALL = 0x7F
};

constexpr int DB_NUM_TYPES = 7;

/** The five device kinds (every type but channels and AES67). */
constexpr uint32_t DB_DEVICE_KINDS = DB_TYPE_MEDIA_DEVICE | DB_TYPE_CONMON_DEVICE | DB_TYPE_SAFE_MODE_DEVICE
                                     | DB_TYPE_UPGRADE_MODE_DEVICE | DB_TYPE_VIA_DEVICE;

enum : aud_error_t
{
    DB_ERR_UNKNOWN_DEVICE = 512,
    DB_ERR_UNKNOWN_CHANNEL = 513
};

constexpr int DB_NUM_NETWORK_SLOTS = 3;
constexpr int DB_NAME_SIZE = 32;            // names are shorter than this
constexpr size_t DB_TREE_MAX_DEVICES = 4096;

/** True for a name a route can name as its source device: valid UTF-8
    without "@" or "." (a route names channel@device, and device names are
    host labels). The tree refuses other device names (INVALIDPARAMETER). */
bool db_is_routable_device_name (const char* name);

/** True for text that is valid UTF-8 (no overlong forms, surrogates or code points above U+10FFFF). */
bool db_is_utf8 (const char* text);

/** Node kinds and changes, as the node-changed callback gives them. */
enum : uint32_t
{
    DB_NODE_DEVICE = 0,
    DB_NODE_CHANNEL = 1,
    DB_NODE_LABEL = 2,
    DB_NODE_AES67 = 3
};

enum : uint32_t
{
    DB_NODE_ADDED = 0,
    DB_NODE_CHANGED = 1,
    DB_NODE_REMOVED = 2
};

struct db_presence_t
{
    uint32_t networks[DB_NUM_NETWORK_SLOTS];
    uint32_t combined;
};

/** A device identity as control-and-monitoring adverts give it. */
struct db_device_id_t
{
    dt_id8_t id;
    uint16_t process;
};

/** What one advert of each kind gave. Records are zeroed before they are
    filled, so that they compare byte for byte. */
struct db_media_info_t
{
    uint16_t port;
    dt_arc_txt_t txt;
};

struct db_conmon_info_t
{
    uint16_t port;
    db_device_id_t identity;
    dt_cmc_txt_t txt;
};

struct db_mode_info_t                       // safe mode and upgrade mode
{
    db_device_id_t identity;
    uint16_t version;
};

struct db_via_info_t
{
    uint16_t port;
    dt_via_id_t identity;
    dt_version_t minimum;
    dt_version_t current;
};

struct db_label_node_t
{
    db_presence_t presence;
    char name[DB_NAME_SIZE];
};

struct db_channel_node_t
{
    uint16_t id;
    db_presence_t presence;
    char name[DB_NAME_SIZE];                // the default name; empty until its advert arrives
    dr_format_t format;
    std::vector<db_label_node_t*> labels;   // sorted by text
};

struct db_device_node_t
{
    char name[DB_NAME_SIZE];
    db_presence_t presence;
    char host[DB_NAME_SIZE];                // host target of the latest advert of any kind
    db_media_info_t media;
    db_conmon_info_t conmon;
    db_mode_info_t safeMode;
    db_mode_info_t upgradeMode;
    db_via_info_t via;
    std::vector<db_channel_node_t*> channels;   // sorted by id
};

/** A node as callbacks see it: its kind and the node (a device, channel,
    label, or for kind 3 an AES67 session of the SAP listener). */
struct db_node_t
{
    uint32_t kind;
    const void* node;
};

using db_tree_node_changed_t = void (*) (void* context, const db_node_t* node, uint32_t change);

/** One device advert for the tree: its kind (one DB_TYPE_ bit but channels),
    host target and the values of that kind (the others are not read). */
struct db_device_advert_t
{
    uint32_t kind;
    const char* host;
    db_media_info_t media;
    db_conmon_info_t conmon;
    db_mode_info_t mode;                    // safe or upgrade mode
    db_via_info_t via;
};

/** One channel advert: the channel's default name or one of its labels. */
struct db_channel_advert_t
{
    const char* deviceName;
    const char* channelName;
    uint16_t channelId;
    bool isDefaultName;
    dr_format_t format;
};

struct db_tree_t
{
    aud_env_t* env;                         // for log lines; may be null
    uint32_t types;
    uint32_t numNetworks;
    std::vector<db_device_node_t*> devices; // sorted by name, ignoring case
    void* context;
    db_tree_node_changed_t nodeChanged;
    bool changed;                           // set by every report; the back ends read and clear it
};

//==============================================================================
/** An empty tree for the type mask, one network. */
aud_error_t db_tree_new (aud_env_t* env, uint32_t types, db_tree_t** tree);

/** Frees the tree and its nodes without reports; null is ignored. */
void db_tree_delete (db_tree_t* tree);

void db_tree_set_callback (db_tree_t* tree, db_tree_node_changed_t callback, void* context);

/** The number of networks (1 or 2); a larger index goes to the third slot. */
void db_tree_set_num_networks (db_tree_t* tree, uint32_t numNetworks);

/** Frees every node, reporting each removed (labels, then channels, then
    their device) when notify is set. */
void db_tree_clear (db_tree_t* tree, bool notify);

//==============================================================================
/** Adds or refreshes one device advert on a network. */
aud_error_t db_tree_add_device_advert (db_tree_t* tree, const char* name, uint32_t network,
                                       const db_device_advert_t* advert);

/** Withdraws one kind of a device from a network; DB_ERR_UNKNOWN_DEVICE
    when no device has exactly the name. */
aud_error_t db_tree_remove_device_advert (db_tree_t* tree, const char* name, uint32_t network, uint32_t kind);

/** Withdraws every kind in the mask from a network at once. */
aud_error_t db_tree_remove_device_kinds (db_tree_t* tree, const char* name, uint32_t network, uint32_t kinds);

/** Adds a channel's default name or one of its labels on a network. */
aud_error_t db_tree_add_channel_advert (db_tree_t* tree, uint32_t network, const db_channel_advert_t* advert);

/** Withdraws a channel advert by its name: the channel's default name, else
    a label of that text; DB_ERR_UNKNOWN_DEVICE or DB_ERR_UNKNOWN_CHANNEL. */
aud_error_t db_tree_remove_channel_advert (db_tree_t* tree, const char* deviceName, const char* channelName,
                                           uint32_t network);

//==============================================================================
/** The device with exactly the name; null for none. */
const db_device_node_t* db_tree_find_device (const db_tree_t* tree, const char* name);

/** The node's name (a channel's default name, a label's text); null for an
    AES67 session or a null node. */
const char* db_node_get_name (const db_node_t* node);
