/*
 * Keeps a framed panel fitted inside its parent's area and switches it between normal, tiled,
 * maximised and minimised states. normalBounds is the remembered placement that untiling and
 * restoring go back to. Title-bar events and placement calls end in setBounds; a change of size
 * then runs resized, which measures the parent, refits the panel and lays out bar, content and
 * border. The state flags must therefore be set before setBounds, because resized decides by them
 * whether the new bounds are the normal ones. Close, save and activation are passed on to the
 * panel listeners.
 */
#include "gui/editors/XBaseTitleBarPanel.h"

#include "foundation/XLog.h"
#include "gui/editors/XPanelListener.h"
#include "gui/widgets/XProjectTitleBar.h"
#include "gui/widgets/XScrollWindow.h"
#include "gui/widgets/XTitleBar.h"
#include "model/XComponentEditingAttributes.h"

namespace
{
    constexpr int borderThickness = 3;
    // Larger than any real panel: the constrainer treats an on-screen amount above the component's
    // own size as "all of it", so no edge can be resized out of the parent.
    constexpr int wholeInsideParent = 0x0fffffff;
    constexpr int titleBarHeightWithoutParent = 20;
    const juce::Colour dragFill { 0xffffc0cb };
    const juce::Colour frameColour { 0xff555555 };
}

int XBaseTitleBarPanel::titleBarHeightOf (int kind) noexcept
{
    return kind == plainTitleBar ? 15 : (kind == projectTitleBar ? 30 : 0);
}

XBaseTitleBarPanel::XBaseTitleBarPanel (XBaseTitleBarPanel* parent, int kind)
    : titleBarKind (kind), parentPanel (parent)
{
    // The scroll window must exist before any setBounds, because resized uses it without a null
    // check, and xconstrainToParent below may already trigger resized.
    scrollWindow = std::make_unique<XScrollWindow>();
    scrollWindow->XfillBackground();
    // The content is a plain member of the panel, so the scroll window must not take ownership of
    // it.
    scrollWindow->setViewedComponent (&content, false);
    addAndMakeVisible (*scrollWindow);

    if (kind == plainTitleBar)
    {
        titleBar = std::make_unique<XTitleBar>();
        titleBar->XaddListener (this);
        titleBar->XshowButton (XTitleBar::closeButton);

        // A top-level panel has no maximise button, which is why setTitleButtonsForMaximised
        // leaves it alone too.
        if (parent != nullptr)
            titleBar->XshowButton (XTitleBar::maximiseButton);

        titleBar->XsetTitleBarColour (juce::Colour (designTitleColour));
    }
    else if (kind == projectTitleBar)
    {
        titleBar = std::make_unique<XProjectTitleBar>();
        titleBar->XaddListener (this);
    }

    // Added after the scroll window, so the bar lies in front where resized lets the two overlap
    // by 2 pixels.
    if (titleBar != nullptr)
        addAndMakeVisible (*titleBar);

    if (parent != nullptr)
    {
        constrainer = std::make_unique<juce::ComponentBoundsConstrainer>();
        constrainer->setMinimumSize (minimumWidth, minimumHeight);
        constrainer->setMinimumOnscreenAmounts (wholeInsideParent, wholeInsideParent, wholeInsideParent, wholeInsideParent);
        // The border covers the whole panel but takes mouse hits just along its edges, so it can
        // lie in front of the bar and the content. It exists exactly when there is a parent panel.
        border = std::make_unique<juce::ResizableBorderComponent> (this, constrainer.get());
        border->setBorderThickness (juce::BorderSize<int> (borderThickness));
        addAndMakeVisible (*border);
        xconstrainToParent();
    }
}

XBaseTitleBarPanel::~XBaseTitleBarPanel()
{
    if (titleBar != nullptr)
        titleBar->XremoveListener (this);

    // The border holds a raw pointer to the constrainer, so it goes first.
    border.reset();
    constrainer.reset();
    titleBar.reset();
    // The content is declared after the scroll window and would be destroyed before it, so it is
    // detached here and the window deleted while the content still lives.
    scrollWindow->setViewedComponent (nullptr, false);
    scrollWindow.reset();
}

//==============================================================================
void XBaseTitleBarPanel::XaddPanelListener (XPanelListener* listener)
{
    // A listener registered twice is kept once, so a single removal is enough.
    if (listener != nullptr)
        panelListeners.addIfNotAlreadyThere (listener);
}

