/*
 * Links and unlinks nodes embedded in other objects, keeping head, tail, count and each node's
 * list pointer in step. The insert functions first remove the node through aud_list_remove, so a
 * node is on one list at most.
 */
#include "dante_api/AudList.h"

void aud_list_node_init (aud_list_node_t* node, void* data)
{
    if (node == nullptr)
        return;

    *node = {};
    node->data = data;
}

void aud_list_append (aud_list_t* list, aud_list_node_t* node)
{
    if (list == nullptr || node == nullptr)
        return;

    // Must come before the tail is read, as the node may itself be this list's tail.
    aud_list_remove (node);
    node->list = list;
    node->prev = list->tail;

    if (list->tail != nullptr)
        list->tail->next = node;
    else
        list->head = node;

    list->tail = node;
    ++list->count;
}

void aud_list_prepend (aud_list_t* list, aud_list_node_t* node)
{
    if (list == nullptr || node == nullptr)
        return;

    aud_list_remove (node);
    node->list = list;
    node->next = list->head;

    if (list->head != nullptr)
        list->head->prev = node;
    else
        list->tail = node;

    list->head = node;
    ++list->count;
}

void aud_list_insert_after (aud_list_node_t* after, aud_list_node_t* node)
{
    if (after == nullptr || node == nullptr || after == node || after->list == nullptr)
        return;

    aud_list_remove (node);
    auto* list = after->list;

    // Checked after the removal, which can change the tail: in a list A, B, moving B after A first
    // leaves A as the tail. Past this point after->next is not null.
    if (after == list->tail)
    {
        aud_list_append (list, node);
        return;
    }

    node->list = list;
    node->prev = after;
    node->next = after->next;
    after->next->prev = node;
    after->next = node;
    ++list->count;
}

aud_list_node_t* aud_list_remove (aud_list_node_t* node)
{
    if (node == nullptr || node->list == nullptr)
        return nullptr;

    auto* list = node->list;
    // Kept for the return value, since the node's own links are cleared below.
    auto* before = node->prev;

    if (before != nullptr)
        before->next = node->next;
    else
        list->head = node->next;

    if (node->next != nullptr)
        node->next->prev = before;
    else
        list->tail = before;

    --list->count;
    node->list = nullptr;
    node->next = nullptr;
    node->prev = nullptr;
    return before;
}
