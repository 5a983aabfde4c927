/*
 * Fills a tree with the pages of a container and turns selections, drops and button clicks into
 * calls to the page listeners. XsetPageContainer hangs one leaf per page under the root branch,
 * and xfindListedPage later checks the untyped pointer of a tree callback against those leaves.
 * The fields collapsible, online and pageCount decide the texts, layout and enabled state of the
 * buttons, so setPageButtonTexts, resized or xupdateButtons has to run after one of them changes.
 * Layouts and collapse changes end in xnotifyResized, which lets the host tile again.
 */
#include "gui/editors/XPageSelectionDisplay.h"
#include "gui/widgets/TextFitting.h"

#include "containers/XBaseContainer.h"
#include "gui/editors/XArrowButtonImage.h"
#include "gui/editors/XTreeColours.h"
#include "gui/widgets/XDragAndDropData.h"
#include "gui/widgets/XTreeLeafItem.h"
#include "model/XNamedComponent.h"
#include "text/XTextTables.h"

namespace
{
    namespace GUIRow
    {
        constexpr int pageSelection = 372;
        constexpr int add = 373;
        constexpr int rename = 374;
        constexpr int pages = 375;
        constexpr int deletePage = 89;
        constexpr int resizePanel = 422;
        constexpr int newPanel = 868;
        constexpr int settings = 3;
    }

    constexpr int pageHintRow = 10;     // "Drag and drop screen names to re-order screens."
    constexpr int borderWidth = 3;
    constexpr int arrowSize = 20;
    constexpr int buttonHeight = 20;
    // Two rows of buttonHeight: the tree starts right below the resize row and the page button
    // row, so the two values change together.
    constexpr int treeTop = 40;
    const juce::Colour background { 0xffcbcbcb };
    const juce::Colour titleBackground { 0xff828282 };
    const juce::Colour titleText { 0xffd2d2d2 };

    /** The child of the container with the display order, or null. */
    XBaseObject* childAtOrder (const XBaseContainer& container, int order)
    {
        // The loop leaves index alone and relies on XgetNextChild to advance it and to return null
        // at the end. With two children of the same order the first one wins.
        int index = 0;

        while (auto* child = container.XgetNextChild (index))
            if (child->XgetDisplayOrder() == order)
                return child;

        return nullptr;
    }
}

XPageSelectionDisplay::XPageSelectionDisplay()
{
    // These limits apply to dragging the border, which resizes through the constrainer; bounds set
    // directly by the host are not clamped.
    constrainer.setMinimumWidth (minimumWidth);
    constrainer.setMaximumWidth (maximumWidth);
    // The order is top, left, bottom, right, so only the right edge can be dragged.
    border.setBorderThickness ({ 0, 0, 0, borderWidth });

    XTreeColours::applyBranchColours();
    root.XsetText (XUtility::XgetGUIText (GUIRow::pages));
    root.XsetAcceptsDrops();
    root.XaddListener (this);
    tree.setRootItem (&root);
    addAndMakeVisible (tree);
    addAndMakeVisible (border);

    XArrowButtonImage::apply (collapseButton, XArrowButtonImage::leftArrow);
    XArrowButtonImage::apply (expandButton, XArrowButtonImage::rightArrow);
    addAndMakeVisible (collapseButton);
    addChildComponent (expandButton);

    title.XsetText (XUtility::XgetGUIText (GUIRow::pageSelection));
    title.XsetColours (titleBackground, titleText);
    title.XsetFontHeight (14.0f);
    title.XsetOrientation (1, 0);
    addChildComponent (title);

    deleteButton.setButtonText (XUtility::XgetGUIText (GUIRow::deletePage));
    resizeButton.setButtonText (XUtility::XgetGUIText (GUIRow::resizePanel));

    for (auto* button : { static_cast<juce::Button*> (&collapseButton), static_cast<juce::Button*> (&expandButton),
                          static_cast<juce::Button*> (&addButton), static_cast<juce::Button*> (&renameButton),
                          static_cast<juce::Button*> (&deleteButton), static_cast<juce::Button*> (&resizeButton) })
        button->addListener (this);

    for (auto* button : { &addButton, &renameButton, &deleteButton, &resizeButton })
        addAndMakeVisible (button);

    setPageButtonTexts();
    xupdateButtons();
}

XPageSelectionDisplay::~XPageSelectionDisplay()
{
    // The root is declared after the tree and therefore destroyed before it; without detaching it
    // here the tree would be left pointing at a destroyed item.
    tree.setRootItem (nullptr);
}

