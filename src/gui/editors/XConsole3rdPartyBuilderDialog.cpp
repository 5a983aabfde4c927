/*
 * Switches between three pages that share the area above a row of buttons. An action from the list
 * screen is first turned into a source protocol and three flags; xshowPage then clears what the
 * old page held, fills the new one and, for the editor, lets enterEditor hand that source over.
 * The buttons end the dialog, Save only after the editor screen has stored the protocol.
 */
#include "gui/editors/XConsole3rdPartyBuilderDialog.h"

#include "foundation/XTextLookup.h"

namespace
{
    constexpr int cancelTextRow = 80;
}

XConsole3rdPartyBuilderDialog::XConsole3rdPartyBuilderDialog()
{
    listPageContainer.addAndMakeVisible (listScreen);
    listScreen.setTopLeftPosition (10, 10);
    // The false keeps ownership here: editorScreen is a member, so the viewport must not delete
    // it.
    editorPageContainer.setViewedComponent (&editorScreen, false);

    for (auto* container : std::initializer_list<juce::Component*> { &listPageContainer, &devicePageContainer, &editorPageContainer })
        addChildComponent (container);

    cancelButton.setButtonText (XTextLookup::XgetInstance().XgetGUIText (cancelTextRow));

    for (auto* button : { &closeButton, &saveButton, &cancelButton })
    {
        button->addListener (this);
        addChildComponent (button);
    }

    listScreen.XaddDialogScreenListener (this);
    // Wide enough for a message editor and the vertical scroll bar.
    setSize (1120, 720);
    xshowPage (listPage);
}

XConsole3rdPartyBuilderDialog::~XConsole3rdPartyBuilderDialog()
{
    listScreen.XremoveDialogScreenListener (this);
    editorScreen.xclearProtocol();
}

void XConsole3rdPartyBuilderDialog::XdialogScreenAction (int action)
{
    // Wiped for every action, ignored ones included, so that a source left over from an earlier
    // choice can't reach enterEditor.
    protocol = nullptr;
    newProtocol.reset();
    copy = editable = makeUniqueName = false;

    switch (action)
    {
        case 3:
        case 4:
            xshowPage (listPage);
            return;

        case XConsole3rdPartyProtocolListScreen::viewAction:
            // Read while the list is still loaded. xshowPage clears the list before enterEditor
            // uses this pointer, so the definition has to outlive that clearing.
            protocol = listScreen.XgetSelectedProtocol();
            copy = true;
            break;

        case XConsole3rdPartyProtocolListScreen::editAction:
            protocol = listScreen.XgetSelectedProtocol();
            copy = editable = true;
            makeUniqueName = protocol != nullptr && ! protocol->XisCustom();
            break;

        case XConsole3rdPartyProtocolListScreen::createAction:
            newProtocol = std::make_unique<XGenericProtocolDefinition>();
            newProtocol->XsetCustom (true);
            // One above the highest custom id, so a highest id of 41 gives the new protocol 42.
            newProtocol->XsetID ((int) XGenericProtocolDefinition::XgetHighestCustomID() + 1);
            editable = makeUniqueName = true;
            break;

        default:
            return;
    }

    xshowPage (editorPage);
}

void XConsole3rdPartyBuilderDialog::xshowPage (int page)
{
    // The old page is left before the new one is entered, since pages 0 and 1 share the Close
    // button and hiding it last would undo the showing. currentPage starts at -1, so the
    // constructor's call leaves nothing; naming the list page while it is shown reloads it.
    switch (currentPage)
    {
        case listPage:
            listPageContainer.setVisible (false);
            listScreen.xclearProtocolList();
            closeButton.setVisible (false);
            break;
        case devicePage:
            devicePageContainer.setVisible (false);
            closeButton.setVisible (false);
            break;
        case editorPage:
            editorPageContainer.setVisible (false);
            editorScreen.xclearProtocol();
            saveButton.setVisible (false);
            cancelButton.setVisible (false);
            break;
        default:
            break;
    }

    currentPage = page;

    switch (page)
    {
        case listPage:
            listPageContainer.setVisible (true);
            listScreen.XloadProtocolList();
            closeButton.setVisible (true);
            break;
        case devicePage:
            devicePageContainer.setVisible (true);
            closeButton.setVisible (true);
            break;
        case editorPage:
            editorPageContainer.setVisible (true);
            enterEditor();
            saveButton.setVisible (true);
            cancelButton.setVisible (true);
            break;
        default:
            break;
    }

    resized();
}

void XConsole3rdPartyBuilderDialog::enterEditor()
{
    // A new protocol is moved into the editor screen, while a listed one is passed by reference
    // and stays with its owner. XdialogScreenAction sets at most one of the two; with neither set,
    // nothing is handed over.
    if (newProtocol != nullptr)
        editorScreen.XsetProtocol (std::move (newProtocol), editable, makeUniqueName);
    else if (protocol != nullptr && copy)
        editorScreen.XsetProtocol (*protocol, editable, makeUniqueName);
}

void XConsole3rdPartyBuilderDialog::buttonClicked (juce::Button* button)
{
    int result = 0;

    if (button == &closeButton)
        result = 1;
    else if (button == &saveButton)
    {
        if (! editorScreen.XsaveProtocol())
            return;

        result = 1;
    }

    XendDialog (*this, result);
}

void XConsole3rdPartyBuilderDialog::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void XConsole3rdPartyBuilderDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    for (auto* container : std::initializer_list<juce::Component*> { &listPageContainer, &devicePageContainer, &editorPageContainer })
        container->setSize (w - 4, h - 54);

    // At 1120 by 720 the pages get 1116 by 666 and the list screen 1096 by 646, which keeps a
    // margin of 10 on every side.
    listScreen.setSize (w - 24, h - 74);
    // Widens with the dialog but doesn't narrow again: once 1096 wide it stays so in an 800 wide
    // dialog, and the viewport scrolls.
    editorScreen.setSize (juce::jmax (editorScreen.getWidth(), w - 24), editorScreen.getHeight());
    closeButton.setBounds ((w - 74) / 2, h - 39, buttonWidth, buttonHeight);
    saveButton.setBounds ((w - 4) / 2 - 100, h - 39, buttonWidth, buttonHeight);
    cancelButton.setBounds ((w - 4) / 2 + 30, h - 39, buttonWidth, buttonHeight);
}