void XBaseTitleBarPanel::XremovePanelListener (XPanelListener* listener)
{
    panelListeners.removeFirstMatchingValue (listener);
}

//==============================================================================
void XBaseTitleBarPanel::XtitleBarDragStarted()
{
    // Maximised and tiled panels have their place dictated by the parent's area, and a top-level
    // panel has no parent panel to move in, so none of them is dragged.
    if (parentPanel == nullptr || maximised || tiled)
        return;

    // Hiding the content lets the drag fill drawn by paint show through, and spares redrawing the
    // content at each step.
    scrollWindow->setVisible (false);
    dragging = true;
    // The origin stays fixed for the whole drag: XtitleBarDragged adds the offset since the start
    // to it, not the offset since the previous event.
    dragStart = normalBounds.getPosition();
    repaint();
}

void XBaseTitleBarPanel::XtitleBarDragEnded()
{
    if (parentPanel == nullptr || maximised || tiled)
        return;

    scrollWindow->setVisible (true);
    dragging = false;
    dragStart = {};
    repaint();
}

void XBaseTitleBarPanel::XtitleBarDragged (int dx, int dy)
{
    if (parentPanel == nullptr || maximised || tiled)
        return;

    const int barHeight = parentTitleBarHeight();
    const int width = normalBounds.getWidth(), height = normalBounds.getHeight();

    // Whole grid steps only, each rounded toward zero.
    int x = dragStart.x + (dx / gridStep) * gridStep;
    int y = dragStart.y + (dy / gridStep) * gridStep;

    // The 2 pixels match the inset of the parent's frame. With an available width of 796 and a
    // panel 200 wide, x stops at 598.
    if (x < 0)
        x = 0;
    else if (x + width > availableWidth + 2)
        x = availableWidth - width + 2;

    // The top limit keeps the panel below the parent's title bar, and the bottom limit is shifted
    // down by the same bar height because availableHeight leaves the bar out.
    if (y < barHeight + 2)
        y = barHeight + 2;
    else if (y + height > availableHeight + barHeight + 2)
        y = availableHeight - height + 2 + barHeight;

    normalBounds.setPosition (x, y);
    setBounds (normalBounds);

    if (writesLayoutRecord() && layoutRecord->XsetPosition (x, y))
        XlayoutChanged();
}

void XBaseTitleBarPanel::XtitleButtonActionHandler (int buttonIndex)
{
    switch (buttonIndex)
    {
        case XTitleBar::closeButton:
            // The panel neither hides nor deletes itself on close; what happens is up to the
            // listeners.
            callPanelListeners ([this] (XPanelListener& l) { l.XpanelCloseHandler (this); });
            break;

        case XTitleBar::saveButton:
            callPanelListeners ([this] (XPanelListener& l) { l.XpanelSaveRequestHandler (this); });
            break;

        case XTitleBar::maximiseButton:
            XmaximisePanel();
            break;

        case XTitleBar::resumeButton:
            XrestorePanel();
            break;

        default:
            XUtility::XlogMessageString (XUtility::XlogError,
                                         "XBaseTitleBarPanel::XtitleButtonActionHandler: Unexpected title bar button ID:"
                                             + juce::String (buttonIndex));
            break;
    }
}

//==============================================================================
void XBaseTitleBarPanel::XshowPanel()
{
    // A panel that is not minimised is left as it is, so this call does not bring it to the front;
    // XsetActive does.
    if (! minimised)
        return;

    setVisible (true);
    minimised = false;
    XsetActive (true);
}

void XBaseTitleBarPanel::XminimisePanel()
{
    if (minimised)
        return;

    setVisible (false);
    minimised = true;

    // Restoring after hiding lets the panel change its bounds unseen, and XshowPanel later finds
    // it at its normal size.
    if (maximised)
        XrestorePanel();
}

void XBaseTitleBarPanel::XsetActive (bool shouldBeActive)
{
    active = shouldBeActive;

    // Passing true also asks for the keyboard focus. Deactivating leaves the stacking order
    // unchanged.
    if (active)
        toFront (true);

    if (titleBar != nullptr)
        titleBar->XsetActive (active);
}

