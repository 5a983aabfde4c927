/*
    Harborline web control pages: rectangles, ellipses (outlined or filled)
    and lines. Outlines and lines take the border colour and the line
    thickness, fills the object colour. A line runs through the middle of its
    box, along its longer side.
*/
"use strict";

class XShape extends XPageItem
{
    place ()
    {
        super.place();
        const entry = this.entry;
        const thickness = Math.max (1, Number (entry.lineThickness) || 1);
        const style = this.root.style;

        if (entry.objType === "Line")
        {
            const across = entry.width >= entry.height;
            this.root.style.setProperty ("--XLineThickness", thickness + "px");
            this.root.classList.add (across ? "XLineAcross" : "XLineDown");
            this.root.style.setProperty ("--XLineColour", XcssColour (entry.borderColor, "darkslategrey"));
            return;
        }

        style.borderWidth = thickness + "px";
        style.borderColor = XcssColour (entry.borderColor);

        if (entry.objType.startsWith ("Solid"))
            style.backgroundColor = XcssColour (entry.objColor);

        if (entry.objType.endsWith ("Ellipse"))
            style.borderRadius = "50%";
    }
}

XregisterKind (["Rectangle", "SolidRectangle", "Ellipse", "SolidEllipse", "Line"], XShape);
