#pragma once

#include "gui/editors/XConsole3rdPartyProtocolDetailScreen.h"
#include "gui/editors/XConsole3rdPartyProtocolListScreen.h"
#include "gui/widgets/XBaseDialog.h"

/**
    The protocol builder: page 0 lists the library's generic protocols, page 1
    is an empty device page, page 2 edits one protocol. The list's actions
    open page 2 on a read-only copy (5), an editable copy (6: a shipped
    protocol's copy under a unique name, a custom one's under its own name and
    id) or a new custom protocol (7); the codes 3 and 4 return to the list.
    Leaving page 2 discards unsaved edits.

    "Close" (pages 0 and 1) ends the dialog with 1, "Cancel" (page 2) with 0,
    and "Save" with 1 once the protocol was saved; a failed save keeps the
    page and its edits. Inside a dialog window the result ends the window,
    otherwise it goes to the dialog's result listeners.

    It owns its page screens. Nothing in the application opens it yet, so it
    is made by whoever shows it. Message thread only.
*/
class XConsole3rdPartyBuilderDialog final : public juce::Component,
                                            public XBaseDialog,
                                            private juce::Button::Listener
{
public:
    enum Page { listPage = 0, devicePage = 1, editorPage = 2 };

    XConsole3rdPartyBuilderDialog();
    ~XConsole3rdPartyBuilderDialog() override;

    /** Handles the page screens' action codes 3 to 7; others are ignored. */
    void XdialogScreenAction (int action) override;

    /** Leaves the current page and enters the page. */
    void xshowPage (int page);

    int getPage() const noexcept { return currentPage; }

    void paint (juce::Graphics&) override;
    void resized() override;

    // The pages and buttons; tests drive them through these.
    XConsole3rdPartyProtocolListScreen listScreen;
    XConsole3rdPartyProtocolDetailScreen editorScreen;
    juce::TextButton closeButton { "Close" }, saveButton { "Save" }, cancelButton;

private:
    void buttonClicked (juce::Button*) override;
    void enterEditor();

    juce::Component listPageContainer, devicePageContainer;
    juce::Viewport editorPageContainer;
    int currentPage = -1;

    // What page 2 opens next.
    const XGenericProtocolDefinition* protocol = nullptr;
    std::unique_ptr<XGenericProtocolDefinition> newProtocol;
    bool copy = false, editable = false, makeUniqueName = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsole3rdPartyBuilderDialog)
};
