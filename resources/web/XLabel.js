/*
    Harborline web control pages: text labels, in the label's colours, its
    font size and its border, with the text centred.
*/
"use strict";

class XLabel extends XPageItem
{
    place ()
    {
        super.place();
        this.paintBox();
    }

    build ()
    {
        this.part ("Name").textContent = this.entry.labelText !== undefined ? this.entry.labelText : this.entry.objLabel;
    }
}

XregisterKind (["Label"], XLabel);
