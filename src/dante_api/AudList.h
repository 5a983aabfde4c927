#pragma once

#include <cstdint>

/**
    The intrusive doubly linked list that every object of the Dante API uses:
    the object embeds a node, whose data points back to the object, and the
    list only links nodes. A node knows the list it is on (null when on
    none), so it can be moved or removed without naming the list.

    Nothing is allocated or freed here. A list and its nodes belong to the
    thread that runs the API; nothing is locked.
*/

struct aud_list_t;

struct aud_list_node_t
{
    void* data;                     // the object the node is embedded in
    aud_list_t* list;               // null while unlinked
    aud_list_node_t* next;
    aud_list_node_t* prev;
};

struct aud_list_t
{
    uint32_t count;
    aud_list_node_t* head;
    aud_list_node_t* tail;
};

/** An unlinked node for an object. */
void aud_list_node_init (aud_list_node_t* node, void* data);

/** Takes the node off whatever list it is on, then links it at the tail. */
void aud_list_append (aud_list_t* list, aud_list_node_t* node);

/** Takes the node off whatever list it is on, then links it at the head. */
void aud_list_prepend (aud_list_t* list, aud_list_node_t* node);

/** Takes the node off whatever list it is on, then links it after a node of
    another's list (appends when that one is the tail). Nothing when the given
    node is on no list. */
void aud_list_insert_after (aud_list_node_t* after, aud_list_node_t* node);

/** Unlinks the node, clears its links and returns the node that was before
    it (null at the head). A node on no list is left alone and null returned. */
aud_list_node_t* aud_list_remove (aud_list_node_t* node);
