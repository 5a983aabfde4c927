#pragma once

#include "containers/PasswordHolder.h"
#include "containers/XUndoableContainer.h"
#include "model/DeviceRemapTables.h"
#include "model/XHalvoranPanelImageConfig.h"
#include "model/XObjectXMLNames.h"

#include <initializer_list>

/**
    A page of panel controls and drawing items that a user operates on a touch
    screen, a PC, a web browser, a small button panel, a CAN panel or a wall
    panel. Each panel kind (touch, PC, mini, web, rack control, wall) derives
    from it and adds its element name, its kind bit and what differs; the base
    is never created on its own.

    Beyond the undoable container it keeps an optional panel password with two
    logout options that only count while there is a password, a background
    colour, and a background image: its name (a file below the project's
    folder, or an embedded resource) and the image file's bytes. The image bytes are read
    from a file only when they decode as an image, and from a file of at most
    2 MB.

    Saved (after the named component's attributes): PASSWORD, entity-encoded,
    with AUTO_LOGOUT and TIMEOUT_LOGOUT ("TRUE") only when there is a
    password; BG_COLOR when not empty; BG_IMAGE when not empty; BG_IMAGE_DATA
    (the framework's memory-block text) when there are bytes and no embedded
    resource has the image's name; SYS="TRUE" when set. Texts are
    entity-encoded. Absent on load: no password, logouts off, colour
    "transparentBlack", no image, SYS off. The image-pending mark is not saved.

    The password is kept as the user typed it (the site manager's password
    file needs it) and is never logged.

    Owned by its device (or the project); message thread only. Failures are a
    false result, with a log line or, for the background image, an error text
    for the user (message table).
*/
class XControlPanelContainer : public XUndoableContainer,
                               public PasswordHolder
{
public:
    /** The editors of every panel kind, and the read-only display. */
    static constexpr int controlPanelEditorTypeID = 220008;
    static constexpr int controlDisplayTypeID = 215000;

    /** The largest image file taken as background, in bytes. */
    static constexpr juce::int64 maxBackgroundImageBytes = 2097152;

    static constexpr const char* initialBackgroundColour = "transparentBlack";

    ~XControlPanelContainer() override;

    //==============================================================================
    /** Colour "transparentBlack", no image, SYS set, nothing pending, name
        "Name"; then the sizable initialisation. */
    void XobjectInitialize() override;

    /** The named copy; then, into another panel, password, logouts, colour,
        image bytes and name, SYS and the pending mark. Another target logs
        "XControlPanelContainer::XobjectClone: Invalid object type!". */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** The named component's rows, of which only the name (1) and the
        definition (2) stay; then row 70 (password) and, while there is a
        password, rows 151 (auto logout) and 152 (timeout logout). Read-only
        unless both permissions are given and the panel is editable. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The named component's rows first; row 70 sets the password (an empty
        one switches both logouts off), rows 151 and 152 the logouts. A taken
        row marks the panel modified. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** The kind's own bit. */
    bool XisContainerKindInMask (int kindMask) const override;

    //==============================================================================
    /** A control panel editor (220008) for this panel, editor kind 0; false
        when the factory makes none. */
    bool XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                              juce::OwnedArray<XBaseObject>& editors) override;

    /** A control panel editor for this panel when the child is one of its
        children; otherwise "XControlPanelContainer->XcreateObjectEditorForChild:
        Child not found!" and null. */
    std::unique_ptr<XBaseObject> XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                               XBaseObject* child) override;

    /** The read-only control display (215000) of this panel, or null
        (container slot 18). */
    virtual std::unique_ptr<XBaseObject> XcreateControlDisplay (juce::Component* parentComponent);

    /** Hands the tables, unchanged, to every control among the children
        (container slot 19). Always true. */
    virtual bool XremapDSPParameterIDs (const DeviceRemapTables& tables);

    //==============================================================================
    /** Loads the image bytes from the image name: the file of that name in the
        project's own folders (ProjectImageFiles), then the embedded resource
        of the name with "-" and "." as "_"; never any other file. Without a
        name the error text is message 83; found nowhere, message 80 and the
        name. Success clears the pending mark; failure keeps the bytes. */
    bool XloadBackgroundImage (juce::String& errorText);

    /** Takes one file's bytes as the image (a relative path is read below the
        working directory). Missing or a folder: message 80 and the path;
        above 2 MB: message 81 and the size; not read whole, or not an image:
        message 82 and the path. The error text is replaced; the bytes change
        only on success. */
    bool XloadBackgroundImageFile (const juce::String& path, juce::String& errorText);

    /** For a panel push: a background image with a name and loaded bytes is
        added to the image list, takes the name the list answers
        ("PanelImage_" and its number) and is marked registered (SYS). True
        when it was added; a panel without such an image is left as it is. */
    bool registerBackgroundImage (XHalvoranPanelImageConfig& panelImages);

    /** Whether the device the panel belongs to (its parent) takes the rack
        family's newer control elements: the DRAVIK_CTL flag of its compact or
        rack device definition. False without a parent that is a component, or
        with another definition. The panel editor refuses those elements while
        this is false. */
    bool XownerSupportsDravikControls() const;

    //==============================================================================
    const juce::String& getPassword() const noexcept                { return password; }

    /** PasswordHolder: a panel password is set. */
    bool holdsPasswords() const override                            { return password.isNotEmpty(); }
    bool isAutoLogoutEnabled() const noexcept                       { return autoLogout; }
    bool isTimeoutLogoutEnabled() const noexcept                    { return timeoutLogout; }
    const juce::String& getBackgroundColour() const noexcept        { return backgroundColour; }
    const juce::String& getBackgroundImageName() const noexcept     { return backgroundImageName; }
    const juce::MemoryBlock& getBackgroundImageData() const noexcept { return backgroundImageData; }
    bool isSystemPanel() const noexcept                             { return systemFlag; }
    bool isImagePending() const noexcept                            { return imagePending; }

    /** There are image bytes and no newly entered name waits for loading. */
    bool hasBackgroundImage() const noexcept    { return ! backgroundImageData.isEmpty() && ! imagePending; }

    /** The screens the panel can be sized to, as the editors offer them. */
    const juce::StringArray& getCanvasSizeChoices() const noexcept  { return canvasSizeChoices; }

