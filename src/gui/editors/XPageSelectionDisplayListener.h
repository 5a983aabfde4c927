#pragma once

class XBaseObject;

/**
    What the page list of a multi-page panel asks of the panel that hosts it:
    show a page, and add, rename, delete, resize or move pages. The page list
    only passes the user's requests on; the panel changes the model. Not
    owned by the page list; called on the message thread, the last
    registered first.
*/
class XPageSelectionDisplayListener
{
public:
    virtual ~XPageSelectionDisplayListener() = default;

    /** A page was selected: its row in the list and the page. */
    virtual void XpageSelectedHandler (int index, XBaseObject* page) = 0;

    virtual void XaddPageRequest() = 0;
    virtual void XrenamePageRequest() = 0;
    virtual void XdeletePageRequest() = 0;
    virtual void XresizePanelRequest() = 0;

    /** A page was dropped at another place in the list: the index it landed at and the page. */
    virtual void XpageMovedHandler (int insertIndex, XBaseObject* page) = 0;
};