void XPageSelectionDisplay::XsetPageContainer (XBaseContainer* newContainer)
{
    container = newContainer;
    root.clearSubItems();

    if (container != nullptr)
    {
        // Orders 0, 1 and 3 list two pages, because the walk ends at the gap. A child without a
        // name is skipped but does not end the walk, so a row can differ from a display order:
        // with order 1 unnamed, the page of order 2 sits in row 1.
        for (int order = 0;; ++order)
        {
            auto* page = childAtOrder (*container, order);

            if (page == nullptr)
                break;

            auto* named = dynamic_cast<XNamedComponent*> (page);

            if (named == nullptr)
                continue;

            // The root branch takes ownership in addSubItem and deletes the leaf in clearSubItems.
            auto* leaf = new XTreeLeafItem (XDragAndDropData::treeBranch, pageHintRow);
            leaf->XsetText (named->XgetName());
            // Hands over page, not named: xfindListedPage casts the untyped pointer straight back
            // to XBaseObject, which is valid only for the pointer type stored here.
            leaf->XsetObject (page);
            leaf->XsetTextColour (XTreeColours::leafText);
            leaf->XaddListener (this);
            root.addSubItem (leaf);
        }
    }

    if (! root.isOpen())
        root.setOpen (true);

    // Counts the listed leaves, not the children of the container, so a container with only
    // unnamed children leaves the page actions disabled.
    pageCount = root.getNumSubItems();
    xupdateButtons();
}

void XPageSelectionDisplay::setCANControllerForm (bool isCANController)
{
    // Without its arrow a collapsed list could never open again.
    if (isCANController)
        xsetCollapsed (false);

    // Must follow the expansion above, which shows the collapse arrow and the resize button again;
    // the two calls below then hide them for the CAN form.
    collapsible = ! isCANController;
    collapseButton.setVisible (collapsible);
    resizeButton.setVisible (collapsible);
    setPageButtonTexts();
    resized();
}

void XPageSelectionDisplay::XsetOnlineMode (bool shouldBeOnline)
{
    online = shouldBeOnline;
    xupdateButtons();
}

void XPageSelectionDisplay::XselectPage (int index)
{
    if (! juce::isPositiveAndBelow (index, root.getNumSubItems()))
        return;

    auto* item = root.getSubItem (index);

    if (! item->canBeSelected())
        return;

    // The second argument deselects the other items first, so one page at a time is selected.
    item->setSelected (true, true);
    tree.repaint();
}

void XPageSelectionDisplay::XaddPageListener (XPageSelectionDisplayListener* listener)
{
    // Only the pointer is kept, so a listener has to stay alive for as long as this list can call
    // it.
    if (listener != nullptr)
        pageListeners.addIfNotAlreadyThere (listener);
}

void XPageSelectionDisplay::XaddResizeListener (XTopLevelPanelResizeListener* listener)
{
    if (listener != nullptr)
        resizeListeners.addIfNotAlreadyThere (listener);
}

//==============================================================================
void XPageSelectionDisplay::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    tree.setBounds (0, treeTop, w - borderWidth, h - treeTop);
    // Covers the whole component, yet takes the mouse only within its 3-pixel right edge, so the
    // tree and buttons stay clickable.
    border.setBounds (getLocalBounds());

    int pageButtonsTop = 0, pageButtonsHeight = treeTop;

    if (collapsible)
    {
        collapseButton.setBounds (w - arrowSize, 0, arrowSize, arrowSize);
        // Shares the place of the collapse arrow; xsetCollapsed shows one and hides the other.
        expandButton.setBounds (w - arrowSize, 0, arrowSize, arrowSize);
        // Turned a quarter, the title fills the strip below the arrows.
        title.setBounds (-arrowSize, 0, h - arrowSize, w);
        resizeButton.setBounds (0, 0, w - arrowSize, buttonHeight);
        pageButtonsTop = buttonHeight;
        pageButtonsHeight = buttonHeight;
    }

    // Integer thirds: at a width of 200 the buttons start at 0, 66 and 133, each 66 wide.
    addButton.setBounds (0, pageButtonsTop, w / 3, pageButtonsHeight);
    deleteButton.setBounds (w / 3, pageButtonsTop, w / 3, pageButtonsHeight);
    renameButton.setBounds (2 * w / 3, pageButtonsTop, w / 3, pageButtonsHeight);

    xnotifyResized();
}