protected:
    /** Holds "COMPONENT" children (controls and drawing items), with the
        given kind bit (-1 for none), screen choices and default size. */
    XControlPanelContainer (int kindBit, const juce::StringArray& sizeChoices, int defaultWidth, int defaultHeight);

    /** The common screen choices and default size. */
    static juce::StringArray getDefaultSizeChoices();
    static constexpr int defaultCanvasWidth = 800;
    static constexpr int defaultCanvasHeight = 600;

    /** Writes the whole element: its start, the attributes, the children and
        its end tag; each kind gives its name. */
    bool saveElement (juce::OutputStream& stream, const char* elementName, bool flag1, bool flag2, bool flag3) const;

    /** The texts one panel kind logs when its layout resource is unusable. */
    struct LayoutMessages
    {
        const char* elementName;
        const char* parseFailure;
        const char* nodeMissing;
    };

    /** Loads the panel, with its children, from the element of the kind's
        name under the document element of an embedded XML resource. A
        resource that is missing or no XML logs the parse message, the name,
        " *** Error : " and the parser's reason; without the element the node
        message is logged. */
    bool loadLayoutFromResource (const juce::String& resourceName, const LayoutMessages& messages);

    /** The same for a layout's text; the name stands in the parse message. */
    bool loadLayoutText (const juce::String& layoutText, const juce::String& layoutName, const LayoutMessages& messages);

    /** Resets the rows of the table that a panel kind does not offer. */
    static void removePropertyRows (XObjectPropertyTable& table, std::initializer_list<int> rows);

    /** The background as the rack control panel's rows change it. An image
        name that is a full path is a chosen file: it is copied into the
        project's folder and named there (ProjectImageFiles::nameForEntered);
        one that cannot be taken leaves no image name and nothing pending. */
    void setBackgroundColour (const juce::String& colour)           { backgroundColour = colour; }
    void setPendingBackgroundImage (const juce::String& imageName);
    void removeBackgroundImage();

    /** Whether the property rows are read-only for these permissions. */
    bool arePanelRowsReadOnly (bool permission1, bool permission2) const noexcept;

private:
    bool copyBackgroundImageResource();

    int kindBit;
    juce::StringArray canvasSizeChoices;

    juce::String backgroundColour;
    juce::MemoryBlock backgroundImageData;
    juce::String backgroundImageName;
    bool systemFlag = false;
    bool imagePending = false;
    juce::String password;
    bool autoLogout = false;
    bool timeoutLogout = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlPanelContainer)
};
