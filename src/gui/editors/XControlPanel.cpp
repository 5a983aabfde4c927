/*
 * Hosts a control display inside a title-bar panel and keeps it in step with the panel's
 * visibility, device and zoom. XsetEditor is where displays are swapped: it detaches the old one,
 * then connects the new one to the listener, the title bar and the content. Showing, minimising
 * and going online recompute the live state, which setLive passes to the display only when it
 * changes. The multi-page panel keeps its displays in an owning array and lends the shown one to
 * the base class, so a page switch detaches a page without deleting it.
 */
#include "gui/editors/XControlPanel.h"

#include "containers/XExpandableControlPanelContainer.h"
#include "foundation/XLog.h"
#include "gui/canvas/XGUISizableComponent.h"
#include "gui/editors/PanelContentScaling.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/editors/XControlDisplay.h"
#include "gui/widgets/XScrollWindow.h"
#include "gui/widgets/XTitleBar.h"
#include "model/XComponentEditingAttributes.h"
#include "panels/XControlBaseComponent.h"

XControlPanel::XControlPanel (XBaseTitleBarPanel* parent)
    : XBaseTitleBarPanel (parent, plainTitleBar)
{
}

XControlPanel::~XControlPanel()
{
    detachDisplay();
}

void XControlPanel::detachDisplay()
{
    if (display == nullptr)
        return;

    // The display leaves the content and loses this listener before a possible delete. A display
    // that is not owned lives on and would otherwise keep a pointer to this panel.
    getContentComponent().removeAllChildren();
    display->XremoveDisplayListener (this);

    if (ownsDisplay)
        delete display;

    display = nullptr;
}

void XControlPanel::XsetEditor (XSelectableDisplay* newDisplay)
{
    // Runs only when an owned display gives way to another or to null. The destructor goes
    // straight to detachDisplay and so leaves the container's children in place.
    if (display != nullptr && display != newDisplay && ownsDisplay)
    {
        // The replaced display's components leave its container with it.
        display->XclearSelection();

        // Counts down so that a removal does not shift the entries still to be visited.
        if (auto* container = display->getShownContainer())
            for (int i = display->getCanvasChildren().size(); --i >= 0;)
                if (auto* model = display->getCanvasChildren()[i]->XgetDataModel())
                    container->XremoveChildByComponentID (model->XgetComponentID());
    }

    // Setting the same display again must not reach detachDisplay, which would delete an owned one
    // just before it is used.
    if (display != newDisplay)
        detachDisplay();

    display = newDisplay;

    if (display == nullptr)
        return;

    display->XaddDisplayListener (this);

    if (auto* bar = getTitleBar())
    {
        auto* editor = dynamic_cast<XBaseEditor*> (display);

        if (editor != nullptr && editor->isZoomable())
            bar->XshowZoomSlider();
        else
            bar->XhideZoomSlider();

        bar->XupdateLayout();
    }

    getContentComponent().addAndMakeVisible (*display);

    // Pages of a multi-page panel are not owned; XsetPages has already built their canvases.
    if (ownsDisplay)
        display->XinstantiateContainerGUIComponent();

    if (getMode() != 1 && getLayoutRecord() != nullptr)
        display->setTransform (juce::AffineTransform::scale ((float) getLayoutRecord()->getScale()));
}

//==============================================================================
void XControlPanel::setLive (bool shouldBeLive)
{
    if (live == shouldBeLive)
        return;

    live = shouldBeLive;

    if (auto* controlDisplay = dynamic_cast<XControlDisplay*> (display))
    {
        // The flag comes first because XapplyDSPSubscription reads it to choose between
        // subscribing and unsubscribing.
        controlDisplay->setActive (live);
        controlDisplay->XapplyDSPSubscription();
    }
}

void XControlPanel::setControlsOnline (XSelectableDisplay& page, juce::uint64 deviceKey, XBaseDevice* protocolDevice)
{
    // Splits the key into two words: 0x100000002 becomes low 2 and high 1. Displays of another
    // type are left alone.
    if (auto* controlDisplay = dynamic_cast<XControlDisplay*> (&page))
        controlDisplay->XsetControlsOnline ((juce::uint32) (deviceKey & 0xffffffffu), (juce::uint32) (deviceKey >> 32),
                                            protocolDevice);
}

void XControlPanel::XupdateLiveState()
{
    // A panel without a parent counts as shown, and key 0 counts as having no device.
    auto* parent = getParentPanel();
    setLive (! XisMinimised() && (parent == nullptr || parent->XisShownInHierarchy()) && getMode() == 1
             && getDeviceKey() != 0);
}

void XControlPanel::XshowPanel()
{
    XBaseTitleBarPanel::XshowPanel();
    XupdateLiveState();
}

void XControlPanel::XminimisePanel()
{
    XBaseTitleBarPanel::XminimisePanel();
    XupdateLiveState();
}

void XControlPanel::XactivatePanel (XBaseTitleBarPanel* panel)
{
    XsetActive (panel == this);

    if (panel != this && display != nullptr)
        display->XclearSelection();
}

void XControlPanel::XsetOnlineMode (int newMode, juce::uint64 newKey, XBaseDevice* newDevice)
{
    // The order matters: going offline, the display stops being live before its controls lose the
    // device; going online, the live state is recomputed last, because it reads the mode and key
    // stored here. Mode 1 with key 0 counts as offline.
    const bool online = newMode == 1 && newKey != 0;

    if (! online)
        setLive (false);

    storeOnlineMode (newMode, newKey, newDevice);

    if (display != nullptr)
        setControlsOnline (*display, newMode == 1 ? newKey : 0, newDevice);

    if (online)
        XupdateLiveState();
}

