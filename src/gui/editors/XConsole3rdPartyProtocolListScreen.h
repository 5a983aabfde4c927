#pragma once

#include "gui/widgets/XBaseTableScreen.h"
#include "gui/widgets/XDialogScreenListener.h"
#include "model/XGenericProtocolDefinition.h"

/**
    The protocol builder's first page: every generic protocol of the library
    in ascending id order, each row with "Details" (shipped protocols), "Edit"
    or "Create Copy", and "Delete" (custom protocols), and a "Create New
    Protocol" button. A button press selects its row's protocol and reports an
    action code to the listeners (5 details, 6 edit or copy, 7 new); deleting
    asks first, then removes the protocol from the library and rewrites the
    custom protocol file, answering a failed rewrite with a message.

    The rows point at library definitions and are valid until the list is
    cleared or reloaded. Message thread only.
*/
class XConsole3rdPartyProtocolListScreen : public XBaseTableScreen,
                                           private juce::Button::Listener
{
public:
    /** The action codes reported to the listeners. */
    enum Action { viewAction = 5, editAction = 6, createAction = 7 };

    /** The tags of the button cells. */
    enum ButtonKind { deleteKind = 0, detailsKind = 1, editKind = 2 };

    enum Column
    {
        idColumn = 1, nameColumn, descriptionColumn, manufacturerColumn, typeColumn,
        detailsColumn, editColumn, deleteColumn
    };

    static constexpr juce::uint32 oddRowColour = 0xffeeeeee;
    static constexpr juce::uint32 customRowColour = 0xffd6ecd2;
    static constexpr juce::uint32 warningButtonColour = 0xffe57373;

    XConsole3rdPartyProtocolListScreen();
    ~XConsole3rdPartyProtocolListScreen() override;

    /** Lists the library's generic protocols again, in ascending id order. */
    void XloadProtocolList();

    /** Empties the list. */
    void xclearProtocolList();

    /** The protocol of the row whose button was pressed last, or null. */
    const XGenericProtocolDefinition* XgetSelectedProtocol() const noexcept { return selected; }

    /** Listeners are not owned; they are told the action codes, the last added first. */
    void XaddDialogScreenListener (XDialogScreenListener* listener);
    void XremoveDialogScreenListener (XDialogScreenListener* listener);

    bool XcellButtonClicked (int row, int column, int tag) override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;
    void resized() override;

    // The controls; tests drive them through these.
    juce::Label hint;
    juce::TextButton createButton { "Create New Protocol" };
    juce::TableListBox table;

private:
    void buttonClicked (juce::Button*) override;

    void report (int action);
    void deleteProtocol (const XGenericProtocolDefinition& protocol);

    juce::Array<int> ids;
    juce::Array<XGenericProtocolDefinition*> rows;
    const XGenericProtocolDefinition* selected = nullptr;
    juce::Array<XDialogScreenListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsole3rdPartyProtocolListScreen)
};
