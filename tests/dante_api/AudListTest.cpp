/*
 * Checks a doubly linked list whose nodes live inside the caller's items, so linking moves
 * pointers and allocates nothing in these tests. A node knows the list it is on, which lets it be
 * removed, or have another inserted after it, without naming the list. The tests read a list from
 * both ends, since a wrong prev or tail pointer would not show when walking forwards.
 */
#include "dante_api/AudList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // The node points back at its own item, so an Item must not be copied: the copy's node would
    // still lead to the original.
    struct Item
    {
        int value = 0;
        aud_list_node_t node {};

        explicit Item (int v) : value (v) { aud_list_node_init (&node, this); }
    };

    std::vector<int> forwards (const aud_list_t& list)
    {
        std::vector<int> values;

        for (auto* node = list.head; node != nullptr; node = node->next)
            values.push_back (static_cast<Item*> (node->data)->value);

        return values;
    }

    std::vector<int> backwards (const aud_list_t& list)
    {
        std::vector<int> values;

        for (auto* node = list.tail; node != nullptr; node = node->prev)
            values.insert (values.begin(), static_cast<Item*> (node->data)->value);

        return values;
    }
}

TEST (AudList, LinksAtBothEndsAndAfterANode)
{
    aud_list_t list {};
    Item one (1), two (2), three (3), four (4), five (5);

    aud_list_append (&list, &two.node);
    aud_list_prepend (&list, &one.node);
    aud_list_append (&list, &four.node);
    aud_list_insert_after (&two.node, &three.node);
    // Inserting after the last node has to move the tail as well, although no list is passed in.
    aud_list_insert_after (&four.node, &five.node);

    EXPECT_EQ (forwards (list), (std::vector<int> { 1, 2, 3, 4, 5 }));
    EXPECT_EQ (backwards (list), forwards (list));
    EXPECT_EQ (list.count, 5u);
    EXPECT_EQ (list.tail, &five.node);
    EXPECT_EQ (three.node.list, &list);
}

TEST (AudList, RemovingGivesThePreviousNodeAndLeavesUnlinkedNodesAlone)
{
    aud_list_t list {};
    Item one (1), two (2), three (3);
    aud_list_append (&list, &one.node);
    aud_list_append (&list, &two.node);
    aud_list_append (&list, &three.node);

    EXPECT_EQ (aud_list_remove (&two.node), &one.node);
    EXPECT_EQ (two.node.list, nullptr);
    EXPECT_EQ (two.node.next, nullptr);
    EXPECT_EQ (two.node.prev, nullptr);
    EXPECT_EQ (two.node.data, &two);

    EXPECT_EQ (aud_list_remove (&one.node), nullptr);
    // The node is already off the list, so nothing changes and the count stays at 1. Null is also
    // the answer for removing the head, so it does not tell the two cases apart.
    EXPECT_EQ (aud_list_remove (&one.node), nullptr);
    EXPECT_EQ (list.count, 1u);
    EXPECT_EQ (forwards (list), (std::vector<int> { 3 }));

    aud_list_remove (&three.node);
    EXPECT_EQ (list.count, 0u);
    EXPECT_EQ (list.head, nullptr);
    EXPECT_EQ (list.tail, nullptr);
}

TEST (AudList, LinkingANodeTakesItOffTheListItWasOn)
{
    aud_list_t first {};
    aud_list_t second {};
    Item one (1), two (2), three (3);
    aud_list_append (&first, &one.node);
    aud_list_append (&first, &two.node);
    aud_list_append (&second, &three.node);

    aud_list_prepend (&second, &two.node);
    EXPECT_EQ (forwards (first), (std::vector<int> { 1 }));
    EXPECT_EQ (forwards (second), (std::vector<int> { 2, 3 }));
    EXPECT_EQ (first.count, 1u);
    EXPECT_EQ (second.count, 2u);

    aud_list_insert_after (&three.node, &one.node);
    EXPECT_EQ (first.count, 0u);
    EXPECT_EQ (first.head, nullptr);
    // Read from the tail, because node one is now the last and the tail must have moved to it.
    EXPECT_EQ (backwards (second), (std::vector<int> { 2, 3, 1 }));

    // Moving within its own list.
    aud_list_append (&second, &two.node);
    EXPECT_EQ (forwards (second), (std::vector<int> { 3, 1, 2 }));
    // Taking the node off and linking it again cancel out, so the count stays at 3.
    EXPECT_EQ (second.count, 3u);
}