void XControlPanel::XsetPresetIndex (int presetIndex)
{
    if (auto* controlDisplay = dynamic_cast<XControlDisplay*> (display))
        controlDisplay->XshowPresetMembership (presetIndex);
}

void XControlPanel::XlayoutChanged()
{
    if (display != nullptr)
        if (auto* expandable = dynamic_cast<XExpandableControlPanelContainer*> (display->getShownContainer()))
            expandable->XsetModulesModified();
}

void XControlPanel::XsetZoom (float zoom)
{
    // Without a display or scroll window nothing is scaled, but the base class still receives the
    // zoom.
    if (display != nullptr && getScrollWindow() != nullptr)
        scaleDisplayInContent (*getScrollWindow(), getContentComponent(), *display, zoom, true);

    XBaseTitleBarPanel::XsetZoom (zoom);
}

//==============================================================================
XMultiPageControlPanel::XMultiPageControlPanel (XBaseTitleBarPanel* parent)
    : XControlPanel (parent)
{
    // The pages array owns every page, the shown one included.
    setOwnsDisplay (false);
}

XMultiPageControlPanel::~XMultiPageControlPanel()
{
    // Detaches the shown page before the pages array deletes it. The base destructor runs after
    // the members are gone and would otherwise use a deleted display.
    XsetEditor (nullptr);
}

void XMultiPageControlPanel::sizePage (XSelectableDisplay& page, int x, int y)
{
    if (auto* container = page.getShownContainer())
        page.setBounds (x, y, container->XgetContainerWidth(), container->XgetContainerHeight());
}

void XMultiPageControlPanel::XsetPages (juce::Component* owner, juce::OwnedArray<XBaseObject>& displays,
                                         const juce::StringArray& names)
{
    // Detached first, since clearing the array deletes the page that is still shown.
    XsetEditor (nullptr);
    pages.clear();
    pageNames.clear();
    currentPage = -1;

    for (int i = 0; i < displays.size(); ++i)
    {
        // The i-- cancels the loop's own step, so each pass takes index 0 until the array is
        // empty. The pointer destroys an object that turns out not to be a display.
        std::unique_ptr<XBaseObject> object (displays.removeAndReturn (i--));
        auto* page = dynamic_cast<XSelectableDisplay*> (object.get());

        if (page == nullptr)
            continue;

        object.release();
        pages.add (page);
        pageNames.add (names[pages.size() - 1]);
        sizePage (*page, 2, XgetTitleBarHeight() + 2);
        page->XinstantiateContainerGUIComponent();

        if (auto* controlDisplay = dynamic_cast<XControlDisplay*> (page))
            controlDisplay->XaddPageChangeListener (this);
    }

    ownerEditor = owner;
    // With no pages this only logs the invalid number, and the panel stays empty.
    xchangePage (0);
}

void XMultiPageControlPanel::xchangePage (int page)
{
    if (! juce::isPositiveAndBelow (page, pages.size()))
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XMultiPageControlPanel->xchangePage: Invalid Page Number" + juce::String (page));
        return;
    }

    currentPage = page;
    XsetEditor (pages.getUnchecked (page));
}

void XMultiPageControlPanel::XshowPageNamed (const juce::String& pageName)
{
    // The first match wins when two pages share a name.
    for (int i = 0; i < pageNames.size(); ++i)
        if (pageNames[i].equalsIgnoreCase (pageName))
        {
            xchangePage (i);
            return;
        }
}

void XMultiPageControlPanel::XsetOnlineMode (int newMode, juce::uint64 newKey, XBaseDevice* newDevice)
{
    XControlPanel::XsetOnlineMode (newMode, newKey, newDevice);

    // Hidden pages must follow as well, because xchangePage does not pass on the mode. The shown
    // page is simply told twice.
    for (auto* page : pages)
        setControlsOnline (*page, newMode == 1 ? newKey : 0, newDevice);
}

void XMultiPageControlPanel::XactivatePanel (XBaseTitleBarPanel* panel)
{
    XsetActive (panel == this);

    if (panel == this)
        return;

    if (auto* shown = getDisplay())
        shown->XclearSelection();

    for (auto* page : pages)
        page->XclearSelection();
}

void XMultiPageControlPanel::XrequestDeviceValues()
{
    for (auto* page : pages)
    {
        auto* container = dynamic_cast<XControlPanelContainer*> (page->getShownContainer());

        if (container == nullptr)
            continue;

        // Starts afresh for each page, so every container is walked from its beginning, hidden
        // pages included.
        int index = 0;

        while (auto* child = container->XgetNextChild (index))
            if (auto* control = dynamic_cast<XControlBaseComponent*> (child))
                if (control->XgetSourceKind() == XControlBaseComponent::thirdParty
                    || control->XgetSourceKind() == XControlBaseComponent::generic)
                    control->XrequestProxyRead();
    }
}

void XMultiPageControlPanel::XsetZoom (float zoom)
{
    XControlPanel::XsetZoom (zoom);

    for (auto* page : pages)
    {
        // Zoom lives in the transform while the bounds keep the container's size: a page 400 wide
        // at zoom 0.5 keeps width 400 and appears 200 wide. This lets resized restore the bounds
        // without knowing the zoom.
        page->setTransform (juce::AffineTransform::scale (zoom));
        sizePage (*page, 0, 0);
    }
}

void XMultiPageControlPanel::resized()
{
    XControlPanel::resized();

    // Follows the base layout, so the pages end at their containers' size whatever the base class
    // set.
    for (auto* page : pages)
        sizePage (*page, 0, 0);
}
