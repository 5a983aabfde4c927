#pragma once

#include "gui/editors/XGUIBuilderBaseComponent.h"
#include "protocol/XGenericOutMessage.h"

#include <map>

class XGUIBuilderMessage;

/**
    Edits one OUT_MESSAGE of the protocol's start or periodic lists as a row
    of 430 by 25: which outgoing message is sent, the periodic time (periodic
    lists) or the start offset (the start list), and the gap before the next
    message. Each choice is written into the entry at once; "Not Specified"
    stores -1. A stored time that is none of the listed ones selects nothing
    and is kept until another is chosen.

    The message editors and message ids belong to the protocol editor, in the
    same order, and are read when the message choice is filled; it calls
    XfillMessageChoices again after changing them. A widget without a record
    ignores every callback. Message thread only.
*/
class XGUIBuilderMessagePolling : public XGUIBuilderBaseComponent,
                                  private juce::ComboBox::Listener
{
public:
    enum ListKind { periodicList = 0, startList = 1 };

    XGUIBuilderMessagePolling (XGenericOutMessage* record, int listKind,
                               const juce::OwnedArray<XGUIBuilderMessage>* messageEditors,
                               const juce::Array<int>* messageIds, bool editable);
    ~XGUIBuilderMessagePolling() override;

    /** Refills the message choice with the outgoing messages and selects MESSAGE_ID. */
    void XfillMessageChoices();

    /** The messages were renumbered: MESSAGE_ID follows the old-to-new map. */
    void XremapMessageID (const std::map<int, int>& oldToNew);

    XGenericOutMessage* XgetOutMessageRecord() const noexcept { return record; }

    /** Forgets the record, the lists and the editable flag. */
    void XdetachRecord();

    void XupdateLayout() override;

    /** The item id that stands for -1, "Not Specified". */
    static constexpr int notSpecified = 9999999;

    // The controls; tests drive them through these.
    juce::ComboBox message, periodicTime, startOffset, sendGap;

private:
    void comboBoxChanged (juce::ComboBox*) override;

    void xloadFromRecord();
    void xapplyEditState();

    XGenericOutMessage* record;
    int listKind;
    const juce::OwnedArray<XGUIBuilderMessage>* messageEditors;
    const juce::Array<int>* messageIds;
    bool editable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIBuilderMessagePolling)
};
