#pragma once

#include "containers/XUndoableContainer.h"

/**
    An undoable container that is a whole document with an editor of its own:
    the project's system view, a device's DSP schematic, a control schematic.

    It keeps three document texts (title, number, date) that the document-data
    dialog and the property sheet (rows 155 to 157) edit and the system
    drawing prints in its title block, and it keeps the container's size large
    enough for its children: at least the minimum size (700 x 700 at first,
    raised by XupdateExtent, never lowered) and the children's extent plus a
    margin of 300 to the right and 200 below.

    Saved (after the named component's attributes): DOC_TITLE, DOC_NUMBER,
    DOC_DATE, each only when not empty, entity-encoded; absent texts load
    empty. The minimum size is not saved; the container size is.

    Owned like any container. Message thread only. Failed attribute writes
    and failed drawing primitives are reported as false; it logs nothing of
    its own.
*/
class XDocumentContainer : public XUndoableContainer
{
public:
    static constexpr int initialMinimumSize = 700;

    /** The space a document leaves to the right of and below its children. */
    static constexpr int rightMargin = 300;
    static constexpr int bottomMargin = 200;

    XDocumentContainer();
    ~XDocumentContainer() override;

    //==============================================================================
    /** The largest right edge (x + width) and bottom edge (y + height) of the
        sizable children; both 0 without any. */
    void XgetChildExtent (int& right, int& bottom) const;

    /** Sets the size to the minimum size or the children's extent plus the
        margins, whichever is larger in each direction. Walks every child. */
    void XfitToChildren();

    /** Raises the minimum size to the given one where that is larger (the
        window that shows the document), then fits as XfitToChildren. */
    void XupdateExtent (int visibleWidth, int visibleHeight);

    /** Store the text; they neither mark the document modified nor tell
        anybody: the caller does. */
    void XsetDocumentTitle (const juce::String& text)      { documentTitle = text; }
    void XsetDocumentNumber (const juce::String& text)     { documentNumber = text; }
    void XsetDocumentDate (const juce::String& text)       { documentDate = text; }

    const juce::String& getDocumentTitle() const noexcept  { return documentTitle; }
    const juce::String& getDocumentNumber() const noexcept { return documentNumber; }
    const juce::String& getDocumentDate() const noexcept   { return documentDate; }

    //==============================================================================
    /** The undoable addition, then the size fitted as XfitToChildren would
        fit it, from the extent found at the last fit widened by each child
        added since: an addition costs the same whatever the document holds.
        A child moved or resized since that fit counts from the next
        XfitToChildren, which the editors call after every move. */
    void XaddChild (std::unique_ptr<XBaseObject> child) override;

    /** The undoable removal, then XfitToChildren. */
    void XremoveChild (XBaseObject* child) override;

    /** Removes every child, as the undoable container does, and forgets their extent. */
    void XremoveAllChildren() override;

    /** The named component's attributes, then the three texts (absent: empty). */
    bool XloadXMLAttribute (const juce::XmlElement& element) override;

    /** The named component's attributes, then each text that is not empty. */
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** The named component's rows, of which only the definition row (2)
        stays; then rows 155 title, 156 number and 157 date, read-only unless
        the first permission is given. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The named component's rows first; rows 155 to 157 replace a text and
        mark the document modified. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** The document's drawing (XexportDXFWithColour), then, when the document
        draws its children, the children, hanging from the top edge of the
        frame: origin y plus the document's height. */
    bool XexportDXF (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                     int& handleCounter) override;

    /** The named component's drawing, then the page frame, W x H with its
        bottom edge at origin y, and in its bottom right corner the title
        block: the labels and, when the document belongs to a project
        (XProjectInformation), the company name (or the project's name),
        address and author and the document's texts. Everything in the
        writers' default black, whatever colour is given. */
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

private:
    bool writeTitleBlockValues (juce::OutputStream& dxf, int& handleCounter, int boxLeft, int bottom);
    void fitToExtent();

    juce::String documentTitle;
    juce::String documentNumber;
    juce::String documentDate;
    int minimumWidth = initialMinimumSize;
    int minimumHeight = initialMinimumSize;
    int childRight = 0, childBottom = 0;    // the children's extent at the last fit, widened by each addition

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDocumentContainer)
};