void XBaseTitleBarPanel::XsetOnlineMode (int newMode, juce::uint64 newKey, XBaseDevice* newDevice)
{
    storeOnlineMode (newMode, newKey, newDevice);
}

// Not virtual, so a subclass that overrides XsetOnlineMode can still store the context through it.
// The device pointer is kept without ownership.
void XBaseTitleBarPanel::storeOnlineMode (int newMode, juce::uint64 newKey, XBaseDevice* newDevice)
{
    mode = newMode;
    deviceKey = newKey;
    protocolDevice = newDevice;

    if (titleBar != nullptr)
        titleBar->XsetTitleBarColour (juce::Colour (mode != 0 ? onlineTitleColour : designTitleColour));
}

// Zoom changes reported by the title bar arrive here as well, through XtitleBarZoomChanged, so
// this is the one place that writes the scale to the record.
void XBaseTitleBarPanel::XsetZoom (float zoom)
{
    if (titleBar != nullptr)
        titleBar->XsetZoomValue (zoom);

    if (writesLayoutRecord() && layoutRecord->XsetScale (zoom))
        XlayoutChanged();
}

//==============================================================================
void XBaseTitleBarPanel::XsetPanelBounds (int x, int y, int width, int height)
{
    // Called first for its side effect: it measures the parent again, so the limits below are
    // current.
    xconstrainToParent();
    const int areaWidth = availableWidth, areaHeight = availableHeight;

    // A panel that runs over the right edge is first moved left, then shrunk if that is not
    // enough. In an area 600 wide, x = 500 with width 200 becomes x = 400, while width 700 becomes
    // x = 0 with width 600. In an area narrower than 120 the minimum width wins and x turns
    // negative.
    if (areaWidth < x + width)
    {
        x = areaWidth - width;

        if (x < 1)
        {
            if (areaWidth > minimumWidth - 1) { x = 0; width = areaWidth; }
            else                              { x = areaWidth - minimumWidth; width = minimumWidth; }
        }
    }

    if (areaHeight < y + height)
    {
        y = areaHeight - height;

        if (y < 1)
        {
            if (areaHeight > minimumHeight - 1) { y = 0; height = areaHeight; }
            else                                { y = areaHeight - minimumHeight; height = minimumHeight; }
        }
    }

    normalBounds = { x, y, width, height };

    {
        // Already fitted: the layout that follows must not fit it again.
        const juce::ScopedValueSetter<bool> fitted (placing, true);
        setBounds (maximised ? juce::Rectangle<int> (x, y, areaWidth, areaHeight) : normalBounds);
    }

    if (writesLayoutRecord())
    {
        // Both results are taken before the test, since calling the setters inside the || would
        // skip the position whenever the size had changed.
        const bool sized = layoutRecord->XsetSize (width, height);
        const bool moved = layoutRecord->XsetPosition (x, y);

        if (sized || moved)
            XlayoutChanged();
    }
}

// Measures the room for the panel and returns the bar height to allow for. Inside an 800 x 600
// parent panel with a 15-pixel bar this gives 796 x 581. Without any parent component the last
// measured size stays, at first 400 x 400.
void XBaseTitleBarPanel::updateAvailableSize (int& parentBarHeight)
{
    if (parentPanel != nullptr)
    {
        int width = 0, height = 0;
        // Asks for the size that fits the parent's state, so a maximised or tiled parent gives the
        // size it has now and not its normal one.
        parentPanel->XgetCurrentSize (width, height);
        parentBarHeight = parentPanel->XgetTitleBarHeight();
        availableWidth = width - 4;
        availableHeight = height - 4 - parentBarHeight;
    }
    else if (auto* parent = getParentComponent())
    {
        parentBarHeight = XgetTitleBarHeight();
        availableWidth = parent->getWidth() - 4;
        availableHeight = parent->getHeight();
    }
    else
    {
        parentBarHeight = titleBarHeightWithoutParent;
    }
}

