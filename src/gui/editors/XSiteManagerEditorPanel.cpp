/*
 * Splits a mixed list of editors into web-server pages and two special editors, and swaps them
 * through the single editor slot of the multi-page base class. Tab 0 gives that slot back to the
 * base's page display; the other tabs detach what is shown and attach an editor owned here. The
 * special editors are not pages, so layout and destruction compare the current editor with the two
 * owned pointers before handling it differently.
 */
#include "gui/editors/XSiteManagerEditorPanel.h"

#include "devices/XHalvoranSMDevice.h"
#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XControlPanelEditor.h"
#include "gui/editors/XSM3rdPartyControlEditor.h"
#include "gui/editors/XSchedulerEditor.h"

namespace
{
    constexpr int firstTabRow = 702;
    constexpr juce::uint32 tabColour = 0xffd3d3d3;

    juce::StringArray tabNames()
    {
        auto& texts = XTextLookup::XgetInstance();
        return { texts.XgetGUIText (firstTabRow), texts.XgetGUIText (firstTabRow + 1), texts.XgetGUIText (firstTabRow + 2) };
    }

    // Takes the object out of the list when it is of the wanted kind.
    template <typename Editor>
    std::unique_ptr<Editor> takeEditor (juce::OwnedArray<XBaseObject>& editors)
    {
        // removeAndReturn gives up the list's ownership without deleting, so the unique_ptr
        // becomes the sole owner. Returning at once means the shifted indices are not used again.
        for (int i = 0; i < editors.size(); ++i)
            if (dynamic_cast<Editor*> (editors[i]) != nullptr)
                return std::unique_ptr<Editor> (dynamic_cast<Editor*> (editors.removeAndReturn (i)));

        return {};
    }
}

XSiteManagerEditorPanel::XSiteManagerEditorPanel (XBaseTitleBarPanel* parent)
    : XMultiPageEditorPanel (parent),
      tabBar (std::make_unique<XTabSelectionTitleBar> (tabNames(), juce::Colour (tabColour)))
{
    addAndMakeVisible (background);
    addAndMakeVisible (*tabBar);
    tabBar->XaddListener (this);
    setTopInset (tabBarHeight);

    // A size set during base construction cannot reach this class's resized() override, so the tab
    // bar is placed here in that case.
    if (! getLocalBounds().isEmpty())
        resized();
}

XSiteManagerEditorPanel::~XSiteManagerEditorPanel()
{
    // The shown special editor is not a page: take it out before it goes.
    if (XgetEditor() != nullptr && (XgetEditor() == schedulerEditor.get() || XgetEditor() == thirdPartyEditor.get()))
        xdetachEditor();

    schedulerEditor.reset();
    thirdPartyEditor.reset();
    tabBar.reset();
}

void XSiteManagerEditorPanel::XsetSiteManagerEditors (XBaseEditor* owner, juce::OwnedArray<XBaseObject>& editors,
                                                     XBaseContainer* siteContainer)
{
    auto* device = dynamic_cast<XHalvoranSMDevice*> (siteContainer);

    // Tested before anything leaves the list, so on this path the caller still owns the editors.
    if (device == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XSiteManagerEditorPanel::XsetSiteManagerEditors. Invalid container object! Abort.");
        return;
    }

    if (auto scheduler = takeEditor<XSchedulerEditor> (editors))
    {
        scheduler->XinstantiateContainerGUIComponent();
        schedulerEditor = std::move (scheduler);
    }

    if (auto thirdParty = takeEditor<XSM3rdPartyControlEditor> (editors))
    {
        thirdParty->XinstantiateContainerGUIComponent();
        thirdPartyEditor = std::move (thirdParty);
    }

    juce::OwnedArray<XBaseObject> pageEditors;

    // Each call searches from the front again, so the pages keep their list order. Editors of
    // other kinds stay with the caller.
    while (auto page = takeEditor<XControlPanelEditor> (editors))
        pageEditors.add (page.release());

    // Anything XsetPages leaves in pageEditors is deleted with this local list on return.
    XsetPages (owner, pageEditors, device->XgetWebServerContainer());

    // The pages are already set here, so a missing editor is only logged; its tab then shows no
    // editor, because showSpecialEditor skips null.
    if (schedulerEditor == nullptr || thirdPartyEditor == nullptr)
        XUtility::XlogMessage (XUtility::XlogError, "XSiteManagerEditorPanel::XsetSiteManagerEditors. Not all editors are available! Abort.");
}

void XSiteManagerEditorPanel::XtabSelectionChanged (int tabIndex, const juce::String&)
{
    if (tabIndex != currentTab)
    {
        currentTab = tabIndex;

        if (tabIndex == 0)
        {
            setPageMode (true);
            // A negative current page is raised to 0, which asks for the first page.
            xshowPage (juce::jmax (0, XgetCurrentPage()));
            resized();
        }
        else
        {
            showSpecialEditor (tabIndex == 1 ? static_cast<XBaseEditor*> (schedulerEditor.get())
                                             : static_cast<XBaseEditor*> (thirdPartyEditor.get()));
        }
    }

    // Outside the test above, so choosing the current tab again still sets the category of the
    // shared library panel: tab 0 gives 4, tab 1 gives 5, tab 2 gives 0.
    XComponentSelectionPanel::XgetInstance().XsetLibraryContext (tabIndex == 0 ? pagesCategory
                                                                 : tabIndex == 1 ? schedulerCategory
                                                                                 : thirdPartyCategory);
}

void XSiteManagerEditorPanel::showSpecialEditor (XBaseEditor* special)
{
    setPageMode (false);

    // The slot must be free before the next attach. A page leaves through the base's page route, a
    // special editor directly.
    if (XgetEditor() != nullptr)
    {
        if (XgetEditor() == XgetPageEditor (XgetCurrentPage()))
            xdetachCurrentPage();
        else
            xdetachEditor();
    }

    if (special != nullptr)
        xattachEditor (special);

    resized();
}

void XSiteManagerEditorPanel::resized()
{
    XMultiPageEditorPanel::resized();

    const int barHeight = XgetTitleBarHeight();
    const juce::Rectangle<int> tabArea { 2, barHeight + 2, getWidth() - 4, tabBarHeight };

    if (tabBar != nullptr)
        tabBar->setBounds (tabArea);

    background.setBounds (tabArea);

    // The pointer comparison keeps pages out of this branch even if a page editor is also a table.
    if (auto* table = dynamic_cast<ListTableEditor*> (XgetEditor());
        table != nullptr && (XgetEditor() == schedulerEditor.get() || XgetEditor() == thirdPartyEditor.get()))
    {
        // With a panel height of 600 and a title bar of 20, the table gets a minimum height of 551
        // before its size is updated and laid out.
        table->XsetMinimumHeight (getHeight() - barHeight - 29);
        table->XupdateEditorSize();
        layoutEditor (false);
    }
}
