/*
    Harborline web control pages: vertical and horizontal sliders, with the
    thumb image or, for the custom kinds, a thumb and rail in the control's
    knob and rail colours. Dragging or pressing on the rail sets the value;
    the value box takes typed values.
*/
"use strict";

class XSlider extends XControl
{
    get custom ()
    {
        return this.entry.objType.indexOf ("Simple") >= 0;
    }

    place ()
    {
        super.place();
        this.paintBox();
    }

    build ()
    {
        const width = this.entry.width, height = this.entry.height;
        const holder = this.part ("ValueHolder");
        this.thumb = this.part ("Thumb");
        this.slit = this.part ("Slit");

        // The value box takes the bottom of a vertical slider and the right of a horizontal one.
        if (this.isVertical)
        {
            this.valueSize = Math.min (20, Math.floor (height / 3));
            this.thumbSize = Math.max (8, Math.min (30, width - 4, Math.floor ((height - this.valueSize) / 3)));
            this.trackStart = this.thumbSize / 2 + 1;
            this.trackEnd = height - this.valueSize - 2 - this.thumbSize / 2;
            Object.assign (holder.style, { left: "0px", right: "0px", bottom: "0px", height: this.valueSize + "px" });
            Object.assign (this.slit.style, { left: (width / 2 - 3) + "px", width: "6px",
                                              top: this.trackStart + "px",
                                              height: Math.max (0, this.trackEnd - this.trackStart) + "px" });
        }
        else
        {
            const valueWidth = Math.min (56, Math.floor (width * 0.4));
            this.thumbSize = Math.max (8, Math.min (30, height - 4, Math.floor ((width - valueWidth) / 3)));
            this.trackStart = this.thumbSize / 2 + 1;
            this.trackEnd = width - valueWidth - 3 - this.thumbSize / 2;
            Object.assign (holder.style, { top: "0px", bottom: "0px", right: "0px", width: valueWidth + "px" });
            Object.assign (this.slit.style, { top: (height / 2 - 3) + "px", height: "6px",
                                              left: this.trackStart + "px",
                                              width: Math.max (0, this.trackEnd - this.trackStart) + "px" });
        }

        Object.assign (this.thumb.style, { width: this.thumbSize + "px", height: this.thumbSize + "px" });

        if (this.custom)
        {
            this.thumb.style.backgroundColor = XcssColour (this.entry.objKnobColor);
            this.slit.style.background = XcssColour (this.entry.objRailColor);
        }

        this.followDrags (this.root, this.root, (point, phase) =>
        {
            // A press on the value box is for typing.
            if (phase === "start" && holder.contains (document.elementFromPoint (point.clientX, point.clientY)))
                return false;

            this.setWhileDragging (this.range.valueAt (this.fractionAt (point)), phase);
            return true;
        });

        this.acceptTypedValues (this.part ("Value"));
    }

    fractionAt (point)
    {
        const along = this.isVertical ? point.y : point.x;
        const span = this.trackEnd - this.trackStart;
        const fraction = span > 0 ? (along - this.trackStart) / span : 0;
        return this.isVertical ? 1 - fraction : fraction;
    }

    show (value)
    {
        super.show (value);
        const fraction = this.range.fractionOf (value);
        const centre = this.isVertical ? this.trackEnd - fraction * (this.trackEnd - this.trackStart)
                                     : this.trackStart + fraction * (this.trackEnd - this.trackStart);
        const offset = (centre - this.thumbSize / 2) + "px";
        const across = ((this.isVertical ? this.entry.width : this.entry.height) - this.thumbSize) / 2 + "px";

        if (this.isVertical)
            Object.assign (this.thumb.style, { top: offset, left: across });
        else
            Object.assign (this.thumb.style, { left: offset, top: across });
    }
}

XregisterKind (["VerticalSlider", "HorizontalSlider", "VerticalSimpleSlider", "HorizontalSimpleSlider"], XSlider);
