/*
 * Edits one polling entry: which message to send, and the periodic time, start offset and send gap
 * that go with it. The record holds the data; a change in a box is written to it and the boxes are
 * then loaded back from it. The message choice is built from the owner's editors and ids, two
 * lists read in parallel, and must be refilled when they change. The kind of list the entry
 * belongs to decides which time boxes are shown.
 */
#include "gui/editors/XGUIBuilderMessagePolling.h"

#include "gui/editors/XGUIBuilderMessage.h"

namespace
{
    // The time in milliseconds doubles as the combo box item id, so the times in one table must be
    // unique and not 0, which JUCE reserves for no selection.
    struct TimeItem
    {
        const char* text;
        int milliseconds;
    };

    const TimeItem periodicTimes[] = {
        { "100ms", 100 }, { "200ms", 200 }, { "500ms", 500 }, { "1s", 1000 }, { "2s", 2000 }, { "5s", 5000 },
        { "10s", 10000 }, { "20s", 20000 }, { "30s", 30000 }, { "60s", 60000 }
    };

    // 50 ms steps up to 300 ms, then 100 ms steps.
    const TimeItem delayTimes[] = {
        { "50ms", 50 }, { "100ms", 100 }, { "150ms", 150 }, { "200ms", 200 }, { "250ms", 250 }, { "300ms", 300 },
        { "400ms", 400 }, { "500ms", 500 }, { "600ms", 600 }, { "700ms", 700 }, { "800ms", 800 },
        { "900ms", 900 }, { "1s", 1000 }
    };

    // The array length is deduced, so tables of different length can be passed without a separate
    // count.
    template <size_t count>
    void fillTimes (juce::ComboBox& choice, const TimeItem (&items)[count])
    {
        choice.addItem ("Not Specified", XGUIBuilderMessagePolling::notSpecified);
        choice.addSeparator();

        for (const auto& item : items)
            choice.addItem (item.text, item.milliseconds);
    }

    // The record stores -1 for an unset time, shown as "Not Specified". A stored time that is not
    // in the table, such as 750, has no item and leaves the box blank.
    void selectTime (juce::ComboBox& choice, int milliseconds)
    {
        choice.setSelectedId (milliseconds == -1 ? XGUIBuilderMessagePolling::notSpecified : milliseconds,
                              juce::dontSendNotification);
    }

    // The inverse of selectTime: choosing "2s" gives id 2000 and stores 2000, while "Not
    // Specified" stores -1.
    int storedTime (int itemId)
    {
        return itemId == XGUIBuilderMessagePolling::notSpecified ? -1 : itemId;
    }
}

XGUIBuilderMessagePolling::XGUIBuilderMessagePolling (XGenericOutMessage* recordToEdit, int kind,
                                                      const juce::OwnedArray<XGUIBuilderMessage>* messageEditorList,
                                                      const juce::Array<int>* messageIdList, bool isEditable)
    : record (recordToEdit), listKind (kind), messageEditors (messageEditorList), messageIds (messageIdList),
      editable (isEditable)
{
    for (auto* choice : { &message, &periodicTime, &startOffset, &sendGap })
        xaddChoice (*choice, this);

    // The items have to be in place before xloadFromRecord selects among them.
    fillTimes (periodicTime, periodicTimes);
    fillTimes (startOffset, delayTimes);
    fillTimes (sendGap, delayTimes);

    XfillMessageChoices();
    xloadFromRecord();
    xapplyEditState();
    XupdateLayout();
}

XGUIBuilderMessagePolling::~XGUIBuilderMessagePolling() = default;

// Drops the pointers so the owner can destroy the record and the lists first; the other methods
// then return early.
void XGUIBuilderMessagePolling::XdetachRecord()
{
    record = nullptr;
    messageEditors = nullptr;
    messageIds = nullptr;
    editable = false;
}

void XGUIBuilderMessagePolling::XfillMessageChoices()
{
    if (record == nullptr || messageIds == nullptr)
        return;

    message.clear (juce::dontSendNotification);
    // Editor i belongs to id i. Taking the shorter length keeps the index valid in both lists if
    // one has already grown or shrunk.
    const int count = messageEditors != nullptr ? juce::jmin (messageIds->size(), messageEditors->size()) : 0;

    for (int i = 0; i < count; ++i)
    {
        const auto* description = (*messageEditors)[i]->XgetMessageRecord();
        const int id = (*messageIds)[i];

        // Incoming messages are never sent on their own.
        if (description == nullptr || description->getDirection() != XGenericMessageDescription::outgoing || id == -1)
            continue;

        message.addItem ("Message " + juce::String (id), id + 1);
    }

    // Item ids are the message id plus one, so message 4 is item 5. An id of -1 gives 0, which
    // means no selection.
    message.setSelectedId (record->getMessageId() + 1, juce::dontSendNotification);
}

// Changes the record only; the box shows the new id after the next refill or load. An id missing
// from the map is kept.
void XGUIBuilderMessagePolling::XremapMessageID (const std::map<int, int>& oldToNew)
{
    if (record == nullptr)
        return;

    if (auto found = oldToNew.find (record->getMessageId()); found != oldToNew.end())
        record->setMessageId (found->second);
}

void XGUIBuilderMessagePolling::xloadFromRecord()
{
    if (record == nullptr)
        return;

    message.setSelectedId (record->getMessageId() + 1, juce::dontSendNotification);
    selectTime (periodicTime, record->getPeriodicTime());
    selectTime (startOffset, record->getStartOffset());
    selectTime (sendGap, record->getSendGap());
}

void XGUIBuilderMessagePolling::xapplyEditState()
{
    if (record == nullptr)
        return;

    for (auto* choice : { &message, &periodicTime, &startOffset, &sendGap })
    {
        choice->setEnabled (editable);
        xsetBackground (*choice, editable ? enabledBoxColour : disabledBoxColour);
    }
}

// The send gap moves left when neither list-specific time is shown. In the periodic and start
// lists it begins at 260 and the row is 430 wide; otherwise it begins at 140 and the row is 310
// wide.
void XGUIBuilderMessagePolling::XupdateLayout()
{
    if (record == nullptr)
        return;

    message.setBounds (0, 0, 120, 20);
    int x = 140;
    periodicTime.setVisible (listKind == periodicList);
    startOffset.setVisible (listKind == startList);

    if (listKind == periodicList || listKind == startList)
    {
        (listKind == periodicList ? periodicTime : startOffset).setBounds (x, 0, 100, 20);
        x = 260;
    }

    sendGap.setBounds (x, 0, 150, 20);
    xapplySize (x + 170, 25);
}

void XGUIBuilderMessagePolling::comboBoxChanged (juce::ComboBox* choice)
{
    if (record == nullptr || ! editable)
        return;

    const int id = choice->getSelectedId();

    if (choice == &message)
        record->setMessageId (id - 1);
    else if (choice == &periodicTime)
        record->setPeriodicTime (storedTime (id));
    else if (choice == &startOffset)
        record->setStartOffset (storedTime (id));
    else if (choice == &sendGap)
        record->setSendGap (storedTime (id));

    // Loading back shows what the record actually holds after its setter ran.
    xloadFromRecord();
    xapplyEditState();
}
