/*
    Harborline web control pages: pictures. The panel image uploaded with the
    page fills the item's size; the placeholder stands in for one that cannot
    be loaded.
*/
"use strict";

class XPicture extends XPageItem
{
    build ()
    {
        XshowPanelImage (this.root, this.entry.image, "styles/Image.png");
    }
}

XregisterKind (["Image"], XPicture);
