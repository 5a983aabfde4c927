/*
 * Holds the state and behaviour that the panel kinds share: password and logouts, background
 * colour and image, property rows, editors, and loading a layout from embedded XML. The background
 * image passes through two steps: setPendingBackgroundImage stores a name and marks it pending,
 * then XloadBackgroundImage fetches the bytes and clears the mark. Until then hasBackgroundImage
 * is false, so registerBackgroundImage leaves the panel alone. An empty password switches both
 * logouts off wherever it is loaded or set, and saving and the property rows leave them out as
 * well. Derived kinds write and read their element through saveElement and loadLayoutFromResource.
 */
#include "containers/XControlPanelContainer.h"

#include "containers/ContainerEditors.h"
#include "containers/ProjectImageFiles.h"
#include "foundation/RegularFileReading.h"
#include "foundation/XByteBlocks.h"
#include "foundation/XEmbeddedResources.h"
#include "foundation/XLog.h"
#include "foundation/XMemoryBlockText.h"
#include "foundation/XTextChecks.h"
#include "foundation/XTextLookup.h"
#include "foundation/XUtf8Decoding.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XDragableComponent.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XHalvoranDeviceDefinition.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"

namespace Attributes = XObjectXMLNames::Attributes;
namespace Values = XObjectXMLNames::Values;

namespace
{
    enum Row
    {
        passwordRow = 70,
        autoLogoutRow = 151,
        timeoutLogoutRow = 152
    };

    // Rows of the message table. Messages 80 to 82 are prefixes that the callers complete with a
    // name, a path or a size; 83 stands alone.
    enum MessageRow
    {
        imageNotFoundRow = 80,
        imageTooLargeRow = 81,
        imageNotOpenedRow = 82,
        noImageNameRow = 83
    };

    juce::String message (MessageRow row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    // The rows of the component chain that say nothing about a panel; the
    // name stays, and so does the definition row, which is not among them.
    constexpr std::initializer_list<int> hiddenBaseRows { 0, 3, 4, 5, 6, 7, 8, 9, 22 };

    // A foreign project names the image: its bytes are taken only when they are a picture.
    bool isDecodableImage (const juce::MemoryBlock& bytes)
    {
        // The decoded picture is dropped again; only its validity counts, and the caller keeps the
        // file's bytes in their own format.
        return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize()).isValid();
    }
}

XControlPanelContainer::XControlPanelContainer (int kindBitToUse, const juce::StringArray& sizeChoices,
                                                int defaultWidth, int defaultHeight)
    : kindBit (kindBitToUse),
      canvasSizeChoices (sizeChoices)
{
    // Children must pass as "COMPONENT" elements and belong to one of the two families, panel
    // controls or drawing items.
    setAllowedChildElements ({ XObjectXMLNames::Elements::component });
    setAllowedChildFamilies ({ XObjectFamily::panelControl, XObjectFamily::drawingItem });
    XsetContainerSize (defaultWidth, defaultHeight);
    XsetComponentLibraryKind (4);
}

XControlPanelContainer::~XControlPanelContainer() = default;

juce::StringArray XControlPanelContainer::getDefaultSizeChoices()
{
    return { "800 x 600", "1000 x 750", "1200 x 900" };
}

//==============================================================================
void XControlPanelContainer::XobjectInitialize()
{
    backgroundColour = initialBackgroundColour;
    backgroundImageName.clear();
    // A freshly initialised panel has SYS set, whereas loading an element without the attribute
    // switches it off.
    systemFlag = true;
    imagePending = false;
    XUndoableContainer::XobjectInitialize();
}

void XControlPanelContainer::XobjectClone (XBaseObject& target, bool complete) const
{
    // The base copy runs before the type check, so a target that is no control panel has already
    // received the base part when the error is logged. The kind bit and the size choices are not
    // copied, as each panel has them from its constructor.
    XUndoableContainer::XobjectClone (target, complete);

    auto* panel = dynamic_cast<XControlPanelContainer*> (&target);

    if (panel == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XControlPanelContainer::XobjectClone: Invalid object type!");
        return;
    }

    panel->password = password;
    panel->autoLogout = autoLogout;
    panel->timeoutLogout = timeoutLogout;
    panel->backgroundColour = backgroundColour;
    XUtility::XcopyBytes (panel->backgroundImageData, backgroundImageData);
    panel->backgroundImageName = backgroundImageName;
    panel->systemFlag = systemFlag;
    // Copied with the name and the bytes so that hasBackgroundImage answers the same for the copy.
    panel->imagePending = imagePending;
}