void XBaseTitleBarPanel::xconstrainToParent()
{
    int barHeight = 0;
    updateAvailableSize (barHeight);

    if (maximised)
    {
        // Keeps the position and follows the parent's size. The resized call this triggers comes
        // back here with equal bounds, so the recursion ends.
        setBounds (getX(), getY(), availableWidth, availableHeight);
        return;
    }

    // The minimum is applied last and wins over the area: in an area 100 wide the panel stays 120
    // wide.
    int width = juce::jmax (juce::jmin (normalBounds.getWidth(), availableWidth), minimumWidth);
    int height = juce::jmax (juce::jmin (normalBounds.getHeight(), availableHeight), minimumHeight);
    int x = normalBounds.getX(), y = normalBounds.getY();

    if (x + width > availableWidth)
        x = availableWidth - width;

    // With an available height of 581, a 15-pixel bar and a panel 200 high, y = 500 is pulled back
    // to 596 - 200 = 396.
    if (y + height > availableHeight + barHeight)
        y = availableHeight + barHeight - height;

    const juce::Rectangle<int> fitted { juce::jmax (x, 0), juce::jmax (y, 0), juce::jmax (width, 0), juce::jmax (height, 0) };

    // Stored before setBounds, so the nested resized finds nothing left to fit. When the old
    // bounds still fit, nothing is set, and resized can adopt a size the user has just dragged
    // with the border.
    if (fitted != normalBounds)
    {
        normalBounds = fitted;

        // A tiled panel keeps its tile; the fitted bounds wait for untiling.
        if (! tiled)
            setBounds (normalBounds);
    }
}

void XBaseTitleBarPanel::XtilePanel (int count, int position)
{
    if (maximised)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XBaseTitleBarPanel::XtilePanel: Cannot go to tile mode when in maximized state");
        return;
    }

    // Past this test the title bar and the border both exist, so they are used below without null
    // checks.
    if (parentPanel == nullptr || titleBar == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XBaseTitleBarPanel::XtilePanel: Cannot perform tile for top level");
        return;
    }

    if (count < 2 || count > 4 || position > count)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XBaseTitleBarPanel::XtilePanel: Invalid tile position");
        return;
    }

    tiled = true;
    tileCount = count;
    tilePosition = position;
    titleBar->XhideButton (XTitleBar::closeButton);
    titleBar->XhideButton (XTitleBar::maximiseButton);
    titleBar->XupdateLayout();
    border->setVisible (false);
    xplaceTile();
}

// Works from the area last measured by updateAvailableSize and does not measure the parent itself.
// In an area of 796 x 581 under a 15-pixel bar, tile 2 of 3 lands at (267, 17) with size 265 x
// 581, and tile 3 of 4 at (2, 307) with size 398 x 290.
void XBaseTitleBarPanel::xplaceTile()
{
    if (! tiled)
        return;

    const int top = parentTitleBarHeight() + 2;
    int width = 0, height = 0;

    switch (tileCount)
    {
        case 2: width = availableWidth / 2; height = availableHeight; break;
        case 3: width = availableWidth / 3; height = availableHeight; break;
        case 4: width = availableWidth / 2; height = availableHeight / 2; break;
        default: return;
    }

    int x = 0, y = 0;

    switch (tilePosition)
    {
        case 1: break;
        case 2: x = width; break;
        case 3:
            // Position 3 is the last column in a row of three, but the lower left corner in the 2
            // x 2 layout.
            if (tileCount == 3)      x = 2 * width;
            else if (tileCount == 4) y = height;
            break;
        case 4: x = width; y = height; break;
        default: return;
    }

    // Set before setBounds, because XgetCurrentSize reports these values to child panels and to
    // paint.
    tileWidth = width;
    tileHeight = height;
    setBounds (x + 2, top + y, width, height);
}

void XBaseTitleBarPanel::XuntilePanel()
{
    // Cleared before setBounds; otherwise resized would still treat the panel as tiled.
    tiled = false;
    tileCount = 0;
    tilePosition = 0;

    if (titleBar != nullptr && parentPanel != nullptr)
    {
        titleBar->XshowButton (XTitleBar::closeButton);
        titleBar->XshowButton (XTitleBar::maximiseButton);
        titleBar->XupdateLayout();
    }

    if (border != nullptr)
        border->setVisible (true);

    setBounds (normalBounds);
}

void XBaseTitleBarPanel::XmaximisePanel()
{
    // Set first, so that resized does not overwrite normalBounds with the maximised size;
    // XrestorePanel needs the old value.
    maximised = true;
    setTitleButtonsForMaximised (true);

    if (border != nullptr)
        border->setVisible (false);

    setBounds (2, parentTitleBarHeight() + 2, availableWidth, availableHeight);
}

