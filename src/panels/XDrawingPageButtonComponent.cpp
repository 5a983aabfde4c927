/*
 * Holds the target page, the label and the image of a button that leads to another page, and moves
 * them between XML, property table and web panel. The button type decides which parts count: it
 * selects the property row for label or image and the object type named in the web entry. Image
 * work is passed on to the PanelImage member, with this class supplying the project folder where
 * one is needed. A new image name entered in the property table marks the image for reloading, and
 * the bytes come in through the load methods near the end.
 */
#include "panels/XDrawingPageButtonComponent.h"

#include "containers/ProjectImageFiles.h"
#include "containers/XWebPageFileName.h"
#include "foundation/XLog.h"
#include "foundation/XTextChecks.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"
#include "model/XWebScriptText.h"

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    // Label and image name have separate rows although the table is given at most one of them at a
    // time; XsetPropertyValue accepts either number whatever the current type is.
    constexpr int pageNameRow = 21;
    constexpr int buttonLabelRow = 83;
    constexpr int imageNameRow = 84;
    constexpr int buttonTypeRow = 85;

    juce::String getWebObjectType (int buttonType)
    {
        switch (buttonType)
        {
            case XDrawingPageButtonComponent::textLabelButton: return "PageButton";
            case XDrawingPageButtonComponent::imageButton:     return "PageImageButton";
            // A type other than 1 or 2 gives an empty object type, which XgenerateWebFiles passes
            // on as it is.
            default:                                           return {};
        }
    }
}

XDrawingPageButtonComponent::XDrawingPageButtonComponent() = default;

//==============================================================================
void XDrawingPageButtonComponent::XobjectInitialize()
{
    buttonType = textLabelButton;
    pageName = {};
    buttonLabel = {};
    image.name = {};
    // A fresh button starts with the mark set and no reload waiting, matching its empty image
    // name.
    image.sysMark = true;
    image.reloadPending = false;
    XDrawingComponent::XobjectInitialize();
    setSize (80, 40);
}

void XDrawingPageButtonComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XDrawingComponent::XobjectClone (target, complete);

    auto* other = dynamic_cast<XDrawingPageButtonComponent*> (&target);

    if (other == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDrawingPageButtonComponent::XobjectClone: Invalid object type!");
        return;
    }

    // The image goes over in one assignment, so its name, its bytes and its pending reload stay
    // matched in the clone.
    other->image = image;
    other->buttonType = buttonType;
    other->pageName = pageName;
    other->buttonLabel = buttonLabel;
}

bool XDrawingPageButtonComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    using namespace XDefinitionAttributes;

    if (! XDrawingComponent::XloadXMLAttribute (element))
        return false;

    buttonType = XreadInteger (element, Attributes::buttonType, textLabelButton);
    pageName = XreadText (element, Attributes::pageName);
    buttonLabel = XreadText (element, Attributes::name);
    // The image reads its own attributes from the same element. It reports no result here, so it
    // cannot turn this load into a failure.
    image.load (element);
    return true;
}

bool XDrawingPageButtonComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    using XObjectXML::XwriteAttribute;

    const auto writeText = [&stream] (const XObjectXMLKey& key, const juce::String& text)
    {
        // An empty text counts as success without writing, which lets the chain below go on to the
        // next attribute.
        return text.isEmpty() || XObjectXML::writeEncodedAttribute (stream, key, text);
    };

    return XDrawingComponent::XsaveXMLAttribute (stream, flag2, flag3)
        && (buttonType == 0 || XwriteAttribute (stream, Attributes::buttonType, buttonType))
        && writeText (Attributes::pageName, pageName)
        && writeText (Attributes::name, buttonLabel)
        && image.save (stream);
}

bool XDrawingPageButtonComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XDrawingComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    const bool readOnly = areOwnRowsReadOnly (permission1, permission2);
    table.XsetPropertyValue (buttonTypeRow, readOnly, buttonType);
    table.XsetPropertyValue (pageNameRow, readOnly, pageName);

    // A type that is neither text nor image gets no third row, just the type and the page name.
    if (buttonType == textLabelButton)
        table.XsetPropertyValue (buttonLabelRow, readOnly, buttonLabel);
    else if (buttonType == imageButton)
        table.XsetPropertyValue (imageNameRow, readOnly, image.name);

    return true;
}

bool XDrawingPageButtonComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    if (XDrawingComponent::XsetPropertyValue (propertyNumber, value))
        return true;

    switch (propertyNumber)
    {
        case pageNameRow:
            pageName = value.toString();
            break;

        case buttonLabelRow:
            buttonLabel = value.toString();
            break;

        case imageNameRow:
            // The entered name is handled relative to the project folder, which is looked up from
            // this object's place in the project at the time of the edit.
            image.setEnteredName (value.toString(), ProjectImageFiles::findProjectFolder (*this));
            image.reloadPending = true;
            break;

        case buttonTypeRow:
            // Returning here skips XsetModified, so choosing the same type again leaves the object
            // unmarked. The text rows make no such comparison and mark it even when the text is
            // unchanged.
            if ((int) value == buttonType)
                return false;

            buttonType = (int) value;
            break;

        default:
            return false;
    }

    XsetModified (true);
    return true;
}

//==============================================================================
bool XDrawingPageButtonComponent::XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                                                     ParameterPageMap& pageMap, int pageIndex, int& objectCounter)
{
    juce::String fields;

    // The image field is written with a trailing comma because the label and page fields follow
    // for every type. A text button simply starts with objLabel.
    if (buttonType == imageButton)
        fields << "image:\"" << XWebScriptText::escapeForScriptString (image.name) << "\", ";

    // Line breaks become spaces before the escaping, so a label of Main and Menu on two lines
    // arrives as "Main Menu" in one script string. The page name is first turned into its file
    // name and then escaped for the same kind of string.
    fields << "objLabel:\"" << XWebScriptText::escapeForScriptString (XUtility::XreplaceNewlinesWithSpaces (buttonLabel))
           << "\", page:\"cgi/XLogin.php?PAGE="
           << XWebScriptText::escapeForScriptString (XWebPageFileName::getPageFileName (pageName)) << "\"\n";

    // The three div ids share this name and differ in their suffix, so they have to be built from
    // the same value.
    const auto id = getWebObjectName();

    return writeWebEntry (pageStream, scriptStream, pageMap, pageIndex, objectCounter, getWebObjectType (buttonType),
                          fields,
                          "   <!-- Page Button -->\n"
                          "   <div class=\"XButtonObject\" id=\"" + id + "_Obj\" >\n"
                          "   <div class=\"XButtonName\" id=\"" + id + "_Name\"></div>\n"
                          "   <div class=\"XButtonAction\" id=\"" + id + "_Action\"></div>\n   </div>\n");
}

//==============================================================================
bool XDrawingPageButtonComponent::XloadImageData (juce::String& errorText)
{
    // Checks in debug builds that the caller holds the message manager lock. The project folder is
    // then looked up afresh on each call and not kept in the button.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    return image.loadImageData (ProjectImageFiles::findProjectFolder (*this), errorText);
}

bool XDrawingPageButtonComponent::xloadImageFile (const juce::String& path, juce::String& errorText)
{
    // Takes the path as given, without the project folder that XloadImageData adds.
    return image.loadImageFile (path, errorText);
}

bool XDrawingPageButtonComponent::XassignPanelImageID (XHalvoranPanelImageConfig& panelImages, int& errorFlag,
                                                       juce::String& errorText)
{
    // Both error outputs are handed straight to the image, so what the caller reads in them comes
    // from there.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    return image.assignPanelImageID (panelImages, errorFlag, errorText);
}