bool XControlPanelContainer::XloadXMLAttribute (const juce::XmlElement& element)
{
    using namespace XDefinitionAttributes;

    if (! XUndoableContainer::XloadXMLAttribute (element))
        return false;

    password = XreadText (element, Attributes::password);
    autoLogout = XreadFlag (element, Attributes::autoLogout);
    timeoutLogout = XreadFlag (element, Attributes::timeoutLogout);
    // The absence of the attribute selects the default colour, not an empty text: BG_COLOR=""
    // loads as an empty colour.
    backgroundColour = element.hasAttribute (Attributes::backgroundColour.name)
                         ? XreadText (element, Attributes::backgroundColour)
                         : juce::String (initialBackgroundColour);
    backgroundImageName = XreadText (element, Attributes::backgroundImage);

    // Emptied first, so bytes held before the load cannot stay behind when the element brings
    // none.
    backgroundImageData.reset();
    XUtility::decodeMemoryBlockText (XreadText (element, Attributes::backgroundImageData), backgroundImageData);

    systemFlag = XreadFlag (element, Attributes::sys);

    // Logouts mean nothing without a password to log in with again.
    if (password.isEmpty())
        autoLogout = timeoutLogout = false;

    return true;
}

bool XControlPanelContainer::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    using XObjectXML::XwriteAttribute;

    // An empty text writes nothing and counts as success, so the chain of writes below goes on.
    // Only a failed write gives false.
    const auto writeText = [&stream] (const XObjectXMLKey& key, const juce::String& text)
    {
        return text.isEmpty() || XObjectXML::writeEncodedAttribute (stream, key, text);
    };

    // A flag that is off is left out, and reading takes its absence as off.
    const auto writeFlag = [&stream] (const XObjectXMLKey& key, bool flag)
    {
        return ! flag || XwriteAttribute (stream, key, Values::trueText);
    };

    const bool hasPassword = password.isNotEmpty();

    // Bytes of an embedded image are found in the resources again.
    const bool withImageData = ! backgroundImageData.isEmpty() && ! XUtility::XhasNamedResource (backgroundImageName);

    // The writes run from left to right and stop at the first failure, so the stream may then hold
    // part of the attributes. The image name is written even when its bytes are left out, because
    // the name is what finds the resource again.
    return XUndoableContainer::XsaveXMLAttribute (stream, flag2, flag3)
        && writeText (Attributes::password, password)
        && writeFlag (Attributes::autoLogout, hasPassword && autoLogout)
        && writeFlag (Attributes::timeoutLogout, hasPassword && timeoutLogout)
        && writeText (Attributes::backgroundColour, backgroundColour)
        && writeText (Attributes::backgroundImage, backgroundImageName)
        && (! withImageData || XwriteAttribute (stream, Attributes::backgroundImageData,
                                                backgroundImageData.toBase64Encoding()))
        && writeFlag (Attributes::sys, systemFlag);
}

//==============================================================================
bool XControlPanelContainer::arePanelRowsReadOnly (bool permission1, bool permission2) const noexcept
{
    return ! permission1 || ! permission2 || ! XisEditable();
}

// Resets the entries instead of removing them from the table; a row without an entry is passed
// over.
void XControlPanelContainer::removePropertyRows (XObjectPropertyTable& table, std::initializer_list<int> rows)
{
    for (auto row : rows)
        if (auto* entry = table.XgetEntry (row))
            entry->Xreset();
}

bool XControlPanelContainer::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XUndoableContainer::XfillPropertyList (table, permission1, permission2))
        return false;

    // Has to follow the base call, which fills these rows, and come before the panel's own rows
    // are set.
    removePropertyRows (table, hiddenBaseRows);

    const bool readOnly = arePanelRowsReadOnly (permission1, permission2);
    table.XsetPropertyValue (passwordRow, readOnly, password);

    // Without a password the logout rows are not filled at all, so they show up once a password is
    // set and the list is filled again.
    if (password.isNotEmpty())
    {
        table.XsetPropertyValue (autoLogoutRow, readOnly, autoLogout);
        table.XsetPropertyValue (timeoutLogoutRow, readOnly, timeoutLogout);
    }

    return true;
}

bool XControlPanelContainer::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    // The base is asked first, and a row it takes never reaches the switch or the XsetModified
    // call below.
    if (XUndoableContainer::XsetPropertyValue (propertyNumber, value))
        return true;

    switch (propertyNumber)
    {
        case passwordRow:
            password = value.toString();

            // Keeps the rule that logouts need a password; setting a new password later does not
            // bring the earlier logout choices back.
            if (password.isEmpty())
                autoLogout = timeoutLogout = false;

            break;

        case autoLogoutRow:     autoLogout = (bool) value; break;
        case timeoutLogoutRow:  timeoutLogout = (bool) value; break;
        default:                return false;
    }

    // Reached by the three panel rows alone, since an unknown row has already returned false and
    // leaves the panel unmarked.
    XsetModified (true);
    return true;
}