void XBaseTitleBarPanel::XrestorePanel()
{
    maximised = false;
    setTitleButtonsForMaximised (false);

    if (border != nullptr)
        border->setVisible (true);

    // If the parent shrank in the meantime, a resulting change of size runs resized, which pulls
    // these bounds back inside.
    setBounds (normalBounds);
}

void XBaseTitleBarPanel::setTitleButtonsForMaximised (bool isMaximised)
{
    if (titleBar == nullptr || parentPanel == nullptr)
        return;

    if (isMaximised)
    {
        titleBar->XhideButton (XTitleBar::maximiseButton);
        titleBar->XshowButton (XTitleBar::resumeButton);
    }
    else
    {
        titleBar->XshowButton (XTitleBar::maximiseButton);
        titleBar->XhideButton (XTitleBar::resumeButton);
    }

    titleBar->XupdateLayout();
}

//==============================================================================
void XBaseTitleBarPanel::XgetCurrentSize (int& width, int& height) const
{
    if (maximised)   { width = availableWidth; height = availableHeight; }
    else if (tiled)  { width = tileWidth; height = tileHeight; }
    else             { width = normalBounds.getWidth(); height = normalBounds.getHeight(); }
}

void XBaseTitleBarPanel::XgetNormalPosition (int& x, int& y) const
{
    x = normalBounds.getX();
    y = normalBounds.getY();
}

bool XBaseTitleBarPanel::XisShownInHierarchy() const
{
    if (minimised)
        return false;

    return parentPanel == nullptr || parentPanel->XisShownInHierarchy();
}

double XBaseTitleBarPanel::XgetZoomValue() const
{
    return titleBar != nullptr ? titleBar->XgetZoomValue() : 1.0;
}

// A top-level panel uses its own bar height, as updateAvailableSize does for it.
int XBaseTitleBarPanel::parentTitleBarHeight() const noexcept
{
    return parentPanel != nullptr ? parentPanel->XgetTitleBarHeight() : XgetTitleBarHeight();
}

//==============================================================================
void XBaseTitleBarPanel::XdisplaySelectionChangedHandler (XSelectableDisplay*)
{
    // Only asks for activation: the active flag stays as it is until XsetActive is called.
    callPanelListeners ([this] (XPanelListener& l) { l.XpanelActivateRequestHandler (this); });
}

void XBaseTitleBarPanel::XdisplayPresetChangedHandler (int presetIndex)
{
    callPanelListeners ([presetIndex] (XPanelListener& l) { l.XpanelPresetChangedHandler ((juce::uint16) presetIndex); });
}

void XBaseTitleBarPanel::XdisplayZoomRequestHandler (float step)
{
    // The bar clamps the value and reports it back through XtitleBarZoomChanged.
    if (titleBar != nullptr)
        titleBar->XsetZoomValue (titleBar->XgetZoomValue() + step);
}

//==============================================================================
void XBaseTitleBarPanel::resized()
{
    // Fitting comes before normalBounds is read back below, so that what gets remembered is the
    // fitted placement.
    if (! placing)
        xconstrainToParent();

    if (! maximised && ! tiled)
        normalBounds = getBounds();

    const int barHeight = XgetTitleBarHeight();
    const int width = getWidth(), height = getHeight();

    scrollWindow->setBounds (2, barHeight, width - 4, height - barHeight - 2);

    if (titleBar != nullptr)
        titleBar->setBounds (2, 2, width - 4, barHeight);

    if (border != nullptr)
        border->setBounds (0, 0, width, height);

    // Compares with normalBounds and not with the current size, so a maximised or tiled panel does
    // not put its temporary size into the record.
    if (writesLayoutRecord()
        && (layoutRecord->getWidth() != normalBounds.getWidth() || layoutRecord->getHeight() != normalBounds.getHeight()))
        layoutRecord->XsetSize (normalBounds.getWidth(), normalBounds.getHeight());
}

void XBaseTitleBarPanel::paint (juce::Graphics& g)
{
    if (dragging)
    {
        g.setColour (dragFill.withAlpha (0.7f));
        g.fillRect (getLocalBounds());
    }

    // The 2-pixel frame falls in the margins that resized leaves free at the left, right and
    // bottom of the content.
    int width = 0, height = 0;
    XgetCurrentSize (width, height);
    g.setColour (frameColour);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 2.0f);
}