void XPageSelectionDisplay::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void XPageSelectionDisplay::PageButton::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    auto& look = getLookAndFeel();
    look.drawButtonBackground (g, *this, findColour (buttonColourId), isHighlighted, isDown);

    // The font of a row button, so "Delete" and "Settings" fit a third of the list.
    g.setFont (look.getTextButtonFont (*this, buttonHeight));
    // Disabled text is drawn at half opacity.
    g.setColour (findColour (textColourOffId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    TextFitting::draw (g, getButtonText(), getLocalBounds().reduced (2, 0), juce::Justification::centred, 2);
}

//==============================================================================
void XPageSelectionDisplay::XtreeItemSelected (int row, void* object)
{
    // Null when the selected item is not a listed page, such as the root; the selection is still
    // reported, so listeners must expect a null page.
    auto* page = xfindListedPage (object);
    xcallPageListeners ([row, page] (auto& listener) { listener.XpageSelectedHandler (row, page); });
}

void XPageSelectionDisplay::XtreeItemDropped (int insertIndex, void* object)
{
    // Only pages of this list are moved; a branch dragged from another tree is no page here.
    if (auto* page = xfindListedPage (object))
        xcallPageListeners ([insertIndex, page] (auto& listener) { listener.XpageMovedHandler (insertIndex, page); });
}

void XPageSelectionDisplay::buttonClicked (juce::Button* button)
{
    if (button == &collapseButton)
        return xsetCollapsed (true);

    if (button == &expandButton)
        return xsetCollapsed (false);

    // The arrows are handled before this test, so the list also collapses and expands while
    // online.
    if (online)
        return;

    if (button == &addButton)
        xcallPageListeners ([] (auto& listener) { listener.XaddPageRequest(); });
    else if (button == &renameButton)
        xcallPageListeners ([] (auto& listener) { listener.XrenamePageRequest(); });
    else if (button == &deleteButton)
        xcallPageListeners ([] (auto& listener) { listener.XdeletePageRequest(); });
    else if (button == &resizeButton)
        xcallPageListeners ([] (auto& listener) { listener.XresizePanelRequest(); });
}

//==============================================================================
void XPageSelectionDisplay::xsetCollapsed (bool shouldBeCollapsed)
{
    if (shouldBeCollapsed == collapsed)
        return;

    // Set before the listeners are told, so that XisCollapsed already gives the new state when
    // they ask. The width is not changed here; that is left to the host.
    collapsed = shouldBeCollapsed;
    collapseButton.setVisible (! collapsed);
    expandButton.setVisible (collapsed);
    title.setVisible (collapsed);

    for (auto* button : { &addButton, &renameButton, &deleteButton, &resizeButton })
        button->setVisible (! collapsed);

    xnotifyResized();
}

void XPageSelectionDisplay::setPageButtonTexts()
{
    addButton.setButtonText (XUtility::XgetGUIText (collapsible ? GUIRow::add : GUIRow::newPanel));
    renameButton.setButtonText (XUtility::XgetGUIText (collapsible ? GUIRow::rename : GUIRow::settings));
}

void XPageSelectionDisplay::xupdateButtons()
{
    // With no pages and offline only the add button is enabled; online none of the four is.
    const bool pageButtons = pageCount > 0 && ! online;
    renameButton.setEnabled (pageButtons);
    resizeButton.setEnabled (pageButtons);
    deleteButton.setEnabled (pageButtons);
    addButton.setEnabled (! online);
}

void XPageSelectionDisplay::xnotifyResized()
{
    // Runs from the last listener to the first and tests the index again before the call, in case
    // a callback has shortened the array. A listener added during the round lands behind the index
    // and waits for the next one.
    for (int i = resizeListeners.size(); --i >= 0;)
        if (i < resizeListeners.size())
            resizeListeners.getUnchecked (i)->XtopLevelPanelResized (resizeReason);
}

// Compares addresses without following the pointer, so an object from another tree simply finds no
// match and gives null.
XBaseObject* XPageSelectionDisplay::xfindListedPage (void* object) const
{
    if (object == nullptr)
        return nullptr;

    for (int i = 0; i < root.getNumSubItems(); ++i)
        if (auto* leaf = dynamic_cast<XTreeLeafItem*> (root.getSubItem (i)); leaf != nullptr && leaf->XgetObject() == object)
            return static_cast<XBaseObject*> (object);

    return nullptr;
}

// The template can be defined here, below its uses, because it is private and called only from
// this file. It walks the listeners the way xnotifyResized does.
template <typename Call>
void XPageSelectionDisplay::xcallPageListeners (Call&& call)
{
    for (int i = pageListeners.size(); --i >= 0;)
        if (i < pageListeners.size())
            call (*pageListeners.getUnchecked (i));
}