bool XControlPanelContainer::XisContainerKindInMask (int kindMask) const
{
    // Kind bit 5 stands for the mask value 32, so a mask of 48 matches and one of 16 does not. The
    // sign check must come first: -1 means no kind, and shifting by a negative count is undefined.
    return kindBit >= 0 && (kindMask & (1 << kindBit)) != 0;
}

bool XControlPanelContainer::XownerSupportsDravikControls() const
{
    // A missing parent needs no check of its own, because dynamic_cast turns a null pointer into
    // null. The same holds for a missing definition below, which falls through both casts to
    // false.
    const auto* device = dynamic_cast<const XComponent*> (XgetParentObject());

    if (device == nullptr)
        return false;

    const auto* deviceDefinition = device->XgetDefinition();

    if (const auto* compact = dynamic_cast<const XHalvoranDeviceDefinition*> (deviceDefinition))
        return compact->XhasFlag (DeviceFlag::dravikControl);

    if (const auto* rack = dynamic_cast<const XDravikDeviceDefinition*> (deviceDefinition))
        return rack->XhasFlag (DeviceFlag::dravikControl);

    return false;
}

//==============================================================================
bool XControlPanelContainer::XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                                                  juce::OwnedArray<XBaseObject>& editors)
{
    // Set before the editor is made, so the caller gets 0 even when the result is false.
    editorPanelKind = 0;
    auto editor = ContainerEditors::create (controlPanelEditorTypeID, parentComponent, *this);

    if (editor == nullptr)
        return false;

    // Ownership passes to the array, which deletes the editor later.
    editors.add (editor.release());
    return true;
}

std::unique_ptr<XBaseObject> XControlPanelContainer::XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                                                   XBaseObject* child)
{
    // The child is only checked for membership. The editor made below is for the whole panel and
    // is not told which child was asked for.
    if (child == nullptr || ! getChildren().contains (child))
    {
        XUtility::XlogMessage (XUtility::XlogError, "XControlPanelContainer->XcreateObjectEditorForChild: Child not found!");
        return {};
    }

    return ContainerEditors::create (controlPanelEditorTypeID, parentComponent, *this);
}

std::unique_ptr<XBaseObject> XControlPanelContainer::XcreateControlDisplay (juce::Component* parentComponent)
{
    return ContainerEditors::create (controlDisplayTypeID, parentComponent, *this);
}

bool XControlPanelContainer::XremapDSPParameterIDs (const DeviceRemapTables& tables)
{
    // The children are walked without a lock of their own, so the caller must be on the message
    // thread or hold its lock. Children that are no XDragableComponent are skipped.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    for (auto* child : getChildren())
        if (auto* control = dynamic_cast<XDragableComponent*> (child))
            control->XremapDSPParameterIDs (tables);

    return true;
}

//==============================================================================
bool XControlPanelContainer::XloadBackgroundImage (juce::String& errorText)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (backgroundImageName.isEmpty())
    {
        errorText = message (noImageNameRow);
        return false;
    }

    // Only a file of the project's own folders, never any other file of this computer.
    const auto file = ProjectImageFiles::resolve (backgroundImageName, ProjectImageFiles::findProjectFolder (*this));

    // An empty File means the name was not resolved, and the file step is skipped. The resource is
    // tried after either kind of failure. When it then succeeds, errorText may still hold the file
    // step's message, so it has a meaning only when the result is false.
    if (! (file != juce::File() && XloadBackgroundImageFile (file.getFullPathName(), errorText))
        && ! copyBackgroundImageResource())
    {
        // Replaces whatever the file step reported, so a failure here reads as message 80 with the
        // image name, not as message 81 or 82 with a path.
        errorText = message (imageNotFoundRow) + backgroundImageName;
        return false;
    }

    // Cleared only now that the bytes belong to the current name; from here on hasBackgroundImage
    // can be true.
    imagePending = false;
    return true;
}

bool XControlPanelContainer::copyBackgroundImageResource()
{
    std::int32_t size = 0;
    // Resource names hold underscores in place of dashes and dots: "logo-1.png" is looked up as
    // "logo_1_png".
    const auto resourceName = XUtility::XreplaceDashesAndDotsWithUnderscores (backgroundImageName);
    const auto* bytes = XEmbeddedResources::XgetNamedResource (resourceName.toRawUTF8(), size);

    if (bytes == nullptr)
        return false;

    backgroundImageData.replaceAll (bytes, (size_t) size);
    return true;
}

