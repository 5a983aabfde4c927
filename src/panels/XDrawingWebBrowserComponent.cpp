/*
 * Stores the settings of an embedded browser frame: a home address, a menu bar flag and three
 * button flags that depend on the bar. Loading and saving treat the four flags as independent
 * values, while the property methods tie the buttons to the bar. The table shows a button as set
 * only together with the bar, and an edit that switches the bar off clears the buttons in the
 * object too. The web export leaves the streams and the object counter untouched.
 */
#include "panels/XDrawingWebBrowserComponent.h"

#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"

namespace Attributes = XObjectXMLNames::Attributes;
namespace Values = XObjectXMLNames::Values;

namespace
{
    // These numbers link a row in the table to its member when an edit returns, so filling and
    // setting must keep using the same ones.
    constexpr int homeURLRow = 146;
    constexpr int menuBarRow = 147;
    constexpr int backButtonRow = 148;
    constexpr int forwardButtonRow = 149;
    constexpr int reloadButtonRow = 150;
}

XDrawingWebBrowserComponent::XDrawingWebBrowserComponent() = default;

//==============================================================================
void XDrawingWebBrowserComponent::XobjectInitialize()
{
    homeURL = {};
    showMenuBar = false;
    reloadButton = false;
    backButton = false;
    forwardButton = false;
    XDrawingComponent::XobjectInitialize();
    // Placed after the base class call, so the frame ends up at 300 x 200 whatever size that call
    // leaves.
    setSize (300, 200);
}

void XDrawingWebBrowserComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XDrawingComponent::XobjectClone (target, complete);

    auto* browser = dynamic_cast<XDrawingWebBrowserComponent*> (&target);

    if (browser == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDrawingWebBrowserComponent::XobjectClone: Invalid object type!");
        return;
    }

    // The flags are copied as they are, including a button flag that is set while the bar is off.
    browser->homeURL = homeURL;
    browser->showMenuBar = showMenuBar;
    browser->reloadButton = reloadButton;
    browser->backButton = backButton;
    browser->forwardButton = forwardButton;
}

bool XDrawingWebBrowserComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    using namespace XDefinitionAttributes;

    if (! XDrawingComponent::XloadXMLAttribute (element))
        return false;

    homeURL = XreadText (element, Attributes::webUrl);
    showMenuBar = XreadFlag (element, Attributes::webMenu);
    // The button flags are taken as read, whatever the bar flag says. A file with WEB_RELOAD but
    // no WEB_MENU can therefore leave reloadButton set while the table shows it as false.
    reloadButton = XreadFlag (element, Attributes::webReload);
    backButton = XreadFlag (element, Attributes::webBack);
    forwardButton = XreadFlag (element, Attributes::webForward);
    return true;
}

bool XDrawingWebBrowserComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    using XObjectXML::XwriteAttribute;

    const auto writeFlag = [&stream] (const XObjectXMLKey& key, bool flag)
    {
        // A cleared flag writes nothing and still gives true; otherwise the first false flag would
        // end the chain below and drop the attributes after it.
        return ! flag || XwriteAttribute (stream, key, Values::trueText);
    };

    return XDrawingComponent::XsaveXMLAttribute (stream, flag2, flag3)
        && (homeURL.isEmpty() || XObjectXML::writeEncodedAttribute (stream, Attributes::webUrl, homeURL))
        && writeFlag (Attributes::webMenu, showMenuBar)
        && writeFlag (Attributes::webReload, reloadButton)
        && writeFlag (Attributes::webBack, backButton)
        && writeFlag (Attributes::webForward, forwardButton);
}

bool XDrawingWebBrowserComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XDrawingComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    const bool readOnly = areOwnRowsReadOnly (permission1, permission2);
    table.XsetPropertyValue (homeURLRow, readOnly, homeURL);
    table.XsetPropertyValue (menuBarRow, readOnly, showMenuBar);

    // Without the bar its buttons cannot be chosen.
    const bool buttonsReadOnly = readOnly || ! showMenuBar;
    // The value is masked for display and the member stays unchanged: with the bar off and
    // reloadButton true, the row shows false.
    table.XsetPropertyValue (reloadButtonRow, buttonsReadOnly, showMenuBar && reloadButton);
    table.XsetPropertyValue (backButtonRow, buttonsReadOnly, showMenuBar && backButton);
    table.XsetPropertyValue (forwardButtonRow, buttonsReadOnly, showMenuBar && forwardButton);
    return true;
}

bool XDrawingWebBrowserComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    if (XDrawingComponent::XsetPropertyValue (propertyNumber, value))
        return true;

    // The address is handled apart from the flags because it is text. It is not compared with the
    // old one, so entering the same address again still marks the object as modified.
    if (propertyNumber == homeURLRow)
    {
        homeURL = value.toString();
        XsetModified (true);
        return true;
    }

    // The switch only picks the member to change, so that the comparison, the assignment and the
    // modified mark are written once for all four flags.
    bool* flag = nullptr;

    switch (propertyNumber)
    {
        case menuBarRow:       flag = &showMenuBar; break;
        case reloadButtonRow:  flag = &reloadButton; break;
        case backButtonRow:    flag = &backButton; break;
        case forwardButtonRow: flag = &forwardButton; break;
        default:               return false;
    }

    const bool newValue = (bool) value;

    // An unchanged flag returns before XsetModified, so the object is not marked for an edit
    // without effect.
    if (*flag == newValue)
        return false;

    *flag = newValue;

    // The button flags are really cleared here, not just hidden. With bar and reload on, switching
    // the bar off and on again leaves reload off.
    if (propertyNumber == menuBarRow && ! newValue)
    {
        reloadButton = false;
        backButton = false;
        forwardButton = false;
    }

    // Called after the buttons are cleared, so by the time the object is marked all of its flags
    // have their new values.
    XsetModified (true);
    return true;
}

bool XDrawingWebBrowserComponent::XgenerateWebFiles (juce::OutputStream*, juce::OutputStream*, ParameterPageMap&, int,
                                                     int&)
{
    // True tells the caller that nothing failed; the counter is left alone because no entry was
    // made.
    return true;
}