// Each check returns before the stored bytes are touched. The image name and the pending mark are
// not changed here; XloadBackgroundImage clears the mark after calling this.
bool XControlPanelContainer::XloadBackgroundImageFile (const juce::String& path, juce::String& errorText)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const auto file = path.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (path);

    // existsAsFile is also false for a folder, which therefore gets the same message as a missing
    // file.
    if (file == juce::File() || ! file.existsAsFile())
    {
        errorText = message (imageNotFoundRow) + path;
        return false;
    }

    // Read on the message thread: a FIFO or a device at the path is refused, never waited on.
    juce::MemoryBlock bytes;
    // The limit is part of the read, so a file above 2097152 bytes is refused with a result of its
    // own, tested next.
    const auto read = XUtility::readRegularFile (file, maxBackgroundImageBytes, bytes);

    if (read == XUtility::RegularFileRead::tooLarge)
    {
        // The size is asked for again only for the message; the clamp keeps a negative number out
        // of the text.
        errorText = message (imageTooLargeRow) + juce::String (juce::jmax ((juce::int64) 0, file.getSize()));
        return false;
    }

    // Any other read result ends up here too, as does a file that was read whole but does not
    // decode as an image.
    if (read != XUtility::RegularFileRead::read || ! isDecodableImage (bytes))
    {
        errorText = message (imageNotOpenedRow) + path;
        return false;
    }

    backgroundImageData = std::move (bytes);
    return true;
}

bool XControlPanelContainer::registerBackgroundImage (XHalvoranPanelImageConfig& panelImages)
{
    // A pending image is refused as well: its name is new while the bytes may still be those of
    // the image before, and they would be registered in its place.
    if (backgroundImageName.isEmpty() || ! hasBackgroundImage())
        return false;

    backgroundImageName = panelImages.XaddImage (backgroundImageData);
    systemFlag = true;
    return true;
}

void XControlPanelContainer::setPendingBackgroundImage (const juce::String& imageName)
{
    // The bytes of the earlier image stay until XloadBackgroundImage replaces them; the pending
    // mark keeps them from counting as the image of the new name.
    backgroundImageName = ProjectImageFiles::nameForEntered (imageName, ProjectImageFiles::findProjectFolder (*this),
                                                             maxBackgroundImageBytes);
    imagePending = backgroundImageName.isNotEmpty();
}

void XControlPanelContainer::removeBackgroundImage()
{
    // All three go together: bytes left without the mark would still make hasBackgroundImage true.
    backgroundImageName.clear();
    backgroundImageData.reset();
    imagePending = false;
}

//==============================================================================
bool XControlPanelContainer::saveElement (juce::OutputStream& stream, const char* elementName,
                                          bool flag1, bool flag2, bool flag3) const
{
    using namespace XObjectXMLNames;

    // The base class is named on purpose. The XsaveXML of a panel kind calls saveElement, so a
    // virtual call here would come back to it without end. A failed write stops the chain and can
    // leave the element without its end tag.
    return XUtility::writeToStream (stream, Framing::elementStart, elementName)
        && XSizableComponent::XsaveXML (stream, flag1, flag2, flag3)
        && XUtility::writeToStream (stream, Framing::endTagStart, elementName, Framing::endTagEnd);
}

bool XControlPanelContainer::loadLayoutFromResource (const juce::String& resourceName, const LayoutMessages& messages)
{
    std::int32_t size = 0;
    const auto* bytes = XEmbeddedResources::XgetNamedResource (resourceName.toRawUTF8(), size);
    // A missing resource becomes an empty text, which fails to parse, so it is reported through
    // the same message as broken XML. The name is looked up as given, without the underscore
    // replacement used for images.
    return loadLayoutText (XUtility::textFromUtf8Bytes (bytes, bytes != nullptr ? (size_t) size : 0),
                           resourceName, messages);
}

bool XControlPanelContainer::loadLayoutText (const juce::String& layoutText, const juce::String& layoutName,
                                             const LayoutMessages& messages)
{
    juce::String parseError;
    const auto document = XUtility::parseXmlText (layoutText, &parseError);

    if (document == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError, messages.parseFailure + layoutName + " *** Error : " + parseError);
        return false;
    }

    // Looks only at the direct children of the document element and takes the first match. The
    // document element's own name is not checked.
    const auto* layout = document->getChildByName (messages.elementName);

    if (layout == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, messages.nodeMissing);
        return false;
    }

    // The layout element belongs to the document, which stays alive until this load returns. The
    // load's own result is passed on without a further log line here.
    return XloadXML (*layout);
}
